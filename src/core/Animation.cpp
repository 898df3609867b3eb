/*
 * Evaluates keyframed animation curves. An AnimationOperator loads its interpolator kind, before
 * and after mapper kinds and keys from the stream; setCurve builds the matching strategy objects,
 * and the first evaluate computes the keys' tangents once through prepare. evaluate picks a time,
 * lets a mapper fold times beyond the end keys back into their range with an optional value
 * offset, and interpolates within the segment holding that time; compute and propagate store the
 * result.
 */
#include "core/Animation.h"

#include "core/Project.h"
#include "core/StreamReader.h"

#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

// Truncation toward zero into int32 that saturates instead of overflowing,
// for cycle counts of times far outside the curve.
int32_t truncToInt32(double q) {
    if (std::isnan(q)) return 0;
    if (q >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (q <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

// Times of the first and last key as stored, not the smallest and largest, and their difference.
struct CurveRange {
    float a;
    float b;
    float length;
};

// The range that the cycling mappers repeat. Curves with fewer than two keys,
// or whose keys share one time, have nothing to repeat: the time is then
// used as it is, which keeps the value finite.
bool cycleRange(const AnimationKeys& keys, CurveRange& range) {
    if (keys.size() <= 1) return false;
    range.a = keys[0].time;
    range.b = keys[keys.size() - 1].time;
    range.length = range.b - range.a;
    return range.length > 0.0f && std::isfinite(range.length);
}

// Only times outside a to b move, by whole periods toward the range: with a 0 and b 10, t -3 maps
// to 7 and t 13 to 3.
float cycledTime(float t, const CurveRange& r) {
    if (r.a > t) return r.b - std::fmod(r.a - t, r.length);
    if (t > r.b) return r.a + std::fmod(t - r.b, r.length);
    return t;
}

}  // namespace

float LinearInterpolator_::interpolate(const AnimationKey& a, const AnimationKey& b, float t) {
    return a.value + (t - a.time) / (b.time - a.time) * (b.value - a.value);
}

// Cubic Hermite over s from 0 to 1, using a's outgoing and b's incoming tangent set by prepare, so
// it gives a.value at a.time and b.value at b.time.
float TCBInterpolator_::interpolate(const AnimationKey& a, const AnimationKey& b, float t) {
    float s = (t - a.time) / (b.time - a.time);
    float s2 = s * s;
    float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (-2 * s3 + 3 * s2) * b.value + (s3 - 2 * s2 + s) * a.outTangent +
           (s3 - s2) * b.inTangent;
}

float TCBInterpolator_::twoKeyOut(const AnimationKey& a, const AnimationKey& b) {
    return (b.value - a.value) * (1 - a.tension);
}

float TCBInterpolator_::twoKeyIn(const AnimationKey& a, const AnimationKey& b) {
    return (b.value - a.value) * (1 - b.tension);
}

// End tangents are 1.5 times the segment's change minus half the neighbouring tangent u, scaled by
// the end key's tension.
float TCBInterpolator_::firstOut(float u, const AnimationKey& a, const AnimationKey& b) {
    return ((b.value - a.value) * 1.5f - 0.5f * u) * (1 - a.tension);
}

float TCBInterpolator_::lastIn(float u, const AnimationKey& a, const AnimationKey& b) {
    return ((b.value - a.value) * 1.5f - 0.5f * u) * (1 - b.tension);
}

// Tension, continuity and bias weigh the changes from the previous and to the next key; adjust
// corrects for uneven spacing. Example: dp 1, dn 3, continuity 0 give adjust 0.25 for the incoming
// tangent and 0.75 for the outgoing one; continuity of magnitude 1 keeps both at 0.5.
float TCBInterpolator_::middleIn(const AnimationKey& p, const AnimationKey& k, const AnimationKey& n) {
    float dp = k.time - p.time;
    float dn = n.time - k.time;
    float ratio = dp / (dp + dn);
    float adjust = 0.5f + (1 - std::fabs(k.continuity)) * (ratio - 0.5f);
    return (1 - k.tension) * adjust *
           ((1 - k.continuity) * (1 + k.bias) * (k.value - p.value) +
            (1 + k.continuity) * (1 - k.bias) * (n.value - k.value));
}

float TCBInterpolator_::middleOut(const AnimationKey& p, const AnimationKey& k, const AnimationKey& n) {
    float dp = k.time - p.time;
    float dn = n.time - k.time;
    float ratio = dn / (dp + dn);
    float adjust = 0.5f + (1 - std::fabs(k.continuity)) * (ratio - 0.5f);
    return (1 - k.tension) * adjust *
           ((1 + k.continuity) * (1 + k.bias) * (k.value - p.value) +
            (1 - k.continuity) * (1 - k.bias) * (n.value - k.value));
}

// The loop must run before the last key's incoming tangent, which reads the outgoing tangent it
// sets on the second-to-last key; the first key's tangent reuses key 1's incoming tangent.
void TCBInterpolator_::prepare(AnimationKeys& keys) {
    int32_t n = keys.size();
    if (n <= 1) return;
    if (n == 2) {
        keys[0].outTangent = twoKeyOut(keys[0], keys[1]);
        keys[1].inTangent = twoKeyIn(keys[0], keys[1]);
        return;
    }
    float u = middleIn(keys[0], keys[1], keys[2]);
    keys[0].outTangent = firstOut(u, keys[0], keys[1]);
    for (int32_t i = 1; i <= n - 2; ++i) {
        keys[i].inTangent = middleIn(keys[i - 1], keys[i], keys[i + 1]);
        keys[i].outTangent = middleOut(keys[i - 1], keys[i], keys[i + 1]);
    }
    keys[n - 1].inTangent = lastIn(keys[n - 2].outTangent, keys[n - 2], keys[n - 1]);
}

MappedTime CycleCurveMapper_::map(float t, const AnimationKeys& keys) {
    CurveRange range;
    if (!cycleRange(keys, range)) return {t, 0.0f};
    return {cycledTime(t, range), 0.0f};
}

// Adds step, the last key's value minus the first's, once per period outside the range so the
// curve keeps climbing. With keys at 0 and 10 valued 0 and 5, t 13 counts 1 cycle, maps to 3 and
// adds 5; t -3 counts -1 and subtracts 5.
MappedTime CycleWithOffsetCurveMapper_::map(float t, const AnimationKeys& keys) {
    CurveRange range;
    if (!cycleRange(keys, range)) return {t, 0.0f};
    // Wide enough that one more cycle past a saturated count cannot overflow.
    int64_t cycles = 0;
    if (range.a > t) {
        cycles = -1 - truncToInt32((double(range.a) - t) / range.length);
    } else if (t > range.b) {
        cycles = int64_t(truncToInt32((double(t) - range.b) / range.length)) + 1;
    }
    float step = keys[keys.size() - 1].value - keys[0].value;
    return {cycledTime(t, range), float(cycles) * step};
}

// Mirrors the curve on each pass: with keys at 0 and 10, t 13 gives 7, t 23 gives 3, t -3 gives 3
// and t -13 gives 7.
MappedTime OscillateCurveMapper_::map(float t, const AnimationKeys& keys) {
    CurveRange range;
    if (!cycleRange(keys, range)) return {t, 0.0f};
    if (range.a > t) {
        float h = range.a - t;
        bool odd = truncToInt32(double(h) / range.length) % 2 != 0;
        return {odd ? range.b - std::fmod(h, range.length) : range.a + std::fmod(h, range.length), 0.0f};
    }
    if (t > range.b) {
        float h = t - range.b;
        bool odd = truncToInt32(double(h) / range.length) % 2 != 0;
        return {odd ? range.a + std::fmod(h, range.length) : range.b - std::fmod(h, range.length), 0.0f};
    }
    return {t, 0.0f};
}

// Unknown kinds give null; evaluate then fails and leaves the value unchanged, for a mapper only
// when the time reaches its end of the curve.
std::unique_ptr<IInterpolator_> createInterpolator(int32_t kind) {
    switch (kind) {
    case 0: return std::make_unique<LinearInterpolator_>();
    case 1: return std::make_unique<TCBInterpolator_>();
    case 2: return std::make_unique<ConstInterpolator_>();
    default: return nullptr;
    }
}

std::unique_ptr<IOutsideCurveMapper_> createMapper(int32_t kind) {
    switch (kind) {
    case 0: return std::make_unique<ConstantCurveMapper_>();
    case 1: return std::make_unique<CycleCurveMapper_>();
    case 2: return std::make_unique<CycleWithOffsetCurveMapper_>();
    case 3: return std::make_unique<OscillateCurveMapper_>();
    default: return nullptr;
    }
}

AnimationOperator::AnimationOperator()
    : interpolator_(createInterpolator(0)), before_(createMapper(0)), after_(createMapper(0)) {}

AnimationOperator::~AnimationOperator() = default;

void AnimationOperator::load(StreamReader& stream) {
    project = stream.project();
    int32_t interpolator = stream.readInt32();
    int32_t before = stream.readInt32();
    int32_t after = stream.readInt32();
    int32_t keyCount = stream.readCount("key count", 15);
    AnimationKeys loaded;
    // Each key stores time, value, tension, continuity and bias as fixed-point numbers; its
    // tangents are derived later by prepare.
    for (int32_t i = 0; i < keyCount; ++i) {
        AnimationKey key;
        key.time = stream.readFixed();
        key.value = stream.readFixed();
        key.tension = stream.readFixed();
        key.continuity = stream.readFixed();
        key.bias = stream.readFixed();
        loaded.append(key);
    }
    setCurve(interpolator, before, after, loaded);
}

void AnimationOperator::setCurve(int32_t interpolator, int32_t before, int32_t after, const AnimationKeys& newKeys) {
    interpolatorKind = interpolator;
    beforeKind = before;
    afterKind = after;
    interpolator_ = createInterpolator(interpolator);
    before_ = createMapper(before);
    after_ = createMapper(after);
    keys = newKeys;
    // Cleared so the next evaluate recomputes the tangents for the new keys.
    prepared = false;
}

bool AnimationOperator::evaluate(float& result) {
    if (keys.empty() || !interpolator_) return false;

    float t;
    // A forced time wins; otherwise a single FloatOperator input, such as the clock
    // attachAnimation wires, supplies it; otherwise the project's time, or 0 without a project.
    if (forceEvaluation) {
        t = forcedTime;
    } else if (auto* clock = inputs.size() == 1 ? inputAs<FloatOperator>(0) : nullptr) {
        t = clock->getValue();
    } else {
        t = project ? project->getTime() : 0.0f;
    }

    if (!prepared) {
        interpolator_->prepare(keys);
        prepared = true;
    }

    const AnimationKey& first = keys[0];
    const AnimationKey& last = keys[keys.size() - 1];
    MappedTime mapped{t, 0.0f};
    // The mappers run also when t equals an end key's time; the cycling ones return such a time
    // unchanged.
    if (first.time >= t) {
        if (!before_) return false;
        mapped = before_->map(t, keys);
    } else if (t >= last.time) {
        if (!after_) return false;
        mapped = after_->map(t, keys);
    }

    float m = mapped.time;
    float v;
    // A mapped time at or past an end key takes that key's value plus the offset, which also
    // covers a single-key curve.
    if (first.time >= m) {
        v = first.value + mapped.offset;
    } else if (m >= last.time) {
        v = last.value + mapped.offset;
    } else {
        // Keys are not sorted on load; a curve whose keys are out of order
        // may have no segment around m, and then keeps its value.
        int32_t i = 0;
        while (i + 1 < keys.size() && !(keys[i].time <= m && m < keys[i + 1].time)) ++i;
        if (i + 1 >= keys.size()) return false;
        v = interpolator_->interpolate(keys[i], keys[i + 1], m) + mapped.offset;
    }
    // A non-finite result is rejected, so value keeps its last finite result.
    if (!std::isfinite(v)) return false;
    result = v;
    return true;
}

void AnimationOperator::compute() {
    // Invalidation keeps the value current with the clock; only a sub-step,
    // or the first execute after one, needs the curve evaluated here.
    float v;
    if ((forceEvaluation || computedAtForcedTime_) && evaluate(v)) value = v;
    // Remembers whether this compute used a forced time, so the next unforced compute evaluates
    // again and replaces the sub-step value.
    computedAtForcedTime_ = forceEvaluation;
}

void AnimationOperator::propagate(uint64_t walk) {
    float v;
    // A failed or unchanged evaluation stops here, so dependents are walked only when the value
    // moves.
    if (!evaluate(v) || v == value) return;
    value = v;
    Operator::propagate(walk);
}

FloatOperator* createClock(Operator& owner, StreamReader& stream) {
    auto* clock = owner.adopt(std::make_unique<AnimationClock>());
    if (Project* project = stream.project()) clock->registration.join(*project, clock);
    return clock;
}

void attachAnimation(Operator& owner, Operator& target, FloatOperator& clock, StreamReader& stream) {
    auto* animation = owner.adopt(std::make_unique<AnimationOperator>());
    animation->load(stream);
    // The animation becomes the target's input and takes the clock as its one input, which
    // evaluate reads as the time when nothing forces it.
    target.appendInput(animation);
    animation->appendInput(&clock);
}

}  // namespace tarnwick
