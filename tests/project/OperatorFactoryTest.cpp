/*
 * Checks the operator factory against a type table kept here. Each entry pairs a stream id with a
 * class name and a family, and belongsTo tells a created operator's family by dynamic_cast to the
 * family base classes. The checks run both ways: each registered type must be in the table, and
 * each table id must create an operator of that id and family. Further tests check that other ids
 * create nothing, that some bitmap operators start at a set size, and that each type's PAYLOAD
 * schema lists the parameters an instance holds, in order.
 */
#include "project/OperatorFactory.h"

#include "bitmap/BitmapTypes.h"
#include "core/CoreTypes.h"
#include "mesh/MeshTypes.h"
#include "physics/PhysicsTypes.h"
#include "render/RenderTypes.h"
#include "scene/SceneTypes.h"
#include "spline/SplineTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

// One value per base class group checked in belongsTo. FloatNode alone accepts two bases.
enum class Family { FloatNode, Math, Bitmap, Mesh, Physics, Emit, Render, Scene, Spline };

struct TypeEntry {
    int32_t id;
    std::string_view className;
    Family family;
};

// The operator type table: every id the stream may create, with its class.
// Ids outside it create nothing.
constexpr TypeEntry OPERATOR_TYPE_TABLE[] = {
    {4, "FloatOperator", Family::FloatNode},
    {5, "Float2Adapter", Family::FloatNode},
    {6, "Float3Adapter", Family::FloatNode},
    {7, "Float4Adapter", Family::FloatNode},
    {9, "LocalTime", Family::FloatNode},
    {10, "SplineToFloat3", Family::FloatNode},
    {11, "SwitchFloat", Family::FloatNode},
    {17, "AdjustLevel2D", Family::Bitmap},
    {18, "Blur", Family::Bitmap},
    {19, "Canvas", Family::Bitmap},
    {20, "CanvasSize", Family::Bitmap},
    {21, "DetectEdges", Family::Bitmap},
    {22, "Displace", Family::Bitmap},
    {24, "ExternalBitmap", Family::Bitmap},
    {26, "Gradient", Family::Bitmap},
    {29, "ImageSize", Family::Bitmap},
    {32, "Merge", Family::Bitmap},
    {33, "PerlinNoise", Family::Bitmap},
    {35, "PolarCoords", Family::Bitmap},
    {36, "Radial", Family::Bitmap},
    {37, "Rect", Family::Bitmap},
    {41, "Text", Family::Bitmap},
    {42, "Transform2D", Family::Bitmap},
    {47, "Multiply", Family::Math},
    {48, "Noise", Family::Math},
    {50, "Sinus", Family::Math},
    {55, "Cube", Family::Mesh},
    {56, "Cylinder", Family::Mesh},
    {57, "Line", Family::Mesh},
    {58, "MeshAdd", Family::Mesh},
    {60, "MeshMultiply", Family::Mesh},
    {61, "MeshSmoothNormals", Family::Mesh},
    {62, "MeshTransform", Family::Mesh},
    {63, "MeshWave", Family::Mesh},
    {64, "MeshWireDeform", Family::Mesh},
    {65, "Sphere", Family::Mesh},
    {66, "Plane", Family::Mesh},
    {67, "Point", Family::Mesh},
    {68, "BoidSwarm", Family::Physics},
    {69, "ConstantForce", Family::Physics},
    {70, "DragField", Family::Physics},
    {71, "EmitTransform", Family::Emit},
    {75, "PhysicsAdd", Family::Physics},
    {77, "PhysicsTransform", Family::Physics},
    {78, "PhysicsTube", Family::Physics},
    {80, "PointEmitter", Family::Emit},
    {82, "Swirl", Family::Physics},
    {84, "BitmapToRender", Family::Render},
    {85, "ChannelMixer", Family::Render},
    {89, "fxContrast", Family::Render},
    {91, "DepthOfField", Family::Render},
    {96, "fxPS2Blur", Family::Render},
    {103, "Layer2D", Family::Render},
    {105, "RenderTarget", Family::Render},
    {106, "fxResize", Family::Render},
    {107, "SceneToRender", Family::Render},
    {110, "Camera", Family::Scene},
    {112, "DrawStyle", Family::Scene},
    {113, "SceneDustParticles", Family::Scene},
    {114, "ExternalScene", Family::Scene},
    {115, "Fog", Family::Scene},
    {116, "Instancer", Family::Scene},
    {117, "Material", Family::Scene},
    {118, "MeshToScene", Family::Scene},
    {119, "PointLight", Family::Scene},
    {120, "SceneAdd", Family::Scene},
    {121, "SceneApplyPhysics", Family::Scene},
    {122, "SceneCache", Family::Scene},
    {123, "SceneExtract", Family::Scene},
    {124, "SceneMultiply", Family::Scene},
    {125, "SceneTransform", Family::Scene},
    {126, "SceneTransformUV", Family::Scene},
    {127, "SceneWireDeform", Family::Scene},
    {128, "SetTexture", Family::Scene},
    {129, "TextureMap", Family::Scene},
    {130, "WaveDeformer", Family::Scene},
    {131, "ZBuffer", Family::Scene},
    {133, "SplineAdd", Family::Spline},
    {134, "SplineBlend", Family::Spline},
    {135, "SplineCache", Family::Spline},
    {136, "SplineMultiply", Family::Spline},
    {137, "SplineNoise", Family::Spline},
    {138, "SplineSmooth", Family::Spline},
    {139, "SplineSpiral", Family::Spline},
    {141, "SplineTransform", Family::Spline},
    {144, "SplineRamp", Family::Spline},
};

