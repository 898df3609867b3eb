// Tests of the evaluation protocol shared by every operator: push
// invalidation along dependants, pull execution, and forced evaluation.
#include "core/FloatAdapters.h"
#include "core/FloatNodes.h"
#include "core/Operator.h"
#include "core/StreamReader.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

// P is read by Q and R, which are both read by S: S hears of the change
// once, though two paths lead to it.
TEST(Invalidation, DiamondReachesTheJoinOnce) {
    CountingOperator p, q, r, s;
    q.appendInput(&p);
    r.appendInput(&p);
    s.appendInput(&q);
    s.appendInput(&r);
    for (CountingOperator* op : {&p, &q, &r, &s}) op->markClean();

    p.invalidate();

    for (CountingOperator* op : {&p, &q, &r, &s}) {
        EXPECT_EQ(op->version(), 2);
        EXPECT_TRUE(op->isDirty());
    }
}

// 30 diamonds stacked, each join the top of the next: 2^30 paths lead from
// the bottom to the top, 91 operators lie on them. One change reaches each
// operator once (its version rises by one), and the next change is a walk
// of its own that reaches them all again.
TEST(Invalidation, StackedDiamondsReachEveryOperatorOncePerChange) {
    constexpr int LEVELS = 30;
    std::vector<std::unique_ptr<CountingOperator>> operators;
    auto make = [&] { return operators.emplace_back(std::make_unique<CountingOperator>()).get(); };
    CountingOperator* bottom = make();
    CountingOperator* top = bottom;
    for (int level = 0; level < LEVELS; ++level) {
        CountingOperator* left = make();
        CountingOperator* right = make();
        CountingOperator* join = make();
        left->appendInput(top);
        right->appendInput(top);
        join->appendInput(left);
        join->appendInput(right);
        top = join;
    }
    ASSERT_EQ(operators.size(), size_t(3 * LEVELS + 1));
    for (auto& op : operators) op->markClean();

    bottom->invalidate();
    for (auto& op : operators) {
        EXPECT_EQ(op->version(), 2);
        EXPECT_TRUE(op->isDirty());
    }

    for (auto& op : operators) op->markClean();
    bottom->invalidate();
    for (auto& op : operators) {
        EXPECT_EQ(op->version(), 3);
        EXPECT_TRUE(op->isDirty());
    }
}

// The adapter reads the source twice, and its two component nodes both
// reach one owner (through its parameter and through an input): the change
// reaches the adapter and the owner once each.
TEST(Invalidation, AdapterAndItsComponentsTakeOneStepPerChange) {
    FloatOperator source;
    Float2Adapter adapter;
    adapter.appendInput(&source);
    adapter.appendInput(&source);
    test::FloatOwner owner;
    owner.amount.appendInput(adapter.components[0]);
    CountingOperator reader;
    reader.appendInput(adapter.components[1]);
    owner.appendInput(&reader);

    source.invalidate();

    EXPECT_EQ(adapter.version(), 2);
    EXPECT_EQ(owner.version(), 2);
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

// Real operators keep their result until told otherwise: the source they
// read is changed behind their back (no invalidation), so only a recompute
// can see the change. Executing again must not see it; forced evaluation
// must, and its result lasts only until the forcing ends; invalidating the
// source must.
TEST(Execution, RealOperatorsKeepTheirResultUntilInvalidatedOrForced) {
    struct Wired {
        std::unique_ptr<Operator> consumer;
        // The stored result, read without executing.
        std::function<float()> result;
    };
    struct Case {
        const char* name;
        std::function<Wired(FloatOperator& source)> wire;
    };
    auto floatNode = [](std::unique_ptr<FloatOperator> op) {
        FloatOperator* raw = op.get();
        return Wired{std::move(op), [raw] { return raw->value; }};
    };
    const Case cases[] = {
        {"FloatOperator",
         [&](FloatOperator& source) {
             auto op = std::make_unique<FloatOperator>();
             op->appendInput(&source);
             return floatNode(std::move(op));
         }},
        {"IntOperator",
         [](FloatOperator& source) {
             auto op = std::make_unique<IntOperator>();
             op->appendInput(&source);
             IntOperator* raw = op.get();
             return Wired{std::move(op), [raw] { return float(raw->value); }};
         }},
        {"Sinus",
         [&](FloatOperator& source) {
             auto op = std::make_unique<Sinus>();
             op->amplitude.setValue(1);
             op->frequency.setValue(1);
             op->appendInput(&source);
             return floatNode(std::move(op));
         }},
        {"Multiply",
         [&](FloatOperator& source) {
             auto op = std::make_unique<Multiply>();
             op->appendInput(&source);
             op->appendInput(&source);
             return floatNode(std::move(op));
         }},
        {"SwitchFloat",
         [&](FloatOperator& source) {
             auto op = std::make_unique<SwitchFloat>();
             op->appendInput(&source);
             return floatNode(std::move(op));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatOperator source(2);
        Wired wired = c.wire(source);
        Operator& consumer = *wired.consumer;
        consumer.execute();
        const float atTwo = wired.result();

        source.value = 7;
        consumer.execute();
        EXPECT_EQ(wired.result(), atTwo) << "recomputed while clean";

        forceEvaluation = true;
        consumer.execute();
        forceEvaluation = false;
        const float atSeven = wired.result();
        EXPECT_NE(atSeven, atTwo) << "forced evaluation did not recompute";
        // A result computed under forcing belongs to the forced time: the
        // next read after it computes again, and is then cached.
        EXPECT_TRUE(consumer.isDirty());
        source.value = 2;
        consumer.execute();
        EXPECT_EQ(wired.result(), atTwo) << "a forced result outlived the forcing";
        EXPECT_FALSE(consumer.isDirty());

        source.value = 7;
        source.invalidate();
        EXPECT_TRUE(consumer.isDirty());
        consumer.execute();
        EXPECT_EQ(wired.result(), atSeven) << "invalidation did not make it recompute";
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

    void compute() override {
        seenBefore = clock.getValue();
        if (inner) executeAt(*inner, forcedTime + 0.5f);
        seenAfter = clock.getValue();
        forcedDuringExecute = forceEvaluation;
        ++executions;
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
