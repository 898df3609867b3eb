#include "AuthoringTestSupport.h"

#include "core/FloatNodes.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The stored values of a parameter and of its components, in order.
void collectValues(Operator& parameter, std::vector<double>& values) {
    if (auto* scalar = dynamic_cast<FloatOperator*>(&parameter)) values.push_back(scalar->value);
    if (auto* scalar = dynamic_cast<IntOperator*>(&parameter)) values.push_back(scalar->value);
    for (Operator* component : parameter.parameters) collectValues(*component, values);
}

std::vector<double> parameterValues(Operator& op) {
    std::vector<double> values;
    for (Operator* parameter : op.parameters) collectValues(*parameter, values);
    if (auto* node = dynamic_cast<FloatOperator*>(&op)) values.push_back(node->value);
    return values;
}

// Raw fields have no default, so each gets a plain value.
std::string sourceWithRawFieldsOnly(const OperatorType& type) {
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
            break;
        }
    }
    return source + " }";
}

// Omitted parameters compile to records that leave the constructor's value
// in place, for every registered type.
TEST(Defaults, OmittedParametersKeepTheClassDefault) {
    for (const OperatorType& type : operatorTypes()) {
        SCOPED_TRACE(std::string(type.name));
        std::vector<uint8_t> stream = test::compileOrFail(sourceWithRawFieldsOnly(type));
        test::LoadedStream loaded(stream);
        ASSERT_TRUE(loaded.ok) << describe(loaded.error());
        std::unique_ptr<Operator> fresh = type.create();
        EXPECT_EQ(parameterValues(*loaded.reader.operatorAt(1)), parameterValues(*fresh));
    }
}

TEST(Defaults, GivenParametersReplaceOnlyThemselves) {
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

}  // namespace
}  // namespace tarnwick
