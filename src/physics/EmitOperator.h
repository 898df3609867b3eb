// EmitterState and EmitOperator: what an emitter tells the instancing nodes
// about the particles to spawn (how many, for how long, where, how fast).
#pragma once

#include "base/Matrix4.h"
#include "core/Operator.h"

#include <cstdint>

namespace tarnwick {

// Copied by value: the simulation keeps the previous step's copy to place
// the particles born between two steps.
struct EmitterState {
    // Particles per second.
    float rate = 1.0f;
    // Seconds a particle lives.
    float lifetime = 1.0f;
    // Most particles alive at once; sizes the simulation's ring.
    int32_t capacity = 0;
    Matrix4 transform = Matrix4::identity();
    Vec3 velocity = {0, 0, 0};
};

// Without a subclass of its own, an emitter passes its single input's state
// on; that input is not executed first.
class EmitOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Emitter;

    EmitterState state;

protected:
    void compute() override;
};

}  // namespace tarnwick
