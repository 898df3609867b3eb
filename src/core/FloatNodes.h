// Float-valued graph nodes: the clip-local time source, a switch, and the
// math nodes Multiply, Noise and Sinus.
#pragma once

#include "core/FloatOperator.h"
#include "core/Project.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Receives the show time every frame and a clip's local time from each
// active clip that reaches it; while a physics sub-step forces evaluation it
// answers the forced time instead. It joins the receivers of the project it
// is loaded into.
class LocalTime : public FloatOperator {
public:
    TARNWICK_OPERATOR(9, LocalTime)

    float getValue() override;
    void load(StreamReader& stream) override;
    void resolveLinks(OperatorTable&) override {}

    TimeReceiverRegistration registration;
};

// Nodes whose payload is just their parameter records, not a tagged value of
// their own.
class ParameterisedFloat : public FloatOperator {
public:
    void load(StreamReader& stream) override { Operator::load(stream); }
    void resolveLinks(OperatorTable& table) override { Operator::resolveLinks(table); }
};

// Answers the input chosen by index, clamped into the input list.
class SwitchFloat final : public ParameterisedFloat {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(index, Int, "")
    TARNWICK_OPERATOR(11, SwitchFloat, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

class MathOperator : public ParameterisedFloat {};

// The product of all inputs, when there are at least two.
class Multiply final : public MathOperator {
public:
    TARNWICK_OPERATOR(47, Multiply)

    void execute() override;
};

// A deterministic pseudo-random value in range that changes whenever
// trunc(seed * input * 137) changes.
class Noise final : public MathOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(range, Vector2Float, "")  \
    PARAM(seed, Int, "")
    TARNWICK_OPERATOR(48, Noise, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

// amplitude * sin(frequency * input) + offset; the offset alone without input.
class Sinus final : public MathOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(amplitude, Float, "")     \
    PARAM(frequency, Float, "")     \
    PARAM(offset, Float, "")
    TARNWICK_OPERATOR(50, Sinus, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    void execute() override;
};

// The 32-bit integer hash behind Noise and the noise splines: a value in
// 0 .. 0x7FFFFFFF, computed with wrap-around arithmetic.
int32_t hashNoise(int32_t n);

}  // namespace tarnwick
