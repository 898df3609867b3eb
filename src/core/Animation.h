// Keyframe curves: AnimationOperator with its interpolators (linear, TCB,
// constant) and out-of-range mappers (hold, cycle, cycle with offset, oscillate).
#pragma once

#include "base/DynArray.h"
#include "core/FloatOperator.h"
#include "core/Project.h"

#include <memory>

namespace tarnwick {

struct AnimationKey {
    float time = 0;
    float value = 0;
    float tension = 0;
    float continuity = 0;
    float bias = 0;
    float inTangent = 0;
    float outTangent = 0;
};

using AnimationKeys = DynArray<AnimationKey>;

class IInterpolator_ {
public:
    virtual ~IInterpolator_() = default;
    virtual void prepare(AnimationKeys& keys) = 0;
    virtual float interpolate(const AnimationKey& a, const AnimationKey& b, float t) = 0;
};

class LinearInterpolator_ : public IInterpolator_ {
public:
    void prepare(AnimationKeys&) override {}
    float interpolate(const AnimationKey& a, const AnimationKey& b, float t) override;
};

class ConstInterpolator_ : public IInterpolator_ {
public:
    void prepare(AnimationKeys&) override {}
    float interpolate(const AnimationKey& a, const AnimationKey&, float) override { return a.value; }
};

// Kochanek-Bartels: Hermite segments whose tangents come from each key's
// tension, continuity and bias. Tangents are in value units per segment.
class TCBInterpolator_ : public IInterpolator_ {
public:
    void prepare(AnimationKeys& keys) override;
    float interpolate(const AnimationKey& a, const AnimationKey& b, float t) override;
    virtual float twoKeyOut(const AnimationKey& a, const AnimationKey& b);
    virtual float twoKeyIn(const AnimationKey& a, const AnimationKey& b);
    virtual float firstOut(float u, const AnimationKey& a, const AnimationKey& b);
    virtual float lastIn(float u, const AnimationKey& a, const AnimationKey& b);
    virtual float middleIn(const AnimationKey& previous, const AnimationKey& key, const AnimationKey& next);
    virtual float middleOut(const AnimationKey& previous, const AnimationKey& key, const AnimationKey& next);
};

struct MappedTime {
    float time;
    float offset;
};

class IOutsideCurveMapper_ {
public:
    virtual ~IOutsideCurveMapper_() = default;
    virtual MappedTime map(float t, const AnimationKeys& keys) = 0;
};

class ConstantCurveMapper_ : public IOutsideCurveMapper_ {
public:
    MappedTime map(float t, const AnimationKeys&) override { return {t, 0.0f}; }
};

class CycleCurveMapper_ : public IOutsideCurveMapper_ {
public:
    MappedTime map(float t, const AnimationKeys& keys) override;
};

class CycleWithOffsetCurveMapper_ : public IOutsideCurveMapper_ {
public:
    MappedTime map(float t, const AnimationKeys& keys) override;
};

class OscillateCurveMapper_ : public IOutsideCurveMapper_ {
public:
    MappedTime map(float t, const AnimationKeys& keys) override;
};

std::unique_ptr<IInterpolator_> createInterpolator(int32_t kind);
std::unique_ptr<IOutsideCurveMapper_> createMapper(int32_t kind);

// The curve is evaluated when its clock invalidates it, and the change goes
// on to the animated parameter only when the value really changed, so a
// constant stretch of animation does not dirty the graph every frame.
class AnimationOperator : public FloatOperator {
public:
    TARNWICK_OPERATOR(1, AnimationOperator)

    AnimationOperator();
    ~AnimationOperator() override;

    // Reads one curve record.
    void load(StreamReader& stream) override;
    void resolveLinks(OperatorTable&) override {}

    // Chooses the interpolator and mappers and replaces the keys; loading
    // does the same from a curve record.
    void setCurve(int32_t interpolator, int32_t before, int32_t after, const AnimationKeys& newKeys);

    int32_t interpolatorKind = 0;
    int32_t beforeKind = 0;
    int32_t afterKind = 0;
    AnimationKeys keys;
    bool prepared = false;
    // Whose time the curve follows when it has no clock input.
    const Project* project = nullptr;

private:
    // The value follows the clock through invalidation; during a physics
    // sub-step, and on the first execute after one, the curve is evaluated
    // here at the time then current.
    void compute() override;
    // Evaluates the curve and passes the change on only when the value changed.
    void propagate(uint64_t walk) override;
    // The curve's value at the current time, or nothing when the curve cannot
    // answer (no keys, an unknown kind): the value then stays as it is.
    bool evaluate(float& result);

    std::unique_ptr<IInterpolator_> interpolator_;
    std::unique_ptr<IOutsideCurveMapper_> before_;
    std::unique_ptr<IOutsideCurveMapper_> after_;
    bool computedAtForcedTime_ = false;
};

// A clock: a float node that receives every new show time from the project
// it was loaded into.
class AnimationClock : public FloatOperator {
public:
    TimeReceiverRegistration registration;
};

// Creates a clock owned by owner, a receiver of stream's project.
FloatOperator* createClock(Operator& owner, StreamReader& stream);
// Reads one curve record into a new animation owned by owner that drives
// target and reads clock.
void attachAnimation(Operator& owner, Operator& target, FloatOperator& clock, StreamReader& stream);

}  // namespace tarnwick
