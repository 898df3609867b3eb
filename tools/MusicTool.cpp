// music: renders the show's score to Ogg Vorbis, and measures a finished
// track the way a mastering engineer would, since no one here listens.
//   music render SCORE OUTPUT.ogg [--threads N]
//   music measure TRACK.ogg
#include "base/FileBytes.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/audio/OggEncoder.h"
#include "synth/Loudness.h"
#include "synth/ScoreParser.h"
#include "synth/SongRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarnwick;

// Libvorbis's scale, -0.1 to 1.0: "quality 6", transparent for this music.
constexpr float VORBIS_QUALITY = 0.6f;

int usage() {
    std::fprintf(stderr,
                 "usage: music render SCORE OUTPUT.ogg [--threads N]\n"
                 "       music measure TRACK.ogg\n");
    return 2;
}

int render(const std::string& scorePath, const std::string& outputPath, unsigned threads) {
    auto bytes = readFileBytes(scorePath);
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", scorePath.c_str(), bytes.error().message.c_str());
        return 1;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto score = synth::parseScore(text, scorePath);
    if (!score) {
        std::fprintf(stderr, "%s\n", describe(score.error()).c_str());
        return 1;
    }
    synth::RenderSettings settings;
    settings.threads = threads;
    synth::StereoBuffer track = synth::renderScore(*score, settings);
    std::vector<int16_t> samples(track.frames() * 2);
    for (size_t index = 0; index < track.frames(); ++index) {
        samples[index * 2] = int16_t(std::lround(std::clamp(track.left[index], -1.0f, 1.0f) * 32767.0f));
        samples[index * 2 + 1] = int16_t(std::lround(std::clamp(track.right[index], -1.0f, 1.0f) * 32767.0f));
    }
    auto written = writeOggVorbisFile(outputPath, samples, {int32_t(settings.sampleRate), 2}, VORBIS_QUALITY);
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", outputPath.c_str(), written.error().message.c_str());
        return 1;
    }
    return 0;
}

int measure(const std::string& path) {
    auto decoded = decodeOggVorbisFile(path);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().message.c_str());
        return 1;
    }
    const DecodedMusic& music = *decoded;
    synth::StereoBuffer track(size_t(music.frameCount()));
    for (size_t index = 0; index < track.frames(); ++index) {
        size_t right = music.channels > 1 ? 1 : 0;
        track.left[index] = float(music.samples[index * size_t(music.channels)]) / 32768.0f;
        track.right[index] = float(music.samples[index * size_t(music.channels) + right]) / 32768.0f;
    }
    double seconds = music.durationSeconds();
    std::printf("integrated loudness  %.1f LUFS\n", synth::integratedLoudness(track, float(music.sampleRate)));
    std::printf("true peak            %.2f dBTP\n", synth::truePeakDb(track));
    std::printf("sample peak          %.2f dBFS\n", synth::samplePeakDb(track));
    std::printf("length               %d:%04.1f (%.2f s)\n", int(seconds / 60.0), std::fmod(seconds, 60.0), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "measure") return measure(args[1]);
    if (args.size() == 3 && args[0] == "render") return render(args[1], args[2], 0);
    if (args.size() == 5 && args[0] == "render" && args[3] == "--threads") {
        int threads = std::atoi(args[4].c_str());
        if (threads < 1) return usage();
        return render(args[1], args[2], unsigned(threads));
    }
    return usage();
}
