// The scalar parameter and value nodes: FloatOperator (also the base of every
// float-valued node of the graph) and IntOperator.
#pragma once

#include "core/Operator.h"

#include <cstdint>

namespace tarnwick {

// Adds 0.5 in double precision and truncates toward zero: 2.5 gives 3,
// -1.7 gives -1, -0.6 gives 0. Out-of-range values saturate.
int32_t roundToInt(float x);

// A scalar holds a constant, follows an animation or follows a linked float
// node: the stream record's tag (0, 1 or 2) says which.
class FloatOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Float;
#define TARNWICK_FIELDS(PARAM, RAW) \
    RAW(value, OwnFloat, "The value: a constant, a curve or a link to another float node.")
    TARNWICK_OPERATOR(4, FloatOperator, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Float, 1, "Node whose value this one follows."})
#undef TARNWICK_FIELDS
    // The value type, as the defaults of field lists give it.
    using Value = float;

    explicit FloatOperator(float initial = 0.0f) : value(initial) {}

    void load(StreamReader& stream) override;
    void resolveLinks(OperatorTable& table) override;

    virtual float getValue();
    // Always invalidates, even when v equals the current value.
    virtual void setValue(float v);

    float value;
    int32_t linkIndex = -1;

protected:
    void compute() override;
};

class IntOperator : public Operator {
public:
    TARNWICK_OPERATOR(8, IntOperator)
    using Value = int32_t;

    explicit IntOperator(int32_t initial = 0) : value(initial) {}

    void load(StreamReader& stream) override;
    void resolveLinks(OperatorTable& table) override;

    virtual int32_t getValue();
    virtual void setValue(int32_t v);

    int32_t value;
    int32_t linkIndex = -1;

protected:
    // A linked or animated integer reads its source as a float and rounds it.
    void compute() override;
};

}  // namespace tarnwick
