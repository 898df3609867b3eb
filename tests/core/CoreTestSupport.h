// Helpers shared by the graph core tests: an operator that counts its
// recomputations, an owner of one parameter, curve keys.
#pragma once

#include "core/Animation.h"
#include "core/FloatOperator.h"
#include "core/Operator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace tarnwick::test {

// Recomputes only when the protocol says so and counts how often it did.
class CountingOperator final : public Operator {
public:
    TARNWICK_OPERATOR(0, CountingOperator)

    void compute() override { ++executions; }

    int executions = 0;
};

// Owns one float parameter, to watch its changes reach an owner.
class FloatOwner final : public Operator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(amount, Float, "")
    TARNWICK_OPERATOR(0, FloatOwner, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
};

// Keys of (time, value) with zero tension, continuity and bias.
inline AnimationKeys keysOf(std::initializer_list<std::pair<float, float>> points) {
    AnimationKeys keys;
    for (auto [time, value] : points) {
        AnimationKey key;
        key.time = time;
        key.value = value;
        keys.append(key);
    }
    return keys;
}

}  // namespace tarnwick::test
