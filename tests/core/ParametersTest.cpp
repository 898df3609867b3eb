// Tests of the parameter operators: their stream records (constant, animated,
// linked, unknown tag), links to adapters and float nodes, and rounding.
#include "core/Animation.h"
#include "core/FloatAdapters.h"
#include "core/FloatNodes.h"
#include "core/FloatOperator.h"
#include "core/OperatorTable.h"
#include "core/VectorParameters.h"

#include "CoreTestSupport.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace tarnwick {
namespace {

using test::StreamBytes;
using Values = std::vector<double>;

// Every parameter kind seen through one interface, so that one table of
// cases covers them all. Each starts from a distinctive preset value, so a
// record that must leave the value alone is seen to do so.
class AnyParameter {
public:
    virtual ~AnyParameter() = default;
    virtual Operator& op() = 0;
    virtual Values values() = 0;
    // linkIndex stays -1 until a link record is loaded, which is why RecordCase defaults its
    // expected index to -1.
    virtual int32_t linkIndex() = 0;

    // Inputs of the parameter and of its components: where links and
    // animations are wired.
    int32_t wiredInputs() {
        // Counts the parameter's own inputs, then those of each component in op().parameters; a
        // scalar has no components, so only its own inputs count, while a linked or animated
        // vector shows one input per component.
        int32_t count = op().inputs.size();
        for (Operator* component : op().parameters) count += component->inputs.size();
        return count;
    }
};

// Each valuesOf overload widens the value to doubles in component order, so every kind compares
// against one Values list; colours come out as r, g, b, a.
Values valuesOf(FloatOperator& p) { return {p.getValue()}; }
Values valuesOf(IntOperator& p) { return {double(p.getValue())}; }
Values valuesOf(ColorOperator& p) {
    Color c = p.getValue();
    return {double(c.r), double(c.g), double(c.b), double(c.a)};
}
Values valuesOf(Vector2IntOperator& p) {
    Int2 v = p.getValue();
    return {double(v.x), double(v.y)};
}
Values valuesOf(Vector3IntOperator& p) {
    Int3 v = p.getValue();
    return {double(v.x), double(v.y), double(v.z)};
}
Values valuesOf(Vector2FloatOperator& p) {
    Vec2 v = p.getValue();
    return {v.x, v.y};
}
Values valuesOf(Vector3FloatOperator& p) {
    Vec3 v = p.getValue();
    return {v.x, v.y, v.z};
}
Values valuesOf(Vector4FloatOperator& p) {
    Vec4 v = p.getValue();
    return {v.x, v.y, v.z, v.w};
}

// Only the specializations below are defined, one per parameter kind, so makePreset with any other
// type fails to link.
template <typename P>
P* makePreset();
template <>
FloatOperator* makePreset() { return new FloatOperator(7.5f); }
template <>
IntOperator* makePreset() { return new IntOperator(7); }
template <>
ColorOperator* makePreset() { return new ColorOperator({1, 2, 3, 4}); }
template <>
Vector2IntOperator* makePreset() { return new Vector2IntOperator({7, 8}); }
template <>
Vector3IntOperator* makePreset() { return new Vector3IntOperator({7, 8, 9}); }
template <>
Vector2FloatOperator* makePreset() { return new Vector2FloatOperator({7.5f, 8.5f}); }
template <>
Vector3FloatOperator* makePreset() { return new Vector3FloatOperator({7.5f, 8.5f, 9.5f}); }
template <>
Vector4FloatOperator* makePreset() { return new Vector4FloatOperator({7.5f, 8.5f, 9.5f, 10.5f}); }

// These lists repeat the makePreset values as doubles; 7.5 and the other halves are exact in
// float, so comparing them exactly is sound.
const Values FLOAT_PRESET = {7.5};
const Values INT_PRESET = {7};
const Values COLOR_PRESET = {1, 2, 3, 4};
const Values INT2_PRESET = {7, 8};
const Values INT3_PRESET = {7, 8, 9};
const Values VEC2_PRESET = {7.5, 8.5};
const Values VEC3_PRESET = {7.5, 8.5, 9.5};
const Values VEC4_PRESET = {7.5, 8.5, 9.5, 10.5};

template <typename P>
class Parameter final : public AnyParameter {
public:
    Operator& op() override { return *p; }
    Values values() override { return valuesOf(*p); }
    int32_t linkIndex() override { return p->linkIndex; }

