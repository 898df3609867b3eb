/*
 * Loads composite parameters from their tagged records and links them to float adapters. Tag 0 is
 * a constant, 1 one animation per component under one shared clock, and 2 an adapter index,
 * resolved once the table holds every operator. Other tags leave the parameter as it is.
 */
#include "core/VectorParameters.h"

#include "core/Animation.h"
#include "core/FloatAdapters.h"
#include "core/OperatorTable.h"

#include <string>

namespace tarnwick {

void BasicOperator::load(StreamReader& stream) {
    switch (stream.readByte()) {
    case 0:
        readValue(stream);
        break;
    case 1: {
        FloatOperator* clock = createClock(*this, stream);
        for (Operator* component : parameters) attachAnimation(*this, *component, *clock, stream);
        break;
    }
    case 2:
        linkIndex = stream.readInt32();
        break;
    default:
        break;
    }
}

void BasicOperator::resolveLinks(OperatorTable& table) {
    if (linkIndex == -1) return;
    std::string expected = "an adapter with " + std::to_string(parameters.size()) + " components";
    auto* adapter = table.linkTarget<FloatAdapterBase>(linkIndex, expected);
    if (!adapter) return;
    // The count must match exactly: a three-component adapter linked by a colour fails, and no
    // component is linked.
    if (adapter->componentCount != parameters.size()) {
        table.failLink(linkIndex, "which is not " + expected);
        return;
    }
    for (int32_t i = 0; i < parameters.size(); ++i) parameters[i]->appendInput(adapter->components[i]);
}

void ColorOperator::readValue(StreamReader& stream) {
    uint32_t packed = stream.readUInt32();
    setValue(Color{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)});
}

}  // namespace tarnwick
