/*
 * Reads an Ogg Vorbis file or buffer and either decodes it whole into interleaved 16-bit PCM or
 * checks it without keeping the sound. decodeStream opens the bytes through vorbisfile with
 * in-memory read, seek and tell callbacks. It then walks the Ogg pages on its own to reject
 * damaged or truncated streams, and hands each decoded block to a sink. decodeOggVorbis keeps the
 * blocks, while checkOggVorbisFile discards them and keeps only the summary. Every failure becomes
 * an Error placed at the given name.
 */
#include "platform/audio/MusicDecoder.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace tarnwick {
namespace {

// Wraps a reason as an error of the given kind placed in the named file, so every decoder failure
// reads the same way.
Unexpected<Error> failure(ErrorKind kind, const std::string& name, const std::string& reason) {
    return unexpectedError(kind, reason, ErrorPlace::inFile(name));
}

// vorbisfile reads through these callbacks, so a file and a buffer built by a
// test decode the same way.
struct MemorySource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

size_t readMemory(void* destination, size_t size, size_t count, void* opaque) {
    auto* source = static_cast<MemorySource*>(opaque);
    if (size == 0) return 0;
    // Only whole items are copied: with size 4 and 10 bytes left, 2 items (8 bytes) are read and
    // the last 2 bytes stay unread. Returning 0 tells vorbisfile the end is reached.
    size_t items = std::min(count, (source->bytes.size() - source->position) / size);
    if (items == 0) return 0;
    std::memcpy(destination, source->bytes.data() + source->position, items * size);
    source->position += items * size;
    return items;
}

int seekMemory(void* opaque, ogg_int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    ogg_int64_t base = whence == SEEK_SET ? 0
                       : whence == SEEK_CUR ? ogg_int64_t(source->position)
                                            : ogg_int64_t(source->bytes.size());
    ogg_int64_t target = base + offset;
    // Seeking exactly to the end is allowed; a target past it or before the start fails with -1
    // and leaves the position unchanged.
    if (target < 0 || target > ogg_int64_t(source->bytes.size())) return -1;
    source->position = size_t(target);
    return 0;
}

long tellMemory(void* opaque) { return long(static_cast<MemorySource*>(opaque)->position); }

const char* openFailureReason(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not an Ogg Vorbis file";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "damaged Vorbis header";
        case OV_EREAD: return "read error in the Ogg stream";
        default: return "not a readable Ogg Vorbis stream";
    }
}

struct VorbisFileCloser {
    void operator()(OggVorbis_File* file) const { ov_clear(file); }
};

// vorbisfile skips damaged pages and stops quietly at a partial last page,
// which would play a broken or shortened track. Walking the pages ourselves
// finds both: every byte must belong to a page with a valid checksum, and the
// last page must carry the end-of-stream flag. Returns the problem, or an
// empty string when the structure is sound.
std::string pageStructureProblem(std::span<const uint8_t> bytes) {
    constexpr size_t CHUNK = 64 * 1024;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    size_t fed = 0;
    size_t pageStart = 0;
    bool lastPageEndsStream = false;
    std::string problem;
    for (;;) {
        // A positive result is the length of a whole page that passed its checksum. A negative one
        // means bytes were skipped to find the next page, which marks damage. Zero asks for more
        // input.
        long seek = ogg_sync_pageseek(&sync, &page);
        if (seek > 0) {
            // pageStart is the offset of the first byte not yet in a page; after pages of 4000 and
            // 3500 bytes it is 7500.
            pageStart += size_t(seek);
            lastPageEndsStream = ogg_page_eos(&page) != 0;
            continue;
        }
        if (seek < 0) {
            problem = "damaged Ogg page at byte " + std::to_string(pageStart);
            break;
        }
        // All bytes are fed and no further page came out, so anything left at pageStart is either
        // trailing data after an end page or a page cut short.
        if (fed == bytes.size()) {
            if (pageStart < bytes.size() && lastPageEndsStream)
                problem = "unexpected data after the end of the stream at byte " + std::to_string(pageStart);
            else if (pageStart < bytes.size())
                problem = "file cut short: incomplete Ogg page at byte " + std::to_string(pageStart);
            else if (!lastPageEndsStream)
                problem = "file cut short: the stream has no end page";
            break;
        }
        // Input goes to the sync state in 64 KiB pieces, and the loop tries to pull pages again
        // after each piece.
        size_t chunk = std::min(CHUNK, bytes.size() - fed);
        std::memcpy(ogg_sync_buffer(&sync, long(chunk)), bytes.data() + fed, chunk);
        ogg_sync_wrote(&sync, long(chunk));
        fed += chunk;
    }
    ogg_sync_clear(&sync);
    return problem;
}

