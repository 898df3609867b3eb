// VideoEncoder: an H.264 video with AAC music, encoded by the ffmpeg program
// from raw frames piped to it. The encoder runs in a process of its own, so
// it encodes while the show draws, and its library versions never matter to
// ours.
#pragma once

#include "app/offscreen/ChildProcess.h"
#include "base/Error.h"
#include "base/Expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct VideoRequest {
    // The video the user asked for: its extension chooses the container
    // (any case), and messages name it.
    std::filesystem::path out;
    // Where the encoder writes it (a temporary file beside out).
    std::filesystem::path file;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fps = 25;
    int32_t crf = 18;
    size_t frames = 0;
    // Muxed from music's time audioStart on. The sound lasts exactly as long
    // as the frames given, however many that turn out to be: cut where
    // fewer come (an interrupted export), silence after a short track.
    std::optional<std::filesystem::path> music;
    double audioStart = 0;
    // The first frame's time stamp, for a part that continues a range.
    double timeOffset = 0;
    // Written as the file's comment when not empty.
    std::string comment{};
};

// The size of the video for a picture of width x height: yuv420p, which
// plays everywhere, halves the colour in both directions, so an odd side
// loses its last column or row.
int32_t evenVideoSide(int32_t side);

// The ffmpeg arguments that add music from start on for seconds as the
// second input, sound encoded as every export encodes it.
std::vector<std::string> musicArguments(const std::filesystem::path& music, double start, double seconds);

class VideoEncoder {
public:
    // Starts the encoder. Every error is an EncoderFailed.
    static Expected<std::unique_ptr<VideoEncoder>, Error> start(const VideoRequest& request);
    // An encoder not finished is killed: its file is unfinished.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One RGBA frame, top row first. Not thread-safe: one writer at a time.
    Expected<void, Error> write(std::span<const uint8_t> rgba);
    // Ends the input, so the encoder completes the file with the frames it
    // has, and waits for it; once abandon answers true, kills it instead.
    Expected<void, Error> finish(const std::function<bool()>& abandon = {});

private:
    VideoEncoder() = default;
    std::string encoderMessages() const;

    std::unique_ptr<ChildProcess> process_;
    std::filesystem::path messages_;
    std::filesystem::path out_;
};

}  // namespace tarnwick
