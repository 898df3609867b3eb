#include "project/OperatorFactory.h"

#include "bitmap/BitmapOperator.h"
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

// The ids of every family built so far; ids of the physics family and of the
// remaining scene and render classes join this list as they arrive.
TEST(OperatorFactory, BuiltFamiliesCoverTheirIds) {
    const std::set<int32_t> built = {4,   5,   6,   7,   9,   10,  11,  17,  18,  19,  20,  21,  22,  24,  26,  29,
                                     32,  33,  35,  36,  37,  41,  42,  47,  48,  50,  55,  56,  57,  58,  60,  61,
                                     62,  63,  64,  65,  66,  67,  84,  103, 105, 107, 120, 123, 124, 125, 133, 134,
                                     135, 136, 137, 138, 139, 141, 144};
    for (int32_t id : built) {
        SCOPED_TRACE(id);
        EXPECT_NE(createOperator(id), nullptr);
    }
    EXPECT_EQ(operatorTypes().size(), built.size());
}

TEST(OperatorFactory, BitmapOperatorsGetTheirConstructionSize) {
    struct Case {
        int32_t id;
        BitmapSize size;
    };
    for (Case c : {Case{19, {512, 512}}, Case{17, {256, 256}}, Case{18, {256, 256}}, Case{33, {256, 256}}}) {
        SCOPED_TRACE(c.id);
        auto op = createOperator(c.id);
        auto* bitmapOperator = dynamic_cast<BitmapOperator*>(op.get());
        ASSERT_NE(bitmapOperator, nullptr);
        EXPECT_EQ(bitmapOperator->bitmap().size(), c.size);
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
