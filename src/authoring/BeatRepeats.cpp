#include "authoring/BeatRepeats.h"

#include "authoring/SourceNumbers.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr int32_t INTERPOLATE_STEP = 2;
constexpr int32_t MAP_CYCLE_WITH_OFFSET = 2;
constexpr int32_t MAP_OSCILLATE = 3;
// Written-out keys per curve at most, about an hour of a one-beat pulse,
// and per show, some 15 MB of stream: a few words of source must not make a
// stream without end. A longer repeat is written out this far and left to
// the mapper beyond.
constexpr size_t MAX_KEYS_PER_CURVE = 1 << 16;
constexpr size_t MAX_WRITTEN_OUT_KEYS_PER_SHOW = 1 << 20;

bool isRepeat(int32_t mapper) { return mapper >= 1 && mapper <= MAP_OSCILLATE; }

bool fitsFixed(int64_t units) { return units >= FIXED_MIN_UNITS && units <= FIXED_MAX_UNITS; }

bool sameKey(const KeyRecord& a, const KeyRecord& b) {
    return a.time == b.time && a.value == b.value && a.tension == b.tension && a.continuity == b.continuity &&
           a.bias == b.bias;
}

// One repetition of a curve's keys, cycle k counted from the keys as written
// (k = 0), negative before them.
class CycleWriter {
public:
    explicit CycleWriter(const CurveRecord& curve)
        : curve_(curve),
          first_(curve.exactTimes.front()),
          period_(curve.exactTimes.back() - curve.exactTimes.front()),
          change_(int64_t(curve.keys.back().value) - curve.keys.front().value) {}

    double period() const { return period_; }

    // Nothing when a time or value would leave what a fixed can hold.
    std::optional<std::vector<KeyRecord>> cycle(int64_t k) const {
        int32_t mapper = k < 0 ? curve_.before : curve_.after;
        bool reversed = mapper == MAP_OSCILLATE && k % 2 != 0;
        int64_t shift = mapper == MAP_CYCLE_WITH_OFFSET ? k * change_ : 0;
        size_t n = curve_.keys.size();
        std::vector<KeyRecord> keys;
        for (size_t i = 0; i < n; ++i) {
            // Played backward, the keys come last to first, and a step holds
            // over each span the value of the key that starts it forward.
            size_t j = reversed ? n - 1 - i : i;
            double offset = curve_.exactTimes[j] - first_;
            KeyRecord key = curve_.keys[j];
            if (reversed) {
                offset = period_ - offset;
                if (curve_.interpolator == INTERPOLATE_STEP && j > 0) key.value = curve_.keys[j - 1].value;
            }
            int64_t time = timeAt(k, offset);
            int64_t value = int64_t(key.value) + shift;
            if (!fitsFixed(time) || !fitsFixed(value)) return std::nullopt;
            key.time = int32_t(time);
            key.value = int32_t(value);
            keys.push_back(key);
        }
        return keys;
    }

private:
    // The end of one cycle and the start of the next are the same time,
    // computed one way, so both round alike.
    int64_t timeAt(int64_t k, double offset) const {
        if (offset >= period_) {
            ++k;
            offset -= period_;
        }
        return std::llround((first_ + double(k) * period_ + offset) * 1024.0);
    }

    const CurveRecord& curve_;
    double first_;
    double period_;
    int64_t change_;
};

// Where one cycle ends and the next starts with the same key, it is written
// once.
void join(std::vector<KeyRecord>& keys, const std::vector<KeyRecord>& cycle) {
    auto from = cycle.begin();
    if (!keys.empty() && from != cycle.end() && sameKey(keys.back(), *from)) ++from;
    keys.insert(keys.end(), from, cycle.end());
}

int64_t cyclesToCover(double distance, double period) {
    return distance > 0.0 ? int64_t(std::ceil(distance / period)) : 0;
}

bool needsWritingOut(const CurveRecord& curve) { return curve.inBeats && repeatsOffTheFixedGrid(curve); }