    std::unique_ptr<P> p{makePreset<P>()};
};

// make<P> has the Maker signature, so a case table can name a parameter kind as a plain function
// pointer.
template <typename P>
std::unique_ptr<AnyParameter> make() {
    return std::make_unique<Parameter<P>>();
}
using Maker = std::unique_ptr<AnyParameter> (*)();

// A byte that follows each record, to see that loading stops before it.
constexpr uint8_t SENTINEL = 0xEE;

// One loading case: the record bytes, how many of them load must consume, and the values and link
// index expected afterward.
struct RecordCase {
    const char* name;
    Maker make;
    StreamBytes record;
    size_t consumed;
    Values expected;
    int32_t linkIndex = -1;
};

// Builds a fresh preset parameter, loads the record followed by SENTINEL, checks that loading did
// not fail and stopped exactly at the record's end, then compares values and link index.
void checkRecord(const RecordCase& c) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AnyParameter> parameter = c.make();
    StreamBytes bytes = c.record;
    bytes.byte(SENTINEL);
    // This reader gets no project; the animated test builds its own reader that carries one.
    StreamReader stream(bytes.span());
    parameter->op().load(stream);
    EXPECT_FALSE(stream.failed());
    EXPECT_EQ(stream.offset(), c.consumed);
    EXPECT_EQ(parameter->values(), c.expected);
    EXPECT_EQ(parameter->linkIndex(), c.linkIndex);
}

// Tag byte 0 is followed by the type's payload: three fixed-point bytes for a float (1 + 3 = 4),
// an int32 for an int (5), a u32 for a colour (5), and per component an int32 or three fixed
// bytes, so int3 takes 1 + 3 * 4 = 13 and float3 1 + 3 * 3 = 10. The float cases read 0x040000 as
// 256 and 0xFFFFFF as minus one 1/1024 step.
TEST(ParameterRecord, ConstantTagReadsTheTypesPayload) {
    const RecordCase cases[] = {
        {"float 256", make<FloatOperator>, StreamBytes().raw({0x00, 0x00, 0x00, 0x04}), 4, {256}},
        {"float negative step", make<FloatOperator>, StreamBytes().raw({0x00, 0xFF, 0xFF, 0xFF}), 4,
         {-0.0009765625}},
        {"int", make<IntOperator>, StreamBytes().constInt(-300), 5, {-300}},
        // u32 0x80FF2010: red in the low byte, alpha in the high one.
        {"color byte order", make<ColorOperator>, StreamBytes().raw({0x00, 0x10, 0x20, 0xFF, 0x80}), 5,
         {16, 32, 255, 128}},
        {"int2", make<Vector2IntOperator>, StreamBytes().byte(0).int32(3).int32(-4), 9, {3, -4}},
        {"int3", make<Vector3IntOperator>, StreamBytes().byte(0).int32(3).int32(-4).int32(5), 13, {3, -4, 5}},
        {"float2", make<Vector2FloatOperator>, StreamBytes().byte(0).fixed(1.5).fixed(-2), 7, {1.5, -2}},
        {"float3", make<Vector3FloatOperator>, StreamBytes().byte(0).fixed(1.5).fixed(-2).fixed(0.25), 10,
         {1.5, -2, 0.25}},
        {"float4", make<Vector4FloatOperator>, StreamBytes().byte(0).fixed(1.5).fixed(-2).fixed(0.25).fixed(8191),
         13, {1.5, -2, 0.25, 8191}},
    };
    for (const RecordCase& c : cases) checkRecord(c);
}