// A linear search. nullptr for ids not in the table serves both as a failure to assert on and as a
// filter in the range scan.
const TypeEntry* tableEntry(int32_t id) {
    auto found = std::find_if(std::begin(OPERATOR_TYPE_TABLE), std::end(OPERATOR_TYPE_TABLE),
                              [&](const TypeEntry& entry) { return entry.id == id; });
    return found != std::end(OPERATOR_TYPE_TABLE) ? found : nullptr;
}

bool belongsTo(Operator& op, Family family) {
    switch (family) {
    case Family::FloatNode:
        return dynamic_cast<FloatOperator*>(&op) || dynamic_cast<AdapterOperator*>(&op);
    case Family::Math:
        return dynamic_cast<MathOperator*>(&op);
    case Family::Bitmap:
        return dynamic_cast<BitmapOperator*>(&op);
    case Family::Mesh:
        return dynamic_cast<MeshOperator*>(&op);
    case Family::Render:
        return dynamic_cast<RenderOperator*>(&op);
    case Family::Scene:
        return dynamic_cast<SceneOperator*>(&op);
    case Family::Spline:
        return dynamic_cast<SplineOperator*>(&op);
    case Family::Physics:
        return dynamic_cast<PhysicsOperator*>(&op);
    case Family::Emit:
        return dynamic_cast<EmitOperator*>(&op);
    }
    // Reached only for a value outside the enumerators.
    return false;
}

TEST(OperatorFactory, RegisteredTypesAgreeWithTheTypeTable) {
    // Without this check, an empty registry would pass the loop below with nothing checked.
    ASSERT_FALSE(operatorTypes().empty());
    for (const OperatorType& type : operatorTypes()) {
        SCOPED_TRACE(std::string(type.name) + " " + std::to_string(type.id));
        const TypeEntry* entry = tableEntry(type.id);
        ASSERT_NE(entry, nullptr) << "registered id missing from the type table";
        EXPECT_EQ(type.name, entry->className);
        auto op = createOperator(type.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->typeId(), type.id);
        EXPECT_TRUE(belongsTo(*op, entry->family));
        // The address must match, not only the name. A second registered type with the same name
        // would find the first one and fail here.
        EXPECT_EQ(findOperatorType(type.name), &type);
    }
}

