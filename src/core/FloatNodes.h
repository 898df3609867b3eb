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
    TARNWICK_INPUTS()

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
    PARAM(index, Int, "Which input to answer, clamped into the input list.||0 = first input")
    TARNWICK_OPERATOR(11, SwitchFloat, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Float, MANY_INPUTS, "Candidates, chosen by index."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

class MathOperator : public ParameterisedFloat {};

// The product of all inputs, when there are at least two.
class Multiply final : public MathOperator {
public:
    TARNWICK_OPERATOR(47, Multiply)
    TARNWICK_INPUTS({OperatorFamily::Float, MANY_INPUTS, "Factors; at least two give their product."})

private:
    void compute() override;
};

// A deterministic pseudo-random value in range that changes whenever
// trunc(seed * input * 137) changes.
class Noise final : public MathOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                  \
    PARAM(range, Vector2Float, "Lowest and highest value returned.") \
    PARAM(seed, Int, "Varies the pseudo-random sequence.")
    TARNWICK_OPERATOR(48, Noise, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Float, 1, "Driver: the value changes when trunc(seed x input x 137) changes."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

// amplitude * sin(frequency * input) + offset; the offset alone without input.
class Sinus final : public MathOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                         \
    PARAM(amplitude, Float, "Height of the wave.")                                          \
    PARAM(frequency, Float, "Multiplies the input before the sine.|radians per input unit") \
    PARAM(offset, Float, "Added to the wave; the whole value without an input.")
    TARNWICK_OPERATOR(50, Sinus, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Float, 1, "Angle fed to the sine."})
#undef TARNWICK_FIELDS

private:
    void compute() override;
};

}  // namespace tarnwick