// A link record is five bytes, the tag and an int32 table index; load only stores the index, so
// every kind keeps its preset until links are resolved.
TEST(ParameterRecord, LinkTagStoresTheIndexAndKeepsTheValue) {
    const RecordCase cases[] = {
        {"float", make<FloatOperator>, StreamBytes().link(248), 5, FLOAT_PRESET, 248},
        {"int", make<IntOperator>, StreamBytes().link(248), 5, INT_PRESET, 248},
        {"color", make<ColorOperator>, StreamBytes().link(3), 5, COLOR_PRESET, 3},
        {"int2", make<Vector2IntOperator>, StreamBytes().link(3), 5, INT2_PRESET, 3},
        {"int3", make<Vector3IntOperator>, StreamBytes().link(3), 5, INT3_PRESET, 3},
        {"float2", make<Vector2FloatOperator>, StreamBytes().link(3), 5, VEC2_PRESET, 3},
        {"float3", make<Vector3FloatOperator>, StreamBytes().link(3), 5, VEC3_PRESET, 3},
        {"float4", make<Vector4FloatOperator>, StreamBytes().link(9999), 5, VEC4_PRESET, 9999},
    };
    for (const RecordCase& c : cases) checkRecord(c);
}

// Tags 3 and 255 match no record kind: load reads the tag alone, does not fail, and writes neither
// the value nor the link index, which stays -1.
TEST(ParameterRecord, UnknownTagConsumesOneByteAndKeepsTheValue) {
    const RecordCase cases[] = {
        {"float", make<FloatOperator>, StreamBytes().byte(3), 1, FLOAT_PRESET},
        {"int", make<IntOperator>, StreamBytes().byte(3), 1, INT_PRESET},
        {"color", make<ColorOperator>, StreamBytes().byte(3), 1, COLOR_PRESET},
        {"int2", make<Vector2IntOperator>, StreamBytes().byte(3), 1, INT2_PRESET},
        {"int3", make<Vector3IntOperator>, StreamBytes().byte(3), 1, INT3_PRESET},
        {"float2", make<Vector2FloatOperator>, StreamBytes().byte(3), 1, VEC2_PRESET},
        {"float3", make<Vector3FloatOperator>, StreamBytes().byte(3), 1, VEC3_PRESET},
        {"float4 tag 255", make<Vector4FloatOperator>, StreamBytes().byte(255), 1, VEC4_PRESET},
    };
    for (const RecordCase& c : cases) checkRecord(c);
}

// One curve record per component: two keys (0, from) and (2, to), linear.
StreamBytes animated(std::initializer_list<std::pair<double, double>> ramps) {
    StreamBytes bytes;
    bytes.byte(1);
    for (auto [from, to] : ramps) bytes.curve(0, 0, 0, {{0, from}, {2, to}});
    return bytes;
}

// One curve of two keys takes 16 bytes plus 15 per key, 46 in all, so a float4 record is 1 + 4 *
// 46 = 185 bytes.
constexpr size_t TWO_KEY_CURVE_BYTES = 16 + 2 * 15;

