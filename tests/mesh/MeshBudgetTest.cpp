// Tests of the budget the meshes of a project share: generators and modifiers
// reserve their vertices before building them, a mesh that does not fit is
// left empty (said once after loading), and what a mesh held is given back
// when it changes or goes.
#include "mesh/MeshGenerators.h"
#include "mesh/MeshModifiers.h"
#include "mesh/MeshWireDeform.h"

#include "base/StderrCapture.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

constexpr int64_t VERTEX = int64_t(sizeof(Vertex));

// A 5 x 3 sphere is 8 quads, 32 vertices.
void makeSmallSphere(Sphere& sphere, MemoryBudget& budget) {
    // The budget is attached before any execute, so the first build of the sphere already reserves
    // from it. Five by three vertices make 4 by 2 cells, that is 8 quads of 4 vertices each.
    sphere.useBudget(&budget);
    sphere.segments.setValue({5, 3});
    sphere.radius.setValue({1, 1, 1});
}

TEST(MeshBudget, MeshesReserveWhatTheyBuildAndGiveItBack) {
    // One mebibyte is far above the 32 vertices a small sphere needs, so no build in this test is
    // refused.
    MemoryBudget budget(1 << 20);
    {
        Sphere sphere;
        makeSmallSphere(sphere, budget);
        sphere.execute();
        EXPECT_EQ(budget.held(), 32 * VERTEX);
        // A different size replaces the reservation.
        sphere.segments.setValue({3, 3});
        // Three by three gives 2 by 2 cells, so 4 quads and 16 vertices. The held amount falls
        // from 32 to 16 vertices, so the old reservation is released and not added to.
        sphere.execute();
        EXPECT_EQ(sphere.mesh.quads.size(), 4u);
        EXPECT_EQ(budget.held(), 16 * VERTEX);
    }
    // Destroying the sphere at the end of the block gives all 16 vertices back.
    EXPECT_EQ(budget.held(), 0);
}

TEST(MeshBudget, AMeshThatDoesNotFitIsLeftEmptyAndNamed) {
    struct Case {
        const char* name;
        int64_t limit;
        bool sumFits;
    };
    // Two spheres of 32 vertices and their sum of 64.
    const Case cases[] = {
        {"room for all three", 128 * VERTEX, true},
        {"room for the spheres only", 127 * VERTEX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each sphere reserves 32 vertices, and the sum would add 64 more, for 128 in all. At a
        // limit of 127 vertices both spheres still fit, but the sum does not.
        MemoryBudget budget(c.limit);
        Sphere first, second;
        makeSmallSphere(first, budget);
        makeSmallSphere(second, budget);
        MeshAdd sum;
        sum.useBudget(&budget);
        sum.appendInput(&first);
        sum.appendInput(&second);
        sum.execute();
        // A refused sum is left with no quads, while its inputs keep the 8 quads they built.
        EXPECT_EQ(sum.mesh.quads.size(), c.sumFits ? 16u : 0u);
        EXPECT_EQ(first.mesh.quads.size(), 8u);
        EXPECT_EQ(budget.firstRefused(), c.sumFits ? nullptr : &sum);
        // A refused mesh holds nothing, so only the two spheres' 64 vertices stay reserved.
        EXPECT_EQ(budget.held(), (c.sumFits ? 128 : 64) * VERTEX);
    }
}

TEST(MeshBudget, MultipliedCopiesCountEachCopy) {
    // The limit is the sphere's 32 vertices plus three copies of 32, which is 128 vertices.
    MemoryBudget budget(32 * VERTEX + 3 * 32 * VERTEX);
    Sphere sphere;
    makeSmallSphere(sphere, budget);
    MeshMultiply copies;
    copies.useBudget(&budget);
    copies.appendInput(&sphere);
    copies.count.setValue(3);
    copies.execute();
    EXPECT_EQ(copies.mesh.quads.size(), 24u);
    // Four copies need 128 vertices, and with the sphere that makes 160, which is over the limit.
    // The held amount returns to the sphere's 32, so the three-copy reservation is given back and
    // not kept alongside.
    copies.count.setValue(4);
    copies.execute();
    EXPECT_TRUE(copies.mesh.quads.empty());
    EXPECT_EQ(budget.held(), 32 * VERTEX);
}

TEST(MeshBudget, ABentCopyCountsLikeItsSource) {
    for (bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "room for both" : "room for the sphere only");
        // The bent copy needs as many vertices as the sphere, so both together need exactly 64
        // vertices. One byte less refuses the copy.
        MemoryBudget budget(64 * VERTEX - (fits ? 0 : 1));
        Sphere sphere;
        makeSmallSphere(sphere, budget);
        // A straight path along x, with u as the x coordinate.
        test::FunctionSpline path([](float u) { return Vec3{u, 0, 0}; });
        MeshWireDeform bent;
        bent.useBudget(&budget);
        bent.appendInput(&sphere);
        bent.appendInput(&path);
        bent.execute();
        EXPECT_EQ(bent.mesh.quads.size(), fits ? 8u : 0u);
        EXPECT_EQ(budget.firstRefused(), fits ? nullptr : &bent);
        EXPECT_EQ(budget.held(), (fits ? 64 : 32) * VERTEX);
    }
}

TEST(MeshBudget, ARefusalAfterLoadingIsSaidOnce) {
    // The first sphere's 32 vertices fit under 40. The second would bring the total to 64 and the
    // third would too, so both are refused.
    MemoryBudget budget(40 * VERTEX);
    // Turns on messages about refusals on standard error.
    budget.tellRefusals = true;
    Sphere first, second, third;
    for (Sphere* sphere : {&first, &second, &third}) makeSmallSphere(*sphere, budget);
    StderrCapture standardError;
    for (Sphere* sphere : {&first, &second, &third}) sphere->execute();
    std::string told = standardError.finish();
    EXPECT_EQ(first.mesh.quads.size(), 8u);
    EXPECT_TRUE(second.mesh.quads.empty());
    EXPECT_TRUE(third.mesh.quads.empty());
    EXPECT_NE(told.find("meshes would hold more than"), std::string::npos) << told;
    // The first and last match of the prefix coincide, so the message is written once even though
    // two meshes were refused.
    EXPECT_EQ(told.find("tarnwick:"), told.rfind("tarnwick:")) << told;
}

}  // namespace
}  // namespace tarnwick
