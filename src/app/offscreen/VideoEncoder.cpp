#include "app/offscreen/VideoEncoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace tarnwick {

namespace {

constexpr const char* ENCODER = "ffmpeg";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// ffmpeg's name for the container of an extension that export accepts. Given
// outright, since the file written has a temporary name.
std::string containerOf(const std::filesystem::path& out) {
    std::string extension = out.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".mkv") return "matroska";
    if (extension == ".mov") return "mov";
    return "mp4";
}

std::vector<std::string> encoderArguments(const VideoRequest& request) {
    const double seconds = double(request.frames) / double(request.fps);
    std::vector<std::string> args = {ENCODER, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                      "-f", "rawvideo", "-pix_fmt", "rgba",
                                      "-video_size", std::to_string(request.width) + "x" + std::to_string(request.height),
                                      "-framerate", std::to_string(request.fps), "-i", "pipe:0"};
    if (request.music) {
        std::vector<std::string> music = musicArguments(*request.music, request.audioStart, seconds);
        args.insert(args.end(), music.begin(), music.end());
    }
    // yuv420p plays everywhere; an odd side cannot be halved for it, so the
    // picture keeps an even size. The encoder shares two cores with the
    // drawing: superfast keeps a software-drawn show at real time, at a few
    // per cent more bytes than veryfast.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", std::to_string(request.crf),
                             "-pix_fmt", "yuv420p", "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2", "-t", number(seconds)});
    // Closed groups of pictures: a part starts with an IDR frame that needs
    // nothing before it, so parts join without re-encoding.
    args.insert(args.end(), {"-flags", "+cgop"});
    if (request.timeOffset > 0) args.insert(args.end(), {"-output_ts_offset", number(request.timeOffset)});
    if (!request.comment.empty()) args.insert(args.end(), {"-metadata", "comment=" + request.comment});
    const std::string container = containerOf(request.out);
    if (container != "matroska") args.insert(args.end(), {"-movflags", "+faststart"});
    args.insert(args.end(), {"-f", container, request.file.string()});
    return args;
}

}  // namespace

int32_t evenVideoSide(int32_t side) { return side / 2 * 2; }

// The track is padded with silence and the output ends with the picture, so
// the sound stops where the last frame given does.
std::vector<std::string> musicArguments(const std::filesystem::path& music, double start, double seconds) {
    return {"-ss", number(start), "-t", number(seconds), "-i", music.string(), "-map", "0:v", "-map", "1:a",
            "-c:a", "aac", "-b:a", "192k", "-af", "apad", "-shortest"};
}

Expected<std::unique_ptr<VideoEncoder>, Error> VideoEncoder::start(const VideoRequest& request) {
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    encoder->out_ = request.out;
    char messages[] = "/tmp/tarnwick-encoder-XXXXXX";
    int messagesFile = mkostemp(messages, O_CLOEXEC);
    if (messagesFile < 0) {
        return unexpectedError(ErrorKind::EncoderFailed,
                               std::string("cannot create a file for the encoder's messages: ") + std::strerror(errno));
    }
    encoder->messages_ = messages;
    auto process = ChildProcess::start(encoderArguments(request), messagesFile);
    close(messagesFile);
    if (!process) {
        return unexpectedError(ErrorKind::EncoderFailed, "cannot start ffmpeg, which encodes the video: " +
                                                             process.error().message() +
                                                             " (it comes with the ffmpeg package)");
    }
    encoder->process_ = std::move(*process);
    return encoder;
}

VideoEncoder::~VideoEncoder() {
    // Only an encoder abandoned on an error path is still running here: what
    // it writes is thrown away, so it need not finish.
    process_.reset();
    if (!messages_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(messages_, ignored);
    }
}

Expected<void, Error> VideoEncoder::write(std::span<const uint8_t> rgba) {
    // An encoder that quit closes the pipe: the write must fail with EPIPE
    // rather than end the program, so this thread does not take SIGPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    size_t done = 0;
    while (done < rgba.size()) {
        ssize_t n = ::write(process_->input(), rgba.data() + done, rgba.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = errno;
            // Its exit status adds nothing to the messages read below.
            process_->wait();
            std::string messages = encoderMessages();
            return unexpectedError(ErrorKind::EncoderFailed,
                                   std::string("the encoder stopped taking frames (") + std::strerror(error) + ")" +
                                       (messages.empty() ? "" : ": " + messages),
                                   ErrorPlace::inFile(out_.string()));
        }
        done += size_t(n);
    }
    return {};
}

Expected<void, Error> VideoEncoder::finish(const std::function<bool()>& abandon) {
    if (process_->wait(abandon)) return {};
    std::string messages = encoderMessages();
    return unexpectedError(ErrorKind::EncoderFailed,
                           "ffmpeg could not write the video" + (messages.empty() ? "" : ": " + messages),
                           ErrorPlace::inFile(out_.string()));
}

// The encoder's last message line, which says what went wrong.
std::string VideoEncoder::encoderMessages() const {
    std::ifstream file(messages_);
    std::string line, last;
    while (std::getline(file, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

}  // namespace tarnwick