TEST(OperatorFactory, EveryIdOfTheTableCreatesAnOperatorOfItsType) {
    size_t created = 0;
    for (const TypeEntry& entry : OPERATOR_TYPE_TABLE) {
        SCOPED_TRACE(std::string(entry.className) + " " + std::to_string(entry.id));
        auto op = createOperator(entry.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->typeId(), entry.id);
        EXPECT_TRUE(belongsTo(*op, entry.family));
        ++created;
    }
    EXPECT_EQ(created, std::size(OPERATOR_TYPE_TABLE));
    // Together with the first test, which maps each registered id into the table, this ties the
    // registry's count to the table's.
    EXPECT_EQ(operatorTypes().size(), created) << "every registered type is one of the table's";
}

TEST(OperatorFactory, IdsOutsideTheTableCreateNothing) {
    // The range -2 to 150 runs past both ends of the table's ids, 4 to 144, and covers zero and
    // every gap in between.
    for (int32_t id = -2; id <= 150; ++id) {
        if (tableEntry(id)) continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(createOperator(id), nullptr);
    }
    EXPECT_EQ(findOperatorType("NoSuchOperator"), nullptr);
}

TEST(OperatorFactory, BitmapOperatorsGetTheirConstructionSize) {
    struct Case {
        int32_t id;
        BitmapSize size;
    };
    // Canvas (19) starts at 512 by 512. AdjustLevel2D (17), Blur (18) and PerlinNoise (33) start
    // at 256 by 256.
    for (Case c : {Case{19, {512, 512}}, Case{17, {256, 256}}, Case{18, {256, 256}}, Case{33, {256, 256}}}) {
        SCOPED_TRACE(c.id);
        auto op = createOperator(c.id);
        auto* bitmapOperator = dynamic_cast<BitmapOperator*>(op.get());
        ASSERT_NE(bitmapOperator, nullptr);
        EXPECT_EQ(bitmapOperator->bitmap().size(), c.size);
    }
}

// Parameters as (name, kind) pairs.
using NamedKinds = std::vector<std::pair<std::string_view, int32_t>>;

// The schema names the parameters for the text format; it must list exactly
// the parameters a created instance holds, in load order, under their names.
template <typename T>
void expectSchemaMatchesTheParameters() {
    SCOPED_TRACE(std::string(T::CLASS_NAME));
    NamedKinds declared;
    std::set<std::string_view> names;
    for (const PayloadField& field : T::PAYLOAD) {
        // Duplicates are flagged among all payload fields, parameter or not.
        EXPECT_TRUE(names.insert(field.name).second) << "duplicate field " << field.name;
        // Only parameter fields are kept. The field's type, as an int32, must equal the type id of
        // the parameter operator at that position.
        if (isParameter(field.type)) declared.emplace_back(field.name, int32_t(field.type));
    }
    auto created = createOperator(T::TYPE_ID);
    auto* op = dynamic_cast<T*>(created.get());
    ASSERT_NE(op, nullptr);
    NamedKinds held;
    // The list is built in the instance's own parameter order, so a schema in another order fails
    // the comparison even with the same names.
    for (Operator* parameter : op->parameters) held.emplace_back(op->parameterName(parameter), parameter->typeId());
    EXPECT_EQ(held, declared);
}

template <typename... Types>
size_t expectSchemasMatchTheParameters(OperatorTypeList<Types...>) {
    (expectSchemaMatchesTheParameters<Types>(), ...);
    return sizeof...(Types);
}

TEST(OperatorFactory, EverySchemaMatchesTheParametersOfAnInstance) {
    // The nested concat calls merge the family lists into one list. Checking the count against the
    // registry size catches a family list left out here.
    size_t checked = expectSchemasMatchTheParameters(
        concat(concat(concat(CoreOperatorTypes{}, SplineOperatorTypes{}),
                      concat(BitmapOperatorTypes{}, MeshOperatorTypes{})),
               concat(PhysicsOperatorTypes{}, concat(SceneOperatorTypes{}, RenderOperatorTypes{}))));
    EXPECT_EQ(checked, operatorTypes().size()) << "a family type list is missing here";
}

}  // namespace
}  // namespace tarnwick
