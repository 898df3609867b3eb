// OggEncoder: writes 16-bit PCM as Ogg Vorbis, for the show's music rendered
// at build time and for tests that need a track of known content.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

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

// Errors: BadAudio for a format or sample count the encoder cannot take,
// FileUnwritable (placed at the path) for a file that cannot be written.
// Variable bit rate at the given quality, from -0.1 (smallest) to 1.0 (best).
// The stream's serial number is fixed, so the same samples always give the
// same bytes. samples are interleaved, one value per channel per frame.
// Gives the complete file.
Expected<std::vector<uint8_t>, Error> encodeOggVorbis(std::span<const int16_t> samples, const PcmFormat& format,
                                                      float quality = 0.4f);

// Encodes and writes the file.
Expected<void, Error> writeOggVorbisFile(const std::filesystem::path& path, std::span<const int16_t> samples,
                                         const PcmFormat& format, float quality = 0.4f);

}  // namespace tarnwick
