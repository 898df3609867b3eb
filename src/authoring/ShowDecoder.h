// ShowDecoder: reads project stream bytes into a ShowModel by the payload
// schemas of the operator types, naming every operator that is referred to.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include "authoring/ShowModel.h"
#include "core/StreamReader.h"

#include <cstdint>
#include <span>

namespace tarnwick {

// Referenced operators are named after their class and table index
// (sinus1, floatOperator7); a reference outside the table stays an index.
Expected<ShowModel, Error> decodeShowStream(std::span<const uint8_t> stream, TypeCatalogue types = operatorTypes());

}  // namespace tarnwick
