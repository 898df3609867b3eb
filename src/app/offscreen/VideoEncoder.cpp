#include "app/offscreen/VideoEncoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace tarnwick {

namespace {

constexpr const char* ENCODER = "ffmpeg";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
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
    if (request.out.extension() != ".mkv") args.insert(args.end(), {"-movflags", "+faststart"});
    args.push_back(request.out.string());
    return args;
}

}  // namespace

std::vector<std::string> musicArguments(const std::filesystem::path& music, double start, double seconds) {
    return {"-ss", number(start), "-t", number(seconds), "-i", music.string(),
            "-map", "0:v", "-map", "1:a", "-c:a", "aac", "-b:a", "192k"};
}

Expected<std::unique_ptr<VideoEncoder>, Error> VideoEncoder::start(const VideoRequest& request) {
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder);
    encoder->out_ = request.out;
    char messages[] = "/tmp/tarnwick-encoder-XXXXXX";
    int messagesFile = mkstemp(messages);
    if (messagesFile < 0) {
        return unexpectedError(ErrorKind::EncoderFailed,
                               std::string("cannot create a file for the encoder's messages: ") + std::strerror(errno));
    }
    encoder->messages_ = messages;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        close(messagesFile);
        return unexpectedError(ErrorKind::EncoderFailed,
                               std::string("cannot open a pipe to the encoder: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messagesFile, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messagesFile, STDERR_FILENO);
    std::vector<std::string> args = encoderArguments(request);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawnp(&encoder->process_, ENCODER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    close(messagesFile);
    if (spawned != 0) {
        close(pipeEnds[1]);
        encoder->process_ = -1;
        return unexpectedError(ErrorKind::EncoderFailed, std::string("cannot start ffmpeg, which encodes the video: ") +
                                                             std::strerror(spawned) +
                                                             " (it comes with the ffmpeg package)");
    }
    encoder->input_ = pipeEnds[1];
    return encoder;
}

VideoEncoder::~VideoEncoder() {
    // Only an encoder abandoned on an error path is still open here; that
    // error has been reported, and the encoder's own would repeat it.
    static_cast<void>(finish());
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
        ssize_t n = ::write(input_, rgba.data() + done, rgba.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = errno;
            // Its exit status adds nothing to the messages read below.
            static_cast<void>(finish());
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

Expected<void, Error> VideoEncoder::finish() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (process_ < 0) return {};
    int status = 0;
    while (waitpid(process_, &status, 0) < 0 && errno == EINTR) {
    }
    process_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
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
