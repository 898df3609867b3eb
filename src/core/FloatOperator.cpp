/*
 * Loads scalar parameters from tagged stream records, turns stored link indices into input edges,
 * and computes a scalar from its single input. Setters store the value and invalidate; getters
 * execute, then return the stored value.
 */
#include "core/FloatOperator.h"

#include "core/Animation.h"
#include "core/OperatorTable.h"
#include "core/StreamReader.h"

#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

enum ParameterTag : uint8_t { CONSTANT = 0, ANIMATED = 1, LINKED = 2 };

// Shared by both scalar kinds: the constant payload differs, the animated and
// linked forms do not. Any other tag leaves the value as it is.
template <typename Scalar, typename ReadConstant>
void loadTagged(Scalar& scalar, StreamReader& stream, ReadConstant readConstant) {
    switch (stream.readByte()) {
    case CONSTANT:
        scalar.setValue(readConstant());
        break;
    case ANIMATED:
        // The scalar owns both the new clock and the animation that drives it; the curve record
        // follows the tag in the stream.
        attachAnimation(scalar, scalar, *createClock(scalar, stream), stream);
        break;
    case LINKED:
        // Only the index is stored here; resolveLinks turns it into an edge once every operator
        // exists.
        scalar.linkIndex = stream.readInt32();
        break;
    default:
        break;
    }
}

void linkToFloatNode(Operator& scalar, int32_t linkIndex, OperatorTable& table) {
    // -1, the default, means the scalar has no link; a target that linkTarget does not return as a
    // float node adds no edge.
    if (linkIndex == -1) return;
    if (auto* target = table.linkTarget<FloatOperator>(linkIndex, "a float node")) scalar.appendInput(target);
}

}  // namespace

int32_t roundToInt(float x) {
    double shifted = double(x) + 0.5;
    // The negated test also catches NaN, which fails every comparison: NaN gives 0, and anything
    // at or below INT32_MIN saturates.
    if (!(shifted > double(std::numeric_limits<int32_t>::min()))) return std::isnan(shifted) ? 0 : INT32_MIN;
    if (shifted >= double(std::numeric_limits<int32_t>::max())) return INT32_MAX;
    return static_cast<int32_t>(shifted);
}

void FloatOperator::compute() {
    // Only with exactly one input does the node follow it; otherwise value stays as it was loaded
    // or set.
    if (inputs.size() == 1) {
        if (auto* source = inputAs<FloatOperator>(0)) value = source->getValue();
    }
}

void FloatOperator::load(StreamReader& stream) {
    loadTagged(*this, stream, [&] { return stream.readFixed(); });
}

void FloatOperator::resolveLinks(OperatorTable& table) { linkToFloatNode(*this, linkIndex, table); }

float FloatOperator::getValue() {
    // Executing first lets a linked scalar pull its source up to date before the read.
    execute();
    return value;
}

void FloatOperator::setValue(float v) {
    value = v;
    // With no input, the next execute's compute leaves the new value in place, while every reader
    // is dirtied.
    invalidate();
}

void IntOperator::compute() {
    if (inputs.size() == 1) {
        // The source must be a float node; an input of any other kind is not read.
        if (auto* source = inputAs<FloatOperator>(0)) value = roundToInt(source->getValue());
    }
}

void IntOperator::load(StreamReader& stream) {
    loadTagged(*this, stream, [&] { return stream.readInt32(); });
}

void IntOperator::resolveLinks(OperatorTable& table) { linkToFloatNode(*this, linkIndex, table); }

int32_t IntOperator::getValue() {
    execute();
    return value;
}

void IntOperator::setValue(int32_t v) {
    value = v;
    invalidate();
}

}  // namespace tarnwick
