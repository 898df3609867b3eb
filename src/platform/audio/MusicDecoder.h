// MusicDecoder: turns an Ogg Vorbis file into 16-bit PCM in memory, so the
// music can be played, or its length known, without the codec in sight.
#pragma once

#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

enum class MusicError {
    // The file does not exist.
    Missing,
    // The file exists but could not be read (permissions, a directory, an
    // I/O error).
    Unreadable,
    // Not Ogg Vorbis, damaged, cut short, or holding no audio at all.
    Corrupt,
    // The music is fine but there is no audio output to play it on.
    NoAudioDevice,
};

struct DecodedMusic {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    // Interleaved, one value per channel per frame.
    std::vector<int16_t> samples;

    int64_t frameCount() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double durationSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }
};

// Why the music cannot be played.
struct MusicFailure {
    MusicError kind;
    // "name: reason", naming the file so the user knows which one to fix.
    std::string message;
};

// The whole stream is decoded up front: a track of a few minutes is tens of
// megabytes, and playback then never waits for the codec. A stream must end
// with its end-of-stream page, so a file cut short is reported instead of
// ending the show early; name is used in the message only.
Expected<DecodedMusic, MusicFailure> decodeOggVorbis(std::span<const uint8_t> bytes, const std::string& name);

Expected<DecodedMusic, MusicFailure> decodeOggVorbisFile(const std::filesystem::path& path);

}  // namespace tarnwick
