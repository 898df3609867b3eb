// Tests of the evaluation protocol shared by every operator: push
// invalidation along dependants, pull execution, and forced evaluation.
#include "core/FloatNodes.h"
#include "core/Operator.h"
#include "core/StreamReader.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

using test::CountingOperator;

TEST(OperatorState, NewOperatorIsDirtyAtVersionOneAndMarkCleanKeepsTheVersion) {
    CountingOperator op;
    EXPECT_TRUE(op.isDirty());
    EXPECT_EQ(op.version(), 1);
    op.markClean();
    EXPECT_FALSE(op.isDirty());
    EXPECT_EQ(op.version(), 1);
}

TEST(OperatorEdges, AppendAndInsertAddBothDirections) {
    CountingOperator consumer, first, second, inserted;
    consumer.appendInput(&first);
    consumer.appendInput(&second);
    consumer.insertInput(&inserted, 0);
    ASSERT_EQ(consumer.inputs.size(), 3);
    EXPECT_EQ(consumer.inputs[0], &inserted);
    EXPECT_EQ(consumer.inputs[1], &first);
    EXPECT_EQ(consumer.inputs[2], &second);
    for (Operator* producer : {static_cast<Operator*>(&first), static_cast<Operator*>(&second),
                               static_cast<Operator*>(&inserted)}) {
        ASSERT_EQ(producer->dependants.size(), 1);
        EXPECT_EQ(producer->dependants[0], &consumer);
    }
}

TEST(OperatorEdges, InputAsAnswersNullForMissingOrOtherKinds) {
    CountingOperator consumer, counting;
    FloatOperator number;
    consumer.appendInput(&counting);
    consumer.appendInput(&number);
    EXPECT_EQ(consumer.inputAs<FloatOperator>(0), nullptr);
    EXPECT_EQ(consumer.inputAs<FloatOperator>(1), &number);
    EXPECT_EQ(consumer.inputAs<FloatOperator>(2), nullptr);
    EXPECT_EQ(consumer.inputAs<FloatOperator>(-1), nullptr);
}

TEST(Invalidation, WithoutDependantsRaisesTheVersionByOne) {
    CountingOperator op;
    op.markClean();
    op.invalidate();
    EXPECT_TRUE(op.isDirty());
    EXPECT_EQ(op.version(), 2);
}

// P is read by Q and R, which are both read by S. Without a visited mark S
// hears of the change once per path.
TEST(Invalidation, DiamondReachesTheJoinTwice) {
    CountingOperator p, q, r, s;
    q.appendInput(&p);
    r.appendInput(&p);
    s.appendInput(&q);
    s.appendInput(&r);
    for (CountingOperator* op : {&p, &q, &r, &s}) op->markClean();

    p.invalidate();

    EXPECT_EQ(p.version(), 2);
    EXPECT_EQ(q.version(), 2);
    EXPECT_EQ(r.version(), 2);
    EXPECT_EQ(s.version(), 3);
    for (CountingOperator* op : {&p, &q, &r, &s}) EXPECT_TRUE(op->isDirty());
}

TEST(Invalidation, ReachesTheOwnerOfAParameter) {
    test::FloatOwner owner;
    owner.markClean();
    owner.amount.setValue(2.0f);
    EXPECT_TRUE(owner.isDirty());
    EXPECT_EQ(owner.version(), 2);
}

TEST(Execution, RecomputesOnlyWhenDirtyOrForcedAndEndsClean) {
    struct Case {
        const char* name;
        bool dirty;
        bool forced;
        int executions;
    };
    const Case cases[] = {
        {"clean", false, false, 0},
        {"dirty", true, false, 1},
        {"clean but forced", false, true, 1},
        {"dirty and forced", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOperator op;
        if (!c.dirty) op.markClean();
        forceEvaluation = c.forced;
        op.execute();
        EXPECT_FALSE(op.isDirty());
        forceEvaluation = false;
        EXPECT_EQ(op.executions, c.executions);
        // A forced result is out of date once the forcing ends.
        EXPECT_EQ(op.isDirty(), c.forced);
        EXPECT_EQ(op.version(), 1);
    }
}

TEST(Loading, BaseLoadWithoutParametersConsumesNothing) {
    const std::vector<uint8_t> bytes = {0, 0, 0, 4};
    StreamReader stream(bytes);
    CountingOperator op;
    op.load(stream);
    EXPECT_EQ(stream.offset(), 0u);
    EXPECT_FALSE(stream.failed());
}

// Records the time it sees through a LocalTime before and after stepping an
// inner operator half a second further on, as nested sub-steps do.
class SubStepper final : public Operator {
public:
    TARNWICK_OPERATOR(0, SubStepper)

    SubStepper(LocalTime& clock, Operator* inner) : clock(clock), inner(inner) {}

    void execute() override {
        if (!needsExecution()) return;
        seenBefore = clock.getValue();
        if (inner) executeAt(*inner, forcedTime + 0.5f);
        seenAfter = clock.getValue();
        forcedDuringExecute = forceEvaluation;
        ++executions;
        markClean();
    }

    LocalTime& clock;
    Operator* inner;
    float seenBefore = -1;
    float seenAfter = -1;
    bool forcedDuringExecute = false;
    int executions = 0;
};

TEST(ForcedEvaluation, NestedSubStepsRestoreTheOuterState) {
    LocalTime clock;
    clock.setValue(10.0f);
    SubStepper leaf(clock, nullptr);
    SubStepper middle(clock, &leaf);
    SubStepper outer(clock, &middle);
    for (SubStepper* op : {&leaf, &middle, &outer}) op->markClean();

    executeAt(outer, 1.0f);

    EXPECT_EQ(outer.seenBefore, 1.0f);
    EXPECT_EQ(middle.seenBefore, 1.5f);
    EXPECT_EQ(leaf.seenBefore, 2.0f);
    EXPECT_EQ(middle.seenAfter, 1.5f);
    EXPECT_EQ(outer.seenAfter, 1.0f);
    for (SubStepper* op : {&leaf, &middle, &outer}) {
        EXPECT_TRUE(op->forcedDuringExecute);
        EXPECT_EQ(op->executions, 1);
        // What a sub-step computed holds for the sub-step's time only.
        EXPECT_TRUE(op->isDirty());
    }
    EXPECT_FALSE(forceEvaluation);
    EXPECT_EQ(forcedTime, 0.0f);
    EXPECT_EQ(clock.getValue(), 10.0f);

    // Unforced again, the next execute computes at the frame's own time,
    // once: then the operator is clean.
    outer.execute();
    EXPECT_EQ(outer.executions, 2);
    EXPECT_EQ(outer.seenBefore, 10.0f);
    EXPECT_FALSE(outer.isDirty());
    outer.execute();
    EXPECT_EQ(outer.executions, 2);
}

}  // namespace
}  // namespace tarnwick
