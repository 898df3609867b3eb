/*
 * Renders a parsed Score into a mastered stereo buffer. renderScore works out the track length. It
 * renders the instruments that key another's side-chain first, then renders the rest on worker
 * threads, compressing each one against its key. Every channel is added, in score order, to a dry
 * mix and to a reverb send. The send goes through one shared reverb, which is added to the mix,
 * and a high shelf follows. Gain, limiting and loudness measurement then repeat up to three times
 * to approach the target. scheduleNotes expands sections and patterns into notes timed in samples
 * for one instrument.
 */
#include "synth/SongRenderer.h"

#include "synth/Chorus.h"
#include "synth/Compressor.h"
#include "synth/Delay.h"
#include "synth/Limiter.h"
#include "synth/Loudness.h"
#include "synth/Reverb.h"
#include "synth/Shelf.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick::synth {
namespace {

// Converts decibels to an amplitude factor: −6 dB gives about 0.501.
float fromDb(double db) { return float(std::pow(10.0, db / 20.0)); }

void applyGainAndPan(StereoBuffer& buffer, const Patch& patch) {
    // Equal-power balance, unity at the centre.
    double angle = (std::clamp(patch.pan, -1.0f, 1.0f) + 1.0) * TWO_PI / 8.0;
    float left = fromDb(patch.gain) * float(std::cos(angle) * 1.4142135623730951);
    float right = fromDb(patch.gain) * float(std::sin(angle) * 1.4142135623730951);
    for (size_t index = 0; index < buffer.frames(); ++index) {
        buffer.left[index] *= left;
        buffer.right[index] *= right;
    }
}

// Renders into buffer, which must be silent and as long as the track.
void renderChannel(const Score& score, size_t instrument, const StereoBuffer* key, float sampleRate,
                   int64_t lastStep, StereoBuffer& buffer) {
    // Processing order: voices, chorus, delay, ducking, then gain and pan. The key is the other
    // channel after its own gain and pan.
    const Patch& patch = score.instruments[instrument].patch;
    for (const NoteEvent& note : scheduleNotes(score, instrument, sampleRate, lastStep)) {
        addVoice(patch, note, sampleRate, buffer);
    }
    if (patch.chorus > 0.0f) applyChorus(buffer, {patch.chorus, patch.chorusRate, patch.chorusDepth}, sampleRate);
    if (patch.delayMix > 0.0f) {
        // delayTime is in steps; at 120 BPM a step is 0.125 s, so 3 steps give 0.375 s.
        float seconds = float(patch.delayTime * score.stepSeconds());
        applyDelay(buffer, {seconds, patch.delayFeedback, patch.delayMix}, sampleRate);
    }
    if (key) {
        applyCompressor(buffer, *key, {patch.duckThreshold, patch.duckRatio, 0.002f, patch.duckRelease}, sampleRate);
    }
    applyGainAndPan(buffer, patch);
}

// Runs work(worker, index) for index 0 ... count - 1 on workers 0 ... up to
// threads - 1; each worker takes the indices in increasing order.
template <typename Work>
void parallelFor(size_t count, unsigned threads, const Work& work) {
    // A shared counter hands out indices in increasing order across all workers. Worker 0 is the
    // calling thread, and at most threads − 1 extra threads start, with none when count is 1 or
    // less.
    std::atomic<size_t> next = 0;
    auto worker = [&](size_t id) {
        for (size_t index = next++; index < count; index = next++) work(id, index);
    };
    std::vector<std::thread> pool;
    for (size_t thread = 1; thread < std::min<size_t>(threads, count); ++thread) pool.emplace_back(worker, thread);
    worker(0);
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

std::vector<NoteEvent> scheduleNotes(const Score& score, size_t instrument, float sampleRate, int64_t lastStep) {
    std::vector<NoteEvent> notes;
    int64_t sectionStart = 0;
    for (const Section& section : score.sections) {
        // Clipped at lastStep, so notes past the rendered bars are dropped.
        int64_t sectionEnd = std::min(sectionStart + section.bars * STEPS_PER_BAR, lastStep);
        for (const PatternUse& use : section.patterns) {
            const Pattern& pattern = score.patterns[use.pattern];
            if (pattern.instrument != instrument) continue;
            // Repeats the pattern from the section's start; the parser makes pattern.steps
            // positive.
            for (int64_t loop = sectionStart; loop < sectionEnd; loop += pattern.steps) {
                for (const PatternNote& note : pattern.notes) {
                    int64_t start = loop + note.step;
                    // The parser appends a pattern's notes in step order, so the first note past
                    // the end finishes this repetition.
                    if (start >= sectionEnd) break;
                    // Clipped so that no note holds into the next section.
                    int64_t end = std::min(start + note.length, sectionEnd);
                    int64_t startFrame = score.stepFrame(start, sampleRate);
                    float pitch = note.pitch + float(use.transpose);
                    // The seed depends only on step, pitch and instrument, so a note sounds the
                    // same on any thread. Start 16, pitch 60 and instrument 2 give 2096 + 420 + 2
                    // + 1 = 2519.
                    uint32_t seed = uint32_t(start) * 131u + uint32_t(pitch) * 7u + uint32_t(instrument) + 1u;
                    // The length is the difference of two rounded frames, so back-to-back notes
                    // meet with no gap or overlap.
                    notes.push_back({startFrame, score.stepFrame(end, sampleRate) - startFrame, pitch,
                                     note.velocity, seed});
                }
            }
        }
        sectionStart += section.bars * STEPS_PER_BAR;
    }
    // A stable sort keeps notes that start together in their scheduled order, so the result is
    // deterministic.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.startFrame < b.startFrame; });
    return notes;
}

StereoBuffer renderScore(const Score& score, const RenderSettings& settings) {
    // A positive bars setting renders only that many bars, capped at the song's length.
    int64_t lastStep = settings.bars > 0 ? std::min(settings.bars * STEPS_PER_BAR, score.totalSteps())
                                         : score.totalSteps();
    // Adds the tail, so at 44.1 kHz a tail of 2 s adds 88200 frames.
    size_t frames = size_t(score.stepFrame(lastStep, settings.sampleRate) + std::llround(score.tail * settings.sampleRate));
    unsigned threads = settings.threads > 0 ? settings.threads : std::max(std::thread::hardware_concurrency(), 1u);

    // Channels that key a side-chain render first, since others need them.
    size_t count = score.instruments.size();
    // Marks every instrument that some patch names as its duck.
    std::vector<bool> isKey(count, false);
    for (const Instrument& instrument : score.instruments) {
        for (size_t index = 0; index < count; ++index) {
            if (score.instruments[index].name == instrument.patch.duck) isKey[index] = true;
        }
    }
    std::vector<size_t> keys, others;
    for (size_t index = 0; index < count; ++index) (isKey[index] ? keys : others).push_back(index);
    std::vector<StereoBuffer> keyChannels(keys.size(), StereoBuffer(frames));
    auto keyFor = [&](size_t instrument) -> const StereoBuffer* {
        for (size_t index = 0; index < keys.size(); ++index) {
            if (score.instruments[keys[index]].name == score.instruments[instrument].patch.duck) {
                return &keyChannels[index];
            }
        }
        return nullptr;
    };
    // Keys render without a key, since resolveDucks forbids a key that ducks.
    parallelFor(keys.size(), threads, [&](size_t, size_t index) {
        renderChannel(score, keys[index], nullptr, settings.sampleRate, lastStep, keyChannels[index]);
    });

    // Summed keys first and then the others, each in score order, whichever
    // thread finished first, so the sum is the same for any thread count.
    StereoBuffer mix(frames);
    StereoBuffer send(frames);
    // The mix takes the full channel and the send takes the channel's reverbSend share.
    auto add = [&](const StereoBuffer& buffer, size_t instrument) {
        float share = score.instruments[instrument].patch.reverbSend;
        for (size_t index = 0; index < frames; ++index) {
            mix.left[index] += buffer.left[index];
            mix.right[index] += buffer.right[index];
            send.left[index] += share * buffer.left[index];
            send.right[index] += share * buffer.right[index];
        }
    };
    for (size_t index = 0; index < keys.size(); ++index) add(keyChannels[index], keys[index]);
    // Each worker reuses one buffer: fresh track-length buffers for every
    // channel cost more in page faults than the voices cost to play. A
    // finished channel waits for its turn to be added.
    std::vector<StereoBuffer> slots(std::min<size_t>(threads, others.size()), StereoBuffer(frames));
    std::mutex mutex;
    std::condition_variable turn;
    size_t added = 0;
    parallelFor(others.size(), threads, [&](size_t worker, size_t index) {
        StereoBuffer& slot = slots[worker];
        // renderChannel needs a silent buffer, and the slot still holds the previous channel.
        std::fill(slot.left.begin(), slot.left.end(), 0.0f);
        std::fill(slot.right.begin(), slot.right.end(), 0.0f);
        renderChannel(score, others[index], keyFor(others[index]), settings.sampleRate, lastStep, slot);
        std::unique_lock lock(mutex);
        // Indices are claimed in increasing order, so every lower index is already held by a
        // running worker and this wait always ends. The slot cannot be reused until it has been
        // added.
        turn.wait(lock, [&] { return added == index; });
        add(slot, others[index]);
        ++added;
        turn.notify_all();
    });
    // Frees the channel buffers before the reverb allocates its own.
    slots.clear();
    keyChannels.clear();
    StereoBuffer room = reverberate(send, {score.roomSize, score.roomDamping}, settings.sampleRate);
    for (size_t index = 0; index < frames; ++index) {
        mix.left[index] += room.left[index];
        mix.right[index] += room.right[index];
    }
    applyHighShelf(mix, {AIR_SHELF_HZ, float(score.air)}, settings.sampleRate);

    // Aim the loudness, limit, and aim again for what the limiter took off.
    LimiterSettings limiter;
    limiter.ceiling = fromDb(score.ceiling);
    double measured = integratedLoudness(mix, settings.sampleRate);
    // A loudness that is not finite leaves the gain at 0 dB.
    double gainDb = std::isfinite(measured) ? score.loudness - measured : 0.0;
    StereoBuffer master;
    // Each pass starts again from the unlimited mix and raises the gain by what the limiter took
    // off. A target of −14 measured as −14.6 adds 0.6 dB.
    for (int pass = 0;; ++pass) {
        master = mix;
        float gain = fromDb(gainDb);
        for (size_t index = 0; index < frames; ++index) {
            master.left[index] *= gain;
            master.right[index] *= gain;
        }
        applyLimiter(master, limiter, settings.sampleRate);
        measured = integratedLoudness(master, settings.sampleRate);
        // Three passes at most: pass 0, 1 and 2.
        if (pass == 2 || !std::isfinite(measured)) break;
        gainDb += score.loudness - measured;
    }
    return master;
}

}  // namespace tarnwick::synth
