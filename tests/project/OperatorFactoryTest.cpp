#include "project/OperatorFactory.h"

#include "core/FloatNodes.h"

#include <gtest/gtest.h>

#include <set>

namespace tarnwick {
namespace {

TEST(OperatorFactory, CreatesKnownIdsOnly) {
    struct Case {
        int32_t id;
        bool creatable;
    };
    const Case cases[] = {{4, true}, {11, true}, {9, true}, {3, false}, {8, false}, {145, false}, {-1, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto op = createOperator(c.id);
        ASSERT_EQ(op != nullptr, c.creatable);
        if (op) {
            EXPECT_EQ(op->typeId(), c.id);
        }
    }
}

TEST(OperatorFactory, LooksUpByName) {
    const OperatorType* type = findOperatorType("LocalTime");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->id, LocalTime::TYPE_ID);
    EXPECT_EQ(findOperatorType("NoSuchOperator"), nullptr);
}

// The payload schema names the parameters for the text format; it must list
// exactly the parameters the constructor creates, in load order.
TEST(OperatorFactory, EverySchemaMatchesTheConstructedParameters) {
    ASSERT_FALSE(operatorTypes().empty());
    for (const OperatorType& type : operatorTypes()) {
        SCOPED_TRACE(std::string(type.name));
        auto op = type.create();
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->typeId(), type.id);
        std::vector<int32_t> declared;
        std::set<std::string_view> names;
        for (const PayloadField& field : type.payload) {
            EXPECT_TRUE(names.insert(field.name).second) << "duplicate field " << field.name;
            if (isParameter(field.type)) declared.push_back(int32_t(field.type));
        }
        std::vector<int32_t> constructed;
        for (Operator* parameter : op->parameters) constructed.push_back(parameter->typeId());
        EXPECT_EQ(declared, constructed);
    }
}

TEST(OperatorFactory, NamesAreUnique) {
    auto types = operatorTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        for (size_t j = i + 1; j < types.size(); ++j) EXPECT_NE(types[i].name, types[j].name);
    }
}

}  // namespace
}  // namespace tarnwick
