// music: renders the show's score to Ogg Vorbis, measures a finished track
// the way a mastering engineer would, since no one here listens, and writes
// the track's band levels as curves the show reads.
//   music render SCORE OUTPUT.ogg [--threads N]
//   music measure TRACK.ogg
//   music bands TRACK.ogg CURVES.tws [--check]
#include "base/FileBytes.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/audio/OggEncoder.h"
#include "synth/BandLevels.h"
#include "synth/Loudness.h"
#include "synth/ScoreParser.h"
#include "synth/SongRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarnwick;

// Libvorbis's scale, -0.1 to 1.0: "quality 6", transparent for this music.
constexpr float VORBIS_QUALITY = 0.6f;

// How far the written curves may stray from the analysed levels (0 to 1):
// below what a meter or a pulse shows, and it keeps the file small.
constexpr float CURVE_TOLERANCE = 0.06f;

// How far a committed curve may stray from the track's levels before it
// counts as stale: its own tolerance, its rounding to hundredths, and room
// for another decoder's last bits.
constexpr float STALE_TOLERANCE = CURVE_TOLERANCE + 0.02f;

int usage() {
    std::fprintf(stderr,
                 "usage: music render SCORE OUTPUT.ogg [--threads N]\n"
                 "       music measure TRACK.ogg\n"
                 "       music bands TRACK.ogg CURVES.tws [--check]\n");
    return 2;
}

std::optional<synth::StereoBuffer> readTrack(const std::string& path, float& sampleRate) {
    auto decoded = decodeOggVorbisFile(path);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().message.c_str());
        return std::nullopt;
    }
    const DecodedMusic& music = *decoded;
    synth::StereoBuffer track(size_t(music.frameCount()));
    size_t channels = size_t(music.channels);
    size_t right = channels > 1 ? 1 : 0;
    for (size_t index = 0; index < track.frames(); ++index) {
        track.left[index] = float(music.samples[index * channels]) / 32768.0f;
        track.right[index] = float(music.samples[index * channels + right]) / 32768.0f;
    }
    sampleRate = float(music.sampleRate);
    return track;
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
    float sampleRate = 0.0f;
    std::optional<synth::StereoBuffer> track = readTrack(path, sampleRate);
    if (!track) return 1;
    double seconds = double(track->frames()) / sampleRate;
    std::printf("integrated loudness  %.1f LUFS\n", synth::integratedLoudness(*track, sampleRate));
    std::printf("true peak            %.2f dBTP\n", synth::truePeakDb(*track));
    std::printf("sample peak          %.2f dBFS\n", synth::samplePeakDb(*track));
    std::printf("length               %d:%04.1f (%.2f s)\n", int(seconds / 60.0), std::fmod(seconds, 60.0), seconds);
    return 0;
}

struct BandCurve {
    const char* name;
    const char* what;
    const std::vector<float>* values;
};

std::vector<BandCurve> bandCurves(const synth::BandLevels& levels) {
    return {{"muLow", "kick and bass", &levels.low},
            {"muMid", "chords and lead", &levels.mid},
            {"muHigh", "hats, claps and air", &levels.high},
            {"muLevel", "the whole mix", &levels.whole}};
}

constexpr size_t KEYS_PER_LINE = 8;

std::string curvesText(const synth::BandLevels& levels) {
    std::string text =
        "# Generated from the rendered music by the music tool; do not edit. After\n"
        "# changing music/tarnwick.score, regenerate it (a test fails until then):\n"
        "#   ninja -C build/default music_file\n"
        "#   build/default/tools/music bands build/default/Tarnwick.ogg shows/tarnwick/music-bands.tws\n"
        "#\n"
        "# The music's loudness per band over show time in seconds, 0 to 1, a loud\n"
        "# moment near 1: 25 frames a second, rising at once on a hit and falling\n"
        "# over about a third of a second, so meters, pulses and flashes can follow\n"
        "# the music itself. Keys that straight lines reproduce within 0.06 are\n"
        "# left out.\n";
    char number[64];
    for (const BandCurve& curve : bandCurves(levels)) {
        std::vector<synth::CurveKey> keys =
            synth::simplifyCurve(*curve.values, levels.framesPerSecond, CURVE_TOLERANCE);
        text += "\n# " + std::string(curve.what) + "\nFloatOperator " + curve.name +
                " { value = curve linear hold hold {";
        for (size_t index = 0; index < keys.size(); ++index) {
            text += index % KEYS_PER_LINE == 0 ? "\n   " : "";
            std::snprintf(number, sizeof number, " %g -> %g;", double(keys[index].time),
                          std::round(double(keys[index].value) * 100.0) / 100.0);
            text += number;
        }
        text += "\n} }\n";
    }
    return text;
}

