// The emitters: PointEmitter sets every field of the emitter state from its
// parameters, EmitTransform places the state of another emitter.
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "physics/EmitOperator.h"

namespace tarnwick {

// Particles born at the origin moving straight up at speed; placement comes
// from an EmitTransform above it or from the scene.
class PointEmitter final : public EmitOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                            \
    PARAM(lifetime, Float, "How long a particle lives.|seconds")               \
    PARAM(capacity, Int, "Most particles alive at once.|particles|0 to 65536") \
    PARAM(rate, Float, "Particles born per second.|particles per second")      \
    PARAM(speed, Float, "Speed straight up at birth.|units per second")
    TARNWICK_OPERATOR(80, PointEmitter, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// Scales, rotates (radians about X, Y, Z) and moves the placement and the
// velocity of its single input emitter; rate, lifetime and capacity pass
// unchanged. Without exactly one input it keeps the state it holds.
class EmitTransform final : public EmitOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                               \
    PARAM(translation, Vector3Float, "Move of the placement.|units")                              \
    PARAM(rotation, Vector3Float, "Turn of the placement and velocity about x, y and z.|radians") \
    PARAM(scale, Vector3Float, "Scale of the placement and velocity per axis; write (1, 1, 1) to keep it.")
    TARNWICK_OPERATOR(71, EmitTransform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Emitter, 1, "Emitter to place."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

}  // namespace tarnwick
