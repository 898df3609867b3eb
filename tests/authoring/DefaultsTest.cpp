/*
 * Checks how parameters that an author leaves out, or writes as keep, come out of the compiler.
 * Some tests load the compiled stream through test::LoadedStream and compare the operator at table
 * index 1 with one built by its type's constructor. Other tests compare the stream with the stream
 * of a source that writes the values out, and check that a dump compiles back to the same bytes.
 * parameterValues flattens an operator's stored float and int values into one vector, so two
 * operators compare with a single EXPECT_EQ.
 */
#include "AuthoringTestSupport.h"

#include "authoring/TextDefaults.h"
#include "core/FloatNodes.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The stored values of a parameter and of its components, in order.
void collectValues(Operator& parameter, std::vector<double>& values) {
    // FloatOperator and IntOperator are tested separately. A parameter that is neither adds
    // nothing itself, but its components are still walked, so a vector such as (1, 1, 1)
    // contributes its three components in order.
    if (auto* scalar = dynamic_cast<FloatOperator*>(&parameter)) values.push_back(scalar->value);
    if (auto* scalar = dynamic_cast<IntOperator*>(&parameter)) values.push_back(scalar->value);
    // Recursion is depth first, so nested components keep the order in which they are stored.
    for (Operator* component : parameter.parameters) collectValues(*component, values);
}

// Collects every parameter's values first, then the operator's own value when the operator is
// itself a FloatOperator. A FloatOperator node with no parameters therefore yields just its value.
std::vector<double> parameterValues(Operator& op) {
    std::vector<double> values;
    for (Operator* parameter : op.parameters) collectValues(*parameter, values);
    if (auto* node = dynamic_cast<FloatOperator*>(&op)) values.push_back(node->value);
    return values;
}

// Raw fields have no default, so each gets a plain value.
std::string sourceWithRawFieldsOnly(const OperatorType& type) {
    // A type with one RawInt32 field named width and nothing else would give "T { width = 16 }".
    // Fields that are neither raw nor text-defaulted are left out.
    std::string source = std::string(type.name) + " {";
    for (const PayloadField& field : type.payload) {
        std::string name(field.name);
        switch (field.type) {
        case FieldType::RawInt32:
            source += " " + name + " = 16";
            break;
        case FieldType::RawString:
            source += " " + name + " = \"Sans\"";
            break;
        case FieldType::RawPng:
            source += " " + name + " = png(\"images/rgba.png\")";
            break;
        case FieldType::RawMesh:
            source += " " + name + " = mesh {}";
            break;
        default:
            // The field's index is its distance from the start of type.payload. A field that
            // textDefault reports as having a text default is written keep, so that it takes the
            // constructor's value. Leaving it out would give the text default instead.
            if (textDefault(ShowModel{}, false, type, size_t(&field - type.payload.data()))) {
                source += " " + name + " = keep";
            }
            break;
        }
    }
    return source + " }";
}

// Omitted parameters without a text default, and those written keep,
// compile to records that leave the constructor's value in place, for every
// registered type.
TEST(Defaults, OmittedOrKeptParametersKeepTheClassDefault) {
    // Runs over every registered type. SCOPED_TRACE names the type in any failure.
    for (const OperatorType& type : operatorTypes()) {
        SCOPED_TRACE(std::string(type.name));
        std::vector<uint8_t> stream = test::compileOrFail(sourceWithRawFieldsOnly(type));
        test::LoadedStream loaded(stream);
        ASSERT_TRUE(loaded.ok) << describe(loaded.error());
        std::unique_ptr<Operator> fresh = type.create();
        // operatorAt(1) is the first operator in the table, the one the source declares.
        // type.create() gives the class default to compare it with.
        EXPECT_EQ(parameterValues(*loaded.reader.operatorAt(1)), parameterValues(*fresh));
    }
}