// The keys of each curve a curves file holds, in file order; only what
// curvesText writes is understood.
std::vector<std::pair<std::string, std::vector<synth::CurveKey>>> readCurves(const std::string& text) {
    std::vector<std::pair<std::string, std::vector<synth::CurveKey>>> curves;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("FloatOperator ")) {
            curves.push_back({line.substr(14, line.find(' ', 14) - 14), {}});
        } else if (!curves.empty() && line.starts_with("    ")) {
            // "    TIME -> VALUE; TIME -> VALUE; ..."
            for (size_t at = 0, arrow; (arrow = line.find("->", at)) != std::string::npos;) {
                float time = std::strtof(line.c_str() + at, nullptr);
                float value = std::strtof(line.c_str() + arrow + 2, nullptr);
                curves.back().second.push_back({time, value});
                at = line.find(';', arrow) + 1;
                if (at == 0) break;
            }
        }
    }
    return curves;
}

float valueAt(const std::vector<synth::CurveKey>& keys, float time) {
    if (keys.empty()) return 0.0f;
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const synth::CurveKey& key) { return t < key.time; });
    if (after == keys.begin()) return keys.front().value;
    if (after == keys.end()) return keys.back().value;
    const synth::CurveKey& before = *(after - 1);
    return before.value + (time - before.time) / (after->time - before.time) * (after->value - before.value);
}

// The largest difference between a curves file and the levels at any frame,
// or nothing when the file does not hold the curves curvesText writes.
std::optional<float> largestDifference(const std::string& text, const synth::BandLevels& levels) {
    auto read = readCurves(text);
    std::vector<BandCurve> expected = bandCurves(levels);
    if (read.size() != expected.size()) return std::nullopt;
    float largest = 0.0f;
    for (size_t curve = 0; curve < read.size(); ++curve) {
        if (read[curve].first != expected[curve].name || read[curve].second.empty()) return std::nullopt;
        const std::vector<float>& values = *expected[curve].values;
        for (size_t frame = 0; frame < values.size(); ++frame) {
            float time = float(frame) / levels.framesPerSecond;
            largest = std::max(largest, std::fabs(valueAt(read[curve].second, time) - values[frame]));
        }
    }
    return largest;
}

int bands(const std::string& trackPath, const std::string& curvesPath, bool check) {
    float sampleRate = 0.0f;
    std::optional<synth::StereoBuffer> track = readTrack(trackPath, sampleRate);
    if (!track) return 1;
    synth::BandLevels levels = synth::analyseBands(*track, sampleRate);
    if (check) {
        std::ifstream file(curvesPath, std::ios::binary);
        std::stringstream committed;
        committed << file.rdbuf();
        if (!file) {
            std::fprintf(stderr, "%s: cannot read it\n", curvesPath.c_str());
            return 1;
        }
        std::optional<float> difference = largestDifference(committed.str(), levels);
        if (!difference || *difference > STALE_TOLERANCE) {
            std::fprintf(stderr,
                         "%s: does not match the band levels of %s (%s); regenerate it with\n"
                         "  music bands %s %s\n",
                         curvesPath.c_str(), trackPath.c_str(),
                         difference ? ("off by up to " + std::to_string(*difference)).c_str() : "other curves",
                         trackPath.c_str(), curvesPath.c_str());
            return 1;
        }
        return 0;
    }
    std::ofstream file(curvesPath, std::ios::binary);
    file << curvesText(levels);
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot write it\n", curvesPath.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "measure") return measure(args[1]);
    if (args.size() == 3 && args[0] == "bands") return bands(args[1], args[2], false);
    if (args.size() == 4 && args[0] == "bands" && args[3] == "--check") return bands(args[1], args[2], true);
    if (args.size() == 3 && args[0] == "render") return render(args[1], args[2], 0);
    if (args.size() == 5 && args[0] == "render" && args[3] == "--threads") {
        int threads = std::atoi(args[4].c_str());
        if (threads < 1) return usage();
        return render(args[1], args[2], unsigned(threads));
    }
    return usage();
}