// The animated values are read at t = 1, halfway along every ramp; integer
// components round the half with roundToInt.
TEST(ParameterRecord, AnimatedTagFollowsItsCurvesOnOneClock) {
    // Halfway values: 0 to 5 gives 2.5, which rounds to 3; 0 to -5 gives -2.5, and -2.5 + 0.5
    // truncates to -2. The colour's third ramp reaches 300, kept as 300 - 256 = 44, and 254 to 256
    // gives 255.
    const RecordCase cases[] = {
        {"float", make<FloatOperator>, animated({{0, 10}}), 1 + TWO_KEY_CURVE_BYTES, {5}},
        {"int rounds half up", make<IntOperator>, animated({{0, 5}}), 1 + TWO_KEY_CURVE_BYTES, {3}},
        {"int rounds negative half up", make<IntOperator>, animated({{0, -5}}), 1 + TWO_KEY_CURVE_BYTES, {-2}},
        {"color", make<ColorOperator>, animated({{0, 20}, {10, 30}, {0, 600}, {254, 256}}),
         1 + 4 * TWO_KEY_CURVE_BYTES, {10, 20, 300 - 256, 255}},
        {"int2", make<Vector2IntOperator>, animated({{0, 4}, {4, 0}}), 1 + 2 * TWO_KEY_CURVE_BYTES, {2, 2}},
        {"int3", make<Vector3IntOperator>, animated({{0, 4}, {4, 0}, {-8, 8}}), 1 + 3 * TWO_KEY_CURVE_BYTES,
         {2, 2, 0}},
        {"float2", make<Vector2FloatOperator>, animated({{0, 1}, {1, 0}}), 1 + 2 * TWO_KEY_CURVE_BYTES,
         {0.5, 0.5}},
        {"float3", make<Vector3FloatOperator>, animated({{0, 1}, {1, 0}, {-3, 3}}), 1 + 3 * TWO_KEY_CURVE_BYTES,
         {0.5, 0.5, 0}},
        {"float4", make<Vector4FloatOperator>, animated({{0, 1}, {1, 0}, {-3, 3}, {100, 200}}),
         1 + 4 * TWO_KEY_CURVE_BYTES, {0.5, 0.5, 0, 150}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        std::unique_ptr<AnyParameter> parameter = c.make();
        StreamBytes bytes = c.record;
        bytes.byte(SENTINEL);
        // Passing the project lets the animated record register its clock in
        // project.timeReceivers, which is checked below.
        StreamReader stream(bytes.span(), &project);
        parameter->op().load(stream);
        EXPECT_FALSE(stream.failed());
        EXPECT_EQ(stream.offset(), c.consumed);

        // One clock for the whole parameter, however many components.
        ASSERT_EQ(project.timeReceivers.size(), 1);
        FloatOperator* clock = project.timeReceivers[0];
        // A scalar has no components and counts as one; a vector counts one per entry in
        // parameters.
        int32_t components = parameter->op().parameters.empty() ? 1 : parameter->op().parameters.size();
        // Every component's animation hangs off the shared clock, so the clock has one dependant
        // per component.
        EXPECT_EQ(clock->dependants.size(), components);
        for (Operator* animation : clock->dependants) {
            EXPECT_EQ(animation->typeId(), AnimationOperator::TYPE_ID);
            ASSERT_EQ(animation->inputs.size(), 1);
            EXPECT_EQ(animation->inputs[0], clock);
        }
        // Each animation is wired into its component, or into the scalar itself, giving one input
        // per component.
        EXPECT_EQ(parameter->wiredInputs(), components);

        project.setTime(1.0f);
        EXPECT_EQ(parameter->values(), c.expected);
        // Destroying the parameter must take its clock out of the project's receivers, so a later
        // setTime has nothing of it left to push to.
        parameter.reset();
        EXPECT_EQ(project.timeReceivers.size(), 0) << "the clock left the receivers with its parameter";
    }
}

// Without a project in the reader the three ramps to 2, 4 and 6 still load; component i gets its
// own animation, whose only dependant is that component and whose second key holds 2 * (i + 1).
TEST(ParameterRecord, VectorAnimationsDriveTheirOwnComponents) {
    Vector3FloatOperator direction;
    StreamBytes bytes = animated({{0, 2}, {0, 4}, {0, 6}});
    StreamReader stream(bytes.span());
    direction.load(stream);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(direction.component(i).inputs.size(), 1);
        auto* animation = dynamic_cast<AnimationOperator*>(direction.component(i).inputs[0]);
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->dependants.size(), 1);
        EXPECT_EQ(animation->dependants[0], &direction.component(i));
        ASSERT_EQ(animation->keys.size(), 2);
        EXPECT_EQ(animation->keys[1].value, 2.0f * float(i + 1));
    }
}

