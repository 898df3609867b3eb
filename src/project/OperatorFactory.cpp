/*
 * Builds one compile-time table of every operator class from the families' type lists, sorted by
 * type id, and looks entries up by id with a binary search or by class name with a linear scan.
 * Each entry's create pointer comes from a captureless lambda that default-constructs its class.
 */
#include "project/OperatorFactory.h"

#include "bitmap/BitmapTypes.h"
#include "core/CoreTypes.h"
#include "mesh/MeshTypes.h"
#include "physics/PhysicsTypes.h"
#include "render/RenderTypes.h"
#include "scene/SceneTypes.h"
#include "spline/SplineTypes.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

template <typename... Types>
constexpr auto makeTypeTable(OperatorTypeList<Types...>) {
    std::array<OperatorType, sizeof...(Types)> table{OperatorType{
        Types::TYPE_ID, Types::CLASS_NAME, Types::PAYLOAD,
        []() -> std::unique_ptr<Operator> { return std::make_unique<Types>(); }, Types::FAMILY,
        Types::INPUTS_DECLARED, Types::INPUTS}...};
    // Sorting here lets findOperatorType(int32_t) use lower_bound and lets idsAreUnique compare
    // neighbours only.
    std::sort(table.begin(), table.end(), [](const OperatorType& a, const OperatorType& b) { return a.id < b.id; });
    return table;
}

constexpr auto TYPES = makeTypeTable(
    concat(concat(concat(CoreOperatorTypes{}, SplineOperatorTypes{}), concat(BitmapOperatorTypes{}, MeshOperatorTypes{})),
           concat(PhysicsOperatorTypes{}, concat(SceneOperatorTypes{}, RenderOperatorTypes{}))));

// In a sorted table equal ids are adjacent, so one pass over neighbouring pairs finds every
// duplicate, and the static_assert below stops the build on one.
constexpr bool idsAreUnique() {
    for (size_t i = 1; i < TYPES.size(); ++i) {
        if (TYPES[i - 1].id == TYPES[i].id) return false;
    }
    return true;
}
static_assert(idsAreUnique(), "two operator classes declare the same type id");

}  // namespace

std::span<const OperatorType> operatorTypes() { return TYPES; }

const OperatorType* findOperatorType(int32_t id) {
    auto found = std::lower_bound(TYPES.begin(), TYPES.end(), id,
                                  [](const OperatorType& type, int32_t wanted) { return type.id < wanted; });
    return found != TYPES.end() && found->id == id ? &*found : nullptr;
}

const OperatorType* findOperatorType(std::string_view className) {
    auto found = std::find_if(TYPES.begin(), TYPES.end(),
                              [&](const OperatorType& type) { return type.name == className; });
    // With two classes of one name, the entry with the lower id is found.
    return found != TYPES.end() ? &*found : nullptr;
}

std::unique_ptr<Operator> createOperator(int32_t typeId) {
    const OperatorType* type = findOperatorType(typeId);
    return type ? type->create() : nullptr;
}

}  // namespace tarnwick
