// TextDefaults: the values a parameter left out of a source takes. The
// stream's class defaults are zeros, which for a scale, a zoom, a size or a
// segment count draw nothing; the text format gives those parameters values
// that draw, and the dump leaves out what equals them.
#pragma once

#include "authoring/ShowModel.h"

#include <optional>

namespace tarnwick {

// What an omitted parameter compiles to: a constant, or for a camera's
// aspect in the main section a link to the show's aspect receiver (the
// second entry of its settings) when it has one. Nothing where the class
// default stands.
std::optional<ParameterValue> textDefault(const ShowModel& show, bool inLoader, const OperatorType& type,
                                          size_t field);

// Gives every parameter the source left out (FieldValue::given false) its
// text default.
void applyTextDefaults(ShowModel& show);

// Whether value is what leaving the parameter out compiles to.
bool isTextDefault(const ShowModel& show, bool inLoader, const OperatorType& type, size_t field,
                   const ParameterValue& value);

}  // namespace tarnwick
