// Tests of SplineToFloat3: a vector parameter linked to its components
// follows the spline as the position or the spline changes.
#include "spline/SplineToFloat3.h"

#include "TestSplines.h"
#include "core/VectorParameters.h"
#include "spline/SplineGenerators.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::expectNear;

// Wires the parameter to the adapter's components as link resolution does.
void link(Vector3FloatOperator& parameter, SplineToFloat3& adapter) {
    for (int i = 0; i < 3; ++i) parameter.component(i).appendInput(adapter.components[i]);
}

TEST(SplineToFloat3, LinkedParameterFollowsTheSplineAlongThePosition) {
    SplineRamp ramp;
    ramp.startTime.setValue(0);
    ramp.startPoint.setValue({0, 0, 0});
    ramp.endTime.setValue(1);
    ramp.endPoint.setValue({2, 4, 6});
    SplineToFloat3 adapter;
    adapter.appendInput(&ramp);
    Vector3FloatOperator parameter;
    link(parameter, adapter);

    struct Step {
        const char* name;
        float position;
        Vec3 expected;
    };
    const Step steps[] = {
        {"halfway", 0.5f, {1, 2, 3}},
        {"a quarter", 0.25f, {0.5f, 1, 1.5f}},
        {"past the end", 3, {2, 4, 6}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        adapter.position.setValue(s.position);
        EXPECT_TRUE(parameter.isDirty());
        expectNear(parameter.getValue(), s.expected);
    }

    // A change of the spline itself reaches the parameter too.
    ramp.endPoint.setValue({4, 8, 12});
    EXPECT_TRUE(parameter.isDirty());
    expectNear(parameter.getValue(), {4, 8, 12});
}

TEST(SplineToFloat3, ComponentsAnswerZeroWithoutOneSplineInput) {
    FloatOperator notASpline{5.0f};
    SplineToFloat3 adapter;
    adapter.position.setValue(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(adapter.components[i]->getValue(), 0.0f) << "no input, component " << i;
    adapter.appendInput(&notASpline);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(adapter.components[i]->getValue(), 0.0f) << "not a spline, component " << i;
}

TEST(SplineToFloat3, ExecuteMarksTheAdapterAndItsComponentsClean) {
    SplineSpiral spiral;
    SplineToFloat3 adapter;
    adapter.appendInput(&spiral);
    adapter.execute();
    EXPECT_FALSE(adapter.isDirty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(adapter.components[i]->isDirty()) << "component " << i;
}

}  // namespace
}  // namespace tarnwick