template <typename Visit>
void forEachCurve(std::vector<OperatorNode>& nodes, const Visit& visit) {
    for (OperatorNode& node : nodes) {
        for (FieldValue& field : node.fields) {
            auto* value = std::get_if<ParameterValue>(&field.content);
            if (!value || value->tag != ANIMATED_TAG) continue;
            for (CurveRecord& curve : value->curves) visit(curve);
        }
        forEachCurve(node.children, visit);
    }
}

bool anyNeedsWritingOut(const std::vector<OperatorNode>& nodes) {
    for (const OperatorNode& node : nodes) {
        for (const FieldValue& field : node.fields) {
            const auto* value = std::get_if<ParameterValue>(&field.content);
            if (!value || value->tag != ANIMATED_TAG) continue;
            if (std::any_of(value->curves.begin(), value->curves.end(), needsWritingOut)) return true;
        }
        if (anyNeedsWritingOut(node.children)) return true;
    }
    return false;
}

}  // namespace

CurveTimeSpan curveTimeSpan(const ShowModel& show) {
    CurveTimeSpan span;
    auto include = [&](double t) {
        span.first = std::min(span.first, t);
        span.last = std::max(span.last, t);
    };
    for (const TrackRecord& track : show.tracks) {
        for (const ClipRecord& clip : track.clips) {
            double start = clip.start / 1024.0;
            double end = clip.end / 1024.0;
            double offset = clip.localOffset / 1024.0;
            include(start);
            include(end);
            if (clip.timeScale == 0) continue;
            include(offset);
            include((end - start) / (clip.timeScale / 1024.0) + offset);
        }
    }
    return span;
}

bool repeatsOffTheFixedGrid(const CurveRecord& curve) {
    if (!isRepeat(curve.before) && !isRepeat(curve.after)) return false;
    if (curve.keys.size() < 2 || curve.exactTimes.size() != curve.keys.size()) return false;
    double units = (curve.exactTimes.back() - curve.exactTimes.front()) * 1024.0;
    // Decimals that are whole units come out within rounding noise of them.
    return units > 0.0 && std::abs(units - std::round(units)) > 1e-6;
}

std::vector<KeyRecord> writtenOutKeys(const CurveRecord& curve, CurveTimeSpan span, size_t maxKeys) {
    if (!needsWritingOut(curve)) return curve.keys;
    CycleWriter writer(curve);
    int64_t budget = std::max<int64_t>(0, int64_t(std::min(maxKeys, MAX_KEYS_PER_CURVE) / curve.keys.size()) - 1);
    int64_t after = 0;
    if (isRepeat(curve.after)) {
        after = std::min(budget, cyclesToCover(span.last - curve.exactTimes.back(), writer.period()));
    }
    int64_t before = 0;
    if (isRepeat(curve.before)) {
        before = std::min(budget - after, cyclesToCover(curve.exactTimes.front() - span.first, writer.period()));
    }

    std::vector<std::vector<KeyRecord>> earlier;
    for (int64_t k = -1; k >= -before; --k) {
        auto cycle = writer.cycle(k);
        if (!cycle) break;
        earlier.push_back(std::move(*cycle));
    }
    std::vector<KeyRecord> keys;
    for (auto cycle = earlier.rbegin(); cycle != earlier.rend(); ++cycle) join(keys, *cycle);
    join(keys, curve.keys);
    for (int64_t k = 1; k <= after; ++k) {
        auto cycle = writer.cycle(k);
        if (!cycle) break;
        join(keys, *cycle);
    }
    return keys;
}

std::optional<ShowModel> writeOutBeatRepeats(const ShowModel& show) {
    if (!anyNeedsWritingOut(show.main.roots)) return std::nullopt;
    ShowModel written = show;
    CurveTimeSpan span = curveTimeSpan(show);
    size_t budget = MAX_WRITTEN_OUT_KEYS_PER_SHOW;
    forEachCurve(written.main.roots, [&](CurveRecord& curve) {
        if (!needsWritingOut(curve)) return;
        size_t written = curve.keys.size();
        curve.keys = writtenOutKeys(curve, span, budget + written);
        budget -= curve.keys.size() - written;
        curve.exactTimes.clear();
        curve.inBeats = false;
    });
    return written;
}

}  // namespace tarnwick