// A parameter change reaches the owner through the vector, whether it comes
// from setValue or from a component.
class TintOwner final : public Operator {
public:
// The field list declares one Color parameter named tint; TARNWICK_OPERATOR turns it into the
// member used below, and the macro is undefined right after so the next operator can reuse the
// name.
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(tint, Color, "")
    TARNWICK_OPERATOR(0, TintOwner, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
};

TEST(VectorParameter, ComponentChangesReachTheOwner) {
    TintOwner owner;
    owner.tint.getValue();
    owner.markClean();
    owner.tint.component(2).setValue(9);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_EQ(owner.version(), 2);
    owner.markClean();
    owner.tint.setValue({1, 2, 3, 4});
    // Four components, four changes.
    EXPECT_EQ(owner.version(), 6);
}

// Each component keeps its low eight bits: 300 - 256 = 44, -1 becomes 255, and both 256 and -256
// become 0.
TEST(ColorParameter, KeepsTheLowEightBitsOfEachComponent) {
    ColorOperator color;
    color.component(0).setValue(300);
    color.component(1).setValue(-1);
    color.component(2).setValue(256);
    color.component(3).setValue(-256);
    EXPECT_EQ(color.getValue(), (Color{44, 255, 0, 0}));
}

// Writing 3.0 over 3.0 still bumps the parameter's version and marks both the parameter and its
// owner dirty.
TEST(ScalarParameter, SetValueWithTheSameValueStillInvalidates) {
    test::FloatOwner owner;
    owner.amount.setValue(3.0f);
    EXPECT_EQ(owner.amount.getValue(), 3.0f);
    owner.markClean();
    int32_t before = owner.amount.version();
    owner.amount.setValue(3.0f);
    EXPECT_EQ(owner.amount.version(), before + 1);
    EXPECT_TRUE(owner.amount.isDirty());
    EXPECT_TRUE(owner.isDirty());
}

// roundToInt adds 0.5 in double and truncates: -1.7 + 0.5 = -1.2 gives -1, 1.49 gives 1.99 and so
// 1, and 16777216.5 is exact in double and truncates back to 16777216. Values beyond int32 clamp
// to its limits and NaN gives 0.
TEST(RoundToInt, AddsAHalfInDoubleAndTruncatesTowardZero) {
    struct Case {
        const char* name;
        float x;
        int32_t expected;
    };
    const Case cases[] = {
        {"half rounds up", 2.5f, 3},
        {"negative truncates toward zero", -1.7f, -1},
        {"small negative gives zero", -0.6f, 0},
        {"negative half", -2.5f, -2},
        {"below a half", 1.49f, 1},
        // In float, 0.49999997 + 0.5 would round up to 1.
        {"largest float below a half", 0.49999997f, 0},
        {"large", 16777216.0f, 16777216},
        {"too large saturates", 1e10f, std::numeric_limits<int32_t>::max()},
        {"too small saturates", -1e10f, std::numeric_limits<int32_t>::min()},
        {"not a number gives zero", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundToInt(c.x), c.expected);
    }
}

// Record 02 F8 00 00 00 links to table index 248.
TEST(IntParameterLink, ReadsTheLinkedFloatNodeRounded) {
    FloatOperator source(0.0f);
    OperatorTable table;
    table.set(248, &source);
    IntOperator count;
    StreamBytes bytes = StreamBytes().raw({0x02, 0xF8, 0x00, 0x00, 0x00});
    StreamReader stream(bytes.span());
    count.load(stream);
    EXPECT_EQ(stream.offset(), 5u);
    EXPECT_EQ(count.linkIndex, 248);
    // resolveLinks looks the stored index up in the table and wires both directions: the source
    // becomes the int's input and the int joins the source's dependants.
    count.resolveLinks(table);
    EXPECT_FALSE(table.failed());
    ASSERT_EQ(count.inputs.size(), 1);
    EXPECT_EQ(count.inputs[0], &source);
    ASSERT_EQ(source.dependants.size(), 1);
    EXPECT_EQ(source.dependants[0], &count);

    struct Case {
        float source;
        int32_t expected;
    };
    // Each source value goes through roundToInt: 2.5 gives 3, -1.7 gives -1, 0.49999997 gives 0,
    // and 255.5 gives 256, with no wrap to eight bits as a colour component would do.
    for (Case c : {Case{2.5f, 3}, Case{-1.7f, -1}, Case{-0.6f, 0}, Case{0.49999997f, 0}, Case{255.5f, 256}}) {
        SCOPED_TRACE(c.source);
        source.setValue(c.source);
        EXPECT_EQ(count.getValue(), c.expected);
    }
}

// Index 5 of the table holds the target each case builds.
struct LinkCase {
    const char* name;
    Maker make;
    std::unique_ptr<Operator> (*target)();
};

// build<T> matches LinkCase::target's signature, so the tables name target kinds as function
// pointers.
template <typename T>
std::unique_ptr<Operator> build() {
    return std::make_unique<T>();
}

// Loads only the link record; resolving it against a table is left to the caller.
void loadLink(AnyParameter& parameter, int32_t index) {
    StreamBytes bytes = StreamBytes().link(index);
    StreamReader stream(bytes.span());
    parameter.op().load(stream);
}

// Each case pairs a parameter with a target of the wrong kind or the wrong component count;
// resolveLinks must then fail the table and wire nothing on either side.
TEST(ParameterLink, ToAnOperatorOfTheWrongKindFailsAndLeavesTheParameterUnlinked) {
    const LinkCase cases[] = {
        {"float to an adapter", make<FloatOperator>, build<Float2Adapter>},
        {"int to an int parameter", make<IntOperator>, build<IntOperator>},
        {"float to a colour", make<FloatOperator>, build<ColorOperator>},
        {"float2 to a float node", make<Vector2FloatOperator>, build<FloatOperator>},
        {"float2 to a three-component adapter", make<Vector2FloatOperator>, build<Float3Adapter>},
        {"int2 to a four-component adapter", make<Vector2IntOperator>, build<Float4Adapter>},
        {"float3 to a two-component adapter", make<Vector3FloatOperator>, build<Float2Adapter>},
        {"int3 to a four-component adapter", make<Vector3IntOperator>, build<Float4Adapter>},
        {"float4 to a three-component adapter", make<Vector4FloatOperator>, build<Float3Adapter>},
        {"color to a two-component adapter", make<ColorOperator>, build<Float2Adapter>},
        {"color to a vector", make<ColorOperator>, build<Vector4FloatOperator>},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Operator> target = c.target();
        OperatorTable table;
        table.set(5, target.get());
        std::unique_ptr<AnyParameter> parameter = c.make();
        Values preset = parameter->values();
        loadLink(*parameter, 5);
        // On failure no input reaches the parameter or its components and the target gains no
        // dependant, so the preset still answers.
        parameter->op().resolveLinks(table);
        EXPECT_TRUE(table.failed());
        EXPECT_EQ(parameter->wiredInputs(), 0);
        EXPECT_TRUE(target->dependants.empty());
        EXPECT_EQ(parameter->values(), preset);
    }
}

TEST(ParameterLink, ToAMissingEntryFailsAndLeavesTheParameterUnlinked) {
    struct Case {
        const char* name;
        int32_t index;
    };
    // Index 7 is unfilled in this empty table, 0 is rejected as well, and 10000 and -5 lie outside
    // it; each of four parameter kinds must fail the table the same way.
    const Case cases[] = {{"empty entry", 7}, {"index zero", 0}, {"past the table", 10000}, {"negative", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorTable table;
        for (Maker make : {Maker(make<FloatOperator>), Maker(make<IntOperator>), Maker(make<Vector3FloatOperator>),
                           Maker(make<ColorOperator>)}) {
            std::unique_ptr<AnyParameter> parameter = make();
            loadLink(*parameter, c.index);
            parameter->op().resolveLinks(table);
            EXPECT_TRUE(table.failed());
            EXPECT_EQ(parameter->wiredInputs(), 0);
        }
    }
}

// -1 is the unlinked value, so resolving it wires nothing and reports no failure, even against an
// empty table.
TEST(ParameterLink, MinusOneMeansUnlinked) {
    OperatorTable table;
    std::unique_ptr<AnyParameter> parameter = make<Vector2FloatOperator>();
    loadLink(*parameter, -1);
    parameter->op().resolveLinks(table);
    EXPECT_FALSE(table.failed());
    EXPECT_EQ(parameter->wiredInputs(), 0);
}

// Sources 1.25, 2.5, 300 and -1 feed the adapter (or the float node) at
// index 5; each component of the parameter reads its own source.
TEST(ParameterLink, ToTheMatchingTargetReadsItsComponents) {
    // sources is how many of the four source nodes are appended to the target, one per component.
    struct Case {
        const char* name;
        Maker make;
        std::unique_ptr<Operator> (*target)();
        int sources;
        Values expected;
    };
    const Case cases[] = {
        {"float to a float node", make<FloatOperator>, build<Sinus>, 1, {1.25}},
        {"int to a float node", make<IntOperator>, build<Sinus>, 1, {1}},
        {"float2", make<Vector2FloatOperator>, build<Float2Adapter>, 2, {1.25, 2.5}},
        {"int2", make<Vector2IntOperator>, build<Float2Adapter>, 2, {1, 3}},
        {"float3", make<Vector3FloatOperator>, build<Float3Adapter>, 3, {1.25, 2.5, 300}},
        {"int3", make<Vector3IntOperator>, build<Float3Adapter>, 3, {1, 3, 300}},
        {"float4", make<Vector4FloatOperator>, build<Float4Adapter>, 4, {1.25, 2.5, 300, -1}},
        {"color", make<ColorOperator>, build<Float4Adapter>, 4, {1, 3, 44, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Integer components round: 1.25 gives 1 and 2.5 gives 3; a colour also keeps the low
        // eight bits, so 300 gives 44, and -1 gives 0 because -1 + 0.5 truncates to 0.
        FloatOperator sources[4] = {FloatOperator(1.25f), FloatOperator(2.5f), FloatOperator(300.0f),
                                    FloatOperator(-1.0f)};
        std::unique_ptr<Operator> target = c.target();
        // A Sinus with its offset as the only term answers the offset.
        if (auto* sinus = dynamic_cast<Sinus*>(target.get())) {
            sinus->offset.setValue(1.25f);
        } else {
            for (int i = 0; i < c.sources; ++i) target->appendInput(&sources[i]);
        }
        OperatorTable table;
        table.set(5, target.get());
        std::unique_ptr<AnyParameter> parameter = c.make();
        loadLink(*parameter, 5);
        parameter->op().resolveLinks(table);
        EXPECT_FALSE(table.failed());
        // A linked parameter gains one input per component, or one for a scalar.
        EXPECT_EQ(size_t(parameter->wiredInputs()), c.expected.size());
        EXPECT_EQ(parameter->values(), c.expected);
    }
}

// The change flows from the adapter's input through the adapter to its
// component nodes, the linked components, the vector and its owner; the
// adapter's own dependants (the tree parent that reads it) are not told.
class SizeOwner final : public Operator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(size, Vector2Float, "")
    TARNWICK_OPERATOR(0, SizeOwner, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
};

TEST(ParameterLink, AdapterInputChangesReachTheLinkedParametersOwner) {
    FloatOperator width(4.0f), height(3.0f);
    Float2Adapter adapter;
    adapter.appendInput(&width);
    adapter.appendInput(&height);
    test::CountingOperator treeParent;
    treeParent.appendInput(&adapter);
    OperatorTable table;
    table.set(5, &adapter);
    SizeOwner owner;
    StreamBytes bytes = StreamBytes().link(5);
    StreamReader stream(bytes.span());
    owner.load(stream);
    owner.resolveLinks(table);
    ASSERT_FALSE(table.failed());
    EXPECT_EQ(valuesOf(owner.size), (Values{4, 3}));
    owner.markClean();
    treeParent.markClean();
    // The adapter's version is noted so the single change below can be shown to raise it by
    // exactly one.
    int32_t adapterVersion = adapter.version();

    height.setValue(5.0f);

    EXPECT_EQ(adapter.version(), adapterVersion + 1);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_FALSE(treeParent.isDirty());
    EXPECT_EQ(valuesOf(owner.size), (Values{4, 5}));
}

}  // namespace
}  // namespace tarnwick