TEST(Defaults, GivenParametersReplaceOnlyThemselves) {
    // Only frequency is written. amplitude and offset must keep the values a default-built Sinus
    // has.
    std::vector<uint8_t> stream = test::compileOrFail("Sinus { frequency = 2.5 }");
    test::LoadedStream loaded(stream);
    ASSERT_TRUE(loaded.ok);
    auto* sinus = dynamic_cast<Sinus*>(loaded.reader.operatorAt(1));
    ASSERT_NE(sinus, nullptr);
    Sinus fresh;
    EXPECT_EQ(sinus->amplitude.value, fresh.amplitude.value);
    EXPECT_EQ(sinus->frequency.value, 2.5f);
    EXPECT_EQ(sinus->offset.value, fresh.offset.value);
}

// What an author leaves out draws: each omitted parameter compiles as the
// written value, the dump leaves that value out again, and keep still
// stands for the class default.
TEST(Defaults, OmittedParametersTakeValuesThatDraw) {
    // omitted is the terse source. written spells out the values an omission must compile to, byte
    // for byte.
    struct Case {
        const char* name;
        const char* omitted;
        const char* written;
    };
    // The camera cases differ by context. With settings, aspect becomes a link to the operator
    // named in settings. Inside the loader, which has no settings, it becomes the literal number
    // again.
    const Case cases[] = {
        {"cube", "Cube {}", "Cube { segments = (2, 2, 2) size = (1, 1, 1) }"},
        {"plane", "Plane {}", "Plane { segments = (2, 2) size = (1, 1) }"},
        {"sphere", "Sphere {}", "Sphere { segments = (32, 16) radius = (1, 1, 1) }"},
        {"cylinder", "Cylinder {}", "Cylinder { segments = (32, 2) height = 1 radius = 1 }"},
        {"line", "Line {}", "Line { count = 1 length = 1 }"},
        {"scene transform", "SceneTransform {}", "SceneTransform { scale = (1, 1, 1) }"},
        {"mesh transform", "MeshTransform {}", "MeshTransform { scale = (1, 1, 1) }"},
        {"scene multiply", "SceneMultiply {}", "SceneMultiply { count = 1 scaleStep = (1, 1, 1) }"},
        {"emitter transform", "EmitTransform {}", "EmitTransform { scale = (1, 1, 1) }"},
        {"light", "PointLight {}",
         "PointLight { diffuse = #ffffffff intensity = (1, 1, 1) attenuation = (1, 0, 0) enabled = 1 }"},
        {"camera without settings", "Camera {}",
         "Camera { fov = 45 zoom = (1, 1) aspect = 1.3330078125 nearPlane = 0.0996 farPlane = 100 }"},
        {"camera with the settings' aspect", "FloatOperator ratio {}\nCamera {}\nsettings { @1 ratio }",
         "FloatOperator ratio {}\nCamera { fov = 45 zoom = (1, 1) aspect = link ratio nearPlane = 0.0996 "
         "farPlane = 100 }\nsettings { @1 ratio }"},
        {"camera in the loader, which has no settings", "loader { Camera {} }\nFloatOperator r {}\nsettings { r r }",
         "loader { Camera { fov = 45 zoom = (1, 1) aspect = 1.3330078125 nearPlane = 0.0996 farPlane = 100 } }\n"
         "FloatOperator r {}\nsettings { r r }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = test::compileOrFail(c.omitted);
        // Identical streams show that omission and the written values are indistinguishable once
        // compiled.
        EXPECT_EQ(stream, test::compileOrFail(c.written));
        std::string dumped = test::dumpOrFail(stream);
        // No " = " in the dump means every value equals the text default and the dumper left it
        // out again.
        EXPECT_EQ(dumped.find(" = "), std::string::npos) << dumped;
        EXPECT_EQ(test::compileOrFail(dumped), stream);
    }
    // Written keep is the class default, and stays written in the dump.
    std::vector<uint8_t> kept = test::compileOrFail("Cube { segments = keep }");
    // keep must compile differently from omission, because an omitted segments takes (2, 2, 2),
    // not the class default.
    EXPECT_NE(kept, test::compileOrFail("Cube {}"));
    EXPECT_NE(test::dumpOrFail(kept).find("segments = keep"), std::string::npos);
    EXPECT_EQ(test::compileOrFail(test::dumpOrFail(kept)), kept);
}

}  // namespace
}  // namespace tarnwick
