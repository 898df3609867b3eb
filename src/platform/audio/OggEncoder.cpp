/*
 * Encodes interleaved 16-bit PCM into a complete Ogg Vorbis file held in memory, and can write it
 * to disk. encodeOggVorbis validates the format and sets up libvorbisenc in variable bit rate
 * mode. It puts the three header packets on their own pages, then feeds the samples in blocks,
 * draining every finished packet into Ogg pages as it goes. writeOggVorbisFile encodes first and
 * then writes the bytes in one call.
 */
#include "platform/audio/OggEncoder.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwick {
namespace {

// Any fixed value: a random serial would make every build's file differ.
constexpr int STREAM_SERIAL = 0x5457;
// Frames handed to the encoder at a time; any size works.
constexpr size_t FRAMES_PER_BLOCK = 1024;

// An Ogg page is its header bytes immediately followed by its body bytes.
void appendPage(std::vector<uint8_t>& bytes, const ogg_page& page) {
    bytes.insert(bytes.end(), page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
}

}  // namespace

Expected<std::vector<uint8_t>, Error> encodeOggVorbis(std::span<const int16_t> samples, const PcmFormat& format,
                                                      float quality) {
    auto badFormat = [](std::string message) { return unexpected(Error{ErrorKind::BadAudio, {}, std::move(message)}); };
    if (format.channels <= 0 || format.sampleRate <= 0)
        return badFormat("the sample rate and channel count must be positive");
    const size_t channels = size_t(format.channels);
    // Five values with two channels are two and a half frames, so they are refused.
    if (samples.size() % channels != 0) return badFormat("the sample count is not a whole number of frames");
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, format.channels, format.sampleRate, quality) != 0) {
        // The info has been initialised and must be cleared even though no encoder was built.
        vorbis_info_clear(&info);
        return badFormat("libvorbisenc has no mode for " + std::to_string(format.channels) + " channels at " +
                         std::to_string(format.sampleRate) + " Hz and quality " + std::to_string(quality));
    }
    std::vector<uint8_t> bytes;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, STREAM_SERIAL);

    ogg_packet identification, commentHeader, codebooks;
    // The headers must enter the stream before any audio packet; the comment packet carries no
    // user comments.
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Decoders expect the audio to begin on a page of its own.
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(bytes, page);

    auto encodeReadyBlocks = [&] {
        // blockout yields 1 while enough samples are buffered for a block, and each finished
        // packet is placed in the stream. pageout emits only full pages, so partial pages wait for
        // later input or the final flush.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage(bytes, page);
            }
        }
    };
    const size_t frames = samples.size() / channels;
    for (size_t first = 0; first < frames; first += FRAMES_PER_BLOCK) {
        const size_t count = std::min(FRAMES_PER_BLOCK, frames - first);
        // libvorbis takes one float array per channel, so the interleaved frames are split into
        // planes.
        float** planes = vorbis_analysis_buffer(&dsp, int(count));
        for (size_t frame = 0; frame < count; ++frame) {
            for (size_t channel = 0; channel < channels; ++channel)
                planes[channel][frame] = float(samples[(first + frame) * channels + channel]) / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, int(count));
        encodeReadyBlocks();
    }
    // A zero-length write marks the end, so the last page carries the
    // end-of-stream flag.
    vorbis_analysis_wrote(&dsp, 0);
    // Drains the blocks released by the end mark, then flushes the last, partial page.
    encodeReadyBlocks();
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(bytes, page);

    // Freed in reverse order of setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

Expected<void, Error> writeOggVorbisFile(const std::filesystem::path& path, std::span<const int16_t> samples,
                                         const PcmFormat& format, float quality) {
    // Encoded before the file is opened, so a bad format neither creates nor truncates a file.
    Expected<std::vector<uint8_t>, Error> encoded = encodeOggVorbis(samples, format, quality);
    if (!encoded) return unexpected(std::move(encoded.error()));
    auto cannotWrite = [&](int error) {
        return unexpectedError(ErrorKind::FileUnwritable, std::strerror(error), ErrorPlace::inFile(path.string()));
    };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return cannotWrite(errno);
    bool written = std::fwrite(encoded->data(), 1, encoded->size(), file) == encoded->size();
    // errno is kept from the write, and fclose's error replaces it only when the write itself
    // succeeded, so the first failure is the one reported.
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) return cannotWrite(error);
    return {};
}

}  // namespace tarnwick
