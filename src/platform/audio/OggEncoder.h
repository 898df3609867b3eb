// OggEncoder: writes 16-bit PCM as Ogg Vorbis, for the placeholder music made
// at build time and for tests that need a track of known content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct PcmFormat {
    int32_t sampleRate = 44100;
    int32_t channels = 2;
};

struct OggEncoding {
    // The complete file; empty when encoding failed, and then error says why.
    std::vector<uint8_t> bytes;
    std::string error;
};

// Variable bit rate at the given quality, from -0.1 (smallest) to 1.0 (best).
// The stream's serial number is fixed, so the same samples always give the
// same bytes. samples are interleaved, one value per channel per frame.
OggEncoding encodeOggVorbis(std::span<const int16_t> samples, const PcmFormat& format, float quality = 0.4f);

// Encodes and writes the file; returns why it failed, or an empty string.
std::string writeOggVorbisFile(const std::filesystem::path& path, std::span<const int16_t> samples,
                               const PcmFormat& format, float quality = 0.4f);

}  // namespace tarnwick
