// The composite parameters: colour and integer or float vectors, each a
// group of scalar components that animate or link together.
#pragma once

#include "base/MathUtil.h"
#include "base/Vec.h"
#include "core/FloatOperator.h"
#include "core/StreamReader.h"

#include <array>
#include <type_traits>

namespace tarnwick {

struct Int2 {
    int32_t x, y;
};
struct Int3 {
    int32_t x, y, z;
};

// Loads a constant, one animation per component sharing one clock, or a link
// to an adapter with exactly as many components.
class BasicOperator : public Operator {
public:
    void load(StreamReader& stream) override;
    void resolveLinks(OperatorTable& table) override;
    virtual void readValue(StreamReader& stream) = 0;

    // -1 means unlinked, and resolveLinks skips it; only a tag-2 record sets it.
    int32_t linkIndex = -1;
};

// Holds N scalar components and lists them, in index order, as this operator's parameters, so
// loading, animation and linking address each component by its position.
template <typename Component, int N>
class VectorOperator : public BasicOperator {
public:
    Component& component(int i) { return components_[size_t(i)]; }

protected:
    using Scalar = decltype(Component::value);
    using Values = std::array<Scalar, N>;

    VectorOperator() {
        for (Component& c : components_) parameters.append(&c);
        // Runs after every component has been appended, so it sees the full parameter list.
        registerWithParameters();
    }

    // Defaults are stored without invalidating: nothing depends on a
    // parameter while its owner is still being constructed.
    void initialise(const Values& v) {
        for (int i = 0; i < N; ++i) components_[size_t(i)].value = v[size_t(i)];
    }
    Values values() {
        Values v;
        for (int i = 0; i < N; ++i) v[size_t(i)] = components_[size_t(i)].getValue();
        return v;
    }
    void setValues(const Values& v) {
        // Goes through each component's setValue, unlike initialise, so a changed value reaches
        // whatever depends on it.
        for (int i = 0; i < N; ++i) components_[size_t(i)].setValue(v[size_t(i)]);
    }
    void readValues(StreamReader& stream) {
        Values v;
        // Components are read in index order with no tag of their own: a fixed-point value for a
        // float scalar, an int32 for any other. A failed stream yields zeros.
        for (Scalar& x : v) {
            if constexpr (std::is_same_v<Scalar, float>) {
                x = stream.readFixed();
            } else {
                x = stream.readInt32();
            }
        }
        setValues(v);
    }

    std::array<Component, N> components_;
};

class ColorOperator final : public VectorOperator<IntOperator, 4> {
public:
    // No field list, so the payload schema is empty and parameterName answers empty for every
    // pointer. The id 2 is the value FieldType::Color uses, so a schema can be checked against
    // this parameter.
    TARNWICK_OPERATOR(2, ColorOperator)
    using Value = Color;

    // Components hold r, g, b and a in that order, the same order readValue and getValue use.
    explicit ColorOperator(Color c = DEFAULT_COLOR) { initialise({c.r, c.g, c.b, c.a}); }
    // Each component is reduced to its low 8 bits: 300 gives 44, -1 gives 255.
    Color getValue() {
        Values v = values();
        return {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])};
    }
    void setValue(Color c) { setValues({c.r, c.g, c.b, c.a}); }
    // u32 with red in bits 0-7 up to alpha in bits 24-31.
    void readValue(StreamReader& stream) override;
};

// Each int component takes a full little-endian int32 from the stream, x first; the id 12 matches
// FieldType::Vector2Int.
class Vector2IntOperator final : public VectorOperator<IntOperator, 2> {
public:
    TARNWICK_OPERATOR(12, Vector2IntOperator)
    using Value = Int2;

    explicit Vector2IntOperator(Int2 v = {0, 0}) { initialise({v.x, v.y}); }
    Int2 getValue() {
        Values v = values();
        return {v[0], v[1]};
    }
    void setValue(Int2 v) { setValues({v.x, v.y}); }
    void readValue(StreamReader& stream) override { readValues(stream); }
};

// The id 13 matches FieldType::Vector3Int; a link needs an adapter with exactly three components.
class Vector3IntOperator final : public VectorOperator<IntOperator, 3> {
public:
    TARNWICK_OPERATOR(13, Vector3IntOperator)
    using Value = Int3;

    explicit Vector3IntOperator(Int3 v = {0, 0, 0}) { initialise({v.x, v.y, v.z}); }
    Int3 getValue() {
        Values v = values();
        return {v[0], v[1], v[2]};
    }
    void setValue(Int3 v) { setValues({v.x, v.y, v.z}); }
    void readValue(StreamReader& stream) override { readValues(stream); }
};

// Float components are read as 3-byte fixed point, so a stored 1536 arrives as 1.5. The id 14
// matches FieldType::Vector2Float.
class Vector2FloatOperator final : public VectorOperator<FloatOperator, 2> {
public:
    TARNWICK_OPERATOR(14, Vector2FloatOperator)
    using Value = Vec2;

    explicit Vector2FloatOperator(Vec2 v = {0, 0}) { initialise({v.x, v.y}); }
    Vec2 getValue() {
        Values v = values();
        return {v[0], v[1]};
    }
    void setValue(Vec2 v) { setValues({v.x, v.y}); }
    void readValue(StreamReader& stream) override { readValues(stream); }
};

// The id 15 matches FieldType::Vector3Float; components are x, y and z, in stream order.
class Vector3FloatOperator final : public VectorOperator<FloatOperator, 3> {
public:
    TARNWICK_OPERATOR(15, Vector3FloatOperator)
    using Value = Vec3;

    explicit Vector3FloatOperator(Vec3 v = {0, 0, 0}) { initialise({v.x, v.y, v.z}); }
    Vec3 getValue() {
        Values v = values();
        return {v[0], v[1], v[2]};
    }
    void setValue(Vec3 v) { setValues({v.x, v.y, v.z}); }
    void readValue(StreamReader& stream) override { readValues(stream); }
};

// The w component is the fourth parameter, so a link needs a four-component adapter. The id 16
// matches FieldType::Vector4Float.
class Vector4FloatOperator final : public VectorOperator<FloatOperator, 4> {
public:
    TARNWICK_OPERATOR(16, Vector4FloatOperator)
    using Value = Vec4;

    explicit Vector4FloatOperator(Vec4 v = {0, 0, 0, 0}) { initialise({v.x, v.y, v.z, v.w}); }
    Vec4 getValue() {
        Values v = values();
        return {v[0], v[1], v[2], v[3]};
    }
    void setValue(Vec4 v) { setValues({v.x, v.y, v.z, v.w}); }
    void readValue(StreamReader& stream) override { readValues(stream); }
};

}  // namespace tarnwick