// Decodes the whole stream, checking it as it goes, and hands each block of
// interleaved samples to take. Gives the format and the number of frames.
using SampleSink = std::function<void(std::span<const int16_t> samples)>;

Expected<MusicSummary, Error> decodeStream(std::span<const uint8_t> bytes, const std::string& name,
                                           const SampleSink& take) {
    MemorySource source{bytes};
    // No close callback: the source lives on this stack frame and owns nothing.
    ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    OggVorbis_File vorbisFile;
    int opened = ov_open_callbacks(&source, &vorbisFile, nullptr, 0, callbacks);
    if (opened < 0) return failure(ErrorKind::BadAudio, name, openFailureReason(opened));
    // From here on ov_clear runs on every return.
    std::unique_ptr<OggVorbis_File, VorbisFileCloser> closer(&vorbisFile);

    // Checked after opening, so a file that is not Ogg Vorbis at all gets openFailureReason's
    // message.
    std::string problem = pageStructureProblem(bytes);
    if (!problem.empty()) return failure(ErrorKind::BadAudio, name, problem);

    const vorbis_info* info = ov_info(&vorbisFile, 0);
    MusicSummary summary;
    summary.sampleRate = int32_t(info->rate);
    summary.channels = info->channels;
    // ov_read is asked for signed 16-bit words in the machine's byte order, so buffer can be read
    // as int16_t directly.
    constexpr int BIG_ENDIAN_OUTPUT = std::endian::native == std::endian::big;
    int16_t buffer[8192];
    for (;;) {
        int link = 0;
        long got = ov_read(&vorbisFile, reinterpret_cast<char*>(buffer), sizeof buffer, BIG_ENDIAN_OUTPUT, 2, 1,
                           &link);
        // Zero bytes means the end of the stream; a negative value, including a hole left by
        // damaged data, fails the whole decode.
        if (got == 0) break;
        if (got < 0) {
            return failure(ErrorKind::BadAudio, name,
                           "damaged audio data near byte " + std::to_string(ov_raw_tell(&vorbisFile)));
        }
        // A chained stream may switch format; one device format must fit all.
        const vorbis_info* linkInfo = ov_info(&vorbisFile, link);
        if (linkInfo->rate != info->rate || linkInfo->channels != info->channels)
            return failure(ErrorKind::BadAudio, name, "sample rate or channel count changes part way");
        // got counts bytes: 4096 bytes of stereo are 2048 values and 1024 frames.
        const size_t values = size_t(got) / sizeof(int16_t);
        summary.frames += int64_t(values) / summary.channels;
        take(std::span<const int16_t>(buffer, values));
    }
    if (summary.frames == 0) return failure(ErrorKind::BadAudio, name, "holds no audio");
    return summary;
}

Expected<std::vector<uint8_t>, Error> readMusicFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        // errno is saved before any other call can change it; only a missing file counts as
        // FileMissing.
        int error = errno;
        return failure(error == ENOENT ? ErrorKind::FileMissing : ErrorKind::FileUnreadable, name,
                       error == ENOENT ? "file not found" : std::strerror(error));
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at end of file and on error; ferror tells them apart.
    int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError != 0) return failure(ErrorKind::FileUnreadable, name, std::strerror(readError));
    return bytes;
}

}  // namespace

Expected<DecodedMusic, Error> decodeOggVorbis(std::span<const uint8_t> bytes, const std::string& name) {
    DecodedMusic music;
    // Each block is appended, so samples grow to the whole track; DecodedMusic derives its frame
    // count from them.
    auto summary = decodeStream(bytes, name, [&](std::span<const int16_t> samples) {
        music.samples.insert(music.samples.end(), samples.begin(), samples.end());
    });
    if (!summary) return unexpected(std::move(summary.error()));
    music.sampleRate = summary->sampleRate;
    music.channels = summary->channels;
    return music;
}

Expected<DecodedMusic, Error> decodeOggVorbisFile(const std::filesystem::path& path) {
    auto bytes = readMusicFile(path);
    if (!bytes) return unexpected(std::move(bytes.error()));
    return decodeOggVorbis(*bytes, path.string());
}

Expected<MusicSummary, Error> checkOggVorbisFile(const std::filesystem::path& path) {
    auto bytes = readMusicFile(path);
    if (!bytes) return unexpected(std::move(bytes.error()));
    // The sink drops every block, so no decoded samples are kept.
    return decodeStream(*bytes, path.string(), [](std::span<const int16_t>) {});
}

}  // namespace tarnwick
