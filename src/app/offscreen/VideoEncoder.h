// VideoEncoder: an H.264 video with AAC music, encoded by the ffmpeg program
// from raw frames piped to it. The encoder runs in a process of its own, so
// it encodes while the show draws, and its library versions never matter to
// ours.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct VideoRequest {
    std::filesystem::path out;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 25;
    int32_t crf = 18;
    size_t frames = 0;
    // Muxed from music's time audioStart on, for as long as the frames last.
    std::optional<std::filesystem::path> music;
    double audioStart = 0;
    // The first frame's time stamp, for a part that continues a range.
    double timeOffset = 0;
    // Written as the file's comment when not empty.
    std::string comment{};
};

// The ffmpeg arguments that add music from start on for seconds as the
// second input, sound encoded as every export encodes it.
std::vector<std::string> musicArguments(const std::filesystem::path& music, double start, double seconds);

class VideoEncoder {
public:
    // Starts the encoder. Every error is an EncoderFailed.
    static Expected<std::unique_ptr<VideoEncoder>, Error> start(const VideoRequest& request);
    ~VideoEncoder();

    // One RGBA frame, top row first. Not thread-safe: one writer at a time.
    Expected<void, Error> write(std::span<const uint8_t> rgba);
    // Ends the input and waits for the file to be complete.
    Expected<void, Error> finish();

private:
    VideoEncoder() = default;
    std::string encoderMessages() const;

    pid_t process_ = -1;
    int input_ = -1;
    std::filesystem::path messages_;
    std::filesystem::path out_;
};

}  // namespace tarnwick
