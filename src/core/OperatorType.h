// The per-class declaration of an operator type (id, class name, parameter
// schema) and the type lists from which the factory and the text format read.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace tarnwick {

// What an operator's payload holds, field by field. The parameter kinds take
// the parameter classes' own type ids, so a schema can be checked against
// the parameters an operator constructs; raw fields are read by the
// operator's own load.
enum class FieldType : int32_t {
    Color = 2,
    Float = 4,
    Int = 8,
    Vector2Int = 12,
    Vector3Int = 13,
    Vector2Float = 14,
    Vector3Float = 15,
    Vector4Float = 16,
    // Raw data: a little-endian int32, a zero-terminated byte string, a whole
    // PNG file, an indexed polygon mesh record.
    RawInt32 = 100,
    RawString = 101,
    RawPng = 102,
    RawMesh = 103,
    // The tagged value record of a float node itself (not of a parameter).
    OwnFloat = 110,
};

constexpr bool isParameter(FieldType type) { return int32_t(type) < int32_t(FieldType::RawInt32); }

struct PayloadField {
    std::string_view name;
    FieldType type;
};

// Declares, in one place inside an operator class, its stream type id, its
// class name and its payload: the fields in stream order (parameters in load
// order, raw data where the operator's own load reads it). It also answers
// typeId() from the id. Every concrete class states its own, so nothing is
// inherited by mistake from a base class.
#define TARNWICK_OPERATOR(id, Name, ...)                                                                     \
public:                                                                                                      \
    static constexpr int32_t TYPE_ID = id;                                                                   \
    static constexpr std::string_view CLASS_NAME = #Name;                                                    \
    static constexpr ::tarnwick::PayloadField PAYLOAD_FIELDS_[] = {__VA_ARGS__ __VA_OPT__(, ){}};            \
    static constexpr std::span<const ::tarnwick::PayloadField> PAYLOAD{PAYLOAD_FIELDS_,                      \
                                                                       std::size(PAYLOAD_FIELDS_) - 1};      \
    int32_t typeId() const override { return TYPE_ID; }

// A compile-time list of operator classes; each family publishes one.
template <typename... Types>
struct OperatorTypeList {};

template <typename... A, typename... B>
constexpr auto concat(OperatorTypeList<A...>, OperatorTypeList<B...>) {
    return OperatorTypeList<A..., B...>{};
}

}  // namespace tarnwick
