// MusicDecoder: turns an Ogg Vorbis file into 16-bit PCM in memory, so the
// music can be played, or its length known, without the codec in sight.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct DecodedMusic {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    // Interleaved, one value per channel per frame.
    std::vector<int16_t> samples;

    int64_t frameCount() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double durationSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// What a track holds, without its sound.
struct MusicSummary {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int64_t frames = 0;

    double durationSeconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

// The whole stream is decoded up front: a track of a few minutes is tens of
// megabytes, and playback then never waits for the codec. A stream must end
// with its end-of-stream page, so a file cut short is reported instead of
// ending the show early. Errors (FileMissing, FileUnreadable, BadAudio) are
// placed in the file name.
Expected<DecodedMusic, Error> decodeOggVorbis(std::span<const uint8_t> bytes, const std::string& name);

Expected<DecodedMusic, Error> decodeOggVorbisFile(const std::filesystem::path& path);

// Decodes the whole file as decodeOggVorbisFile does, with the same checks
// and errors, but keeps only its format and length: a command that hands the
// file to another program refuses the same tracks as the player.
Expected<MusicSummary, Error> checkOggVorbisFile(const std::filesystem::path& path);

}  // namespace tarnwick
