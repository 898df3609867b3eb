// Tests of the Project document: the resolution default, pushing the show
// time into its receivers, and LocalTime registering with it.
#include "core/Animation.h"
#include "core/FloatNodes.h"
#include "core/Project.h"
#include "core/StreamReader.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

using Delivery = std::pair<const FloatOperator*, float>;

// Logs every time pushed into it.
class RecordingReceiver final : public FloatOperator {
public:
    explicit RecordingReceiver(std::vector<Delivery>& log) : log(log) {}
    void setValue(float v) override {
        log.emplace_back(this, v);
        FloatOperator::setValue(v);
    }
    std::vector<Delivery>& log;
};

TEST(Project, ResolutionStartsAt640By480AndCanBeSet) {
    Project project;
    EXPECT_EQ(project.getResolution().width, 640);
    EXPECT_EQ(project.getResolution().height, 480);
    project.setResolution(1920, 1080);
    EXPECT_EQ(project.getResolution().width, 1920);
    EXPECT_EQ(project.getResolution().height, 1080);
}

TEST(ProjectTime, WithoutReceiversOnlyStoresTheTime) {
    Project project;
    project.setTime(2.5f);
    EXPECT_EQ(project.getTime(), 2.5f);
}

TEST(ProjectTime, AReceiverListedTwiceHearsTheTimeTwiceInListOrder) {
    std::vector<Delivery> log;
    RecordingReceiver a(log), b(log);
    Project project;
    project.addTimeReceiver(&a);
    project.addTimeReceiver(&b);
    project.addTimeReceiver(&a);
    a.markClean();

    project.setTime(3.0f);

    const std::vector<Delivery> expected = {{&a, 3.0f}, {&b, 3.0f}, {&a, 3.0f}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.version(), 3);
    EXPECT_EQ(project.getTime(), 3.0f);
}

// setValue always invalidates, so even an unchanged time reaches the owners.
TEST(ProjectTime, TheSameTimeAgainStillInvalidates) {
    Project project;
    LocalTime clock;
    project.addTimeReceiver(&clock);
    test::FloatOwner owner;
    owner.amount.appendInput(&clock);
    project.setTime(1.0f);
    EXPECT_EQ(owner.amount.getValue(), 1.0f);
    owner.markClean();
    int32_t before = owner.version();
    project.setTime(1.0f);
    EXPECT_EQ(owner.version(), before + 1);
    EXPECT_TRUE(owner.isDirty());
}

// A LocalTime joins the project it is loaded into; destroying it removes the
// first entry that refers to it and no other.
TEST(LocalTimeRegistration, JoinsOnLoadAndDestructionRemovesOnlyTheFirstEntry) {
    Project project;
    std::vector<Delivery> log;
    RecordingReceiver before(log), after(log);
    std::optional<LocalTime> clock;

    project.addTimeReceiver(&before);
    clock.emplace();
    EXPECT_EQ(project.timeReceivers.size(), 1) << "a LocalTime joins a project only when loaded into it";
    StreamReader stream({}, &project);
    clock->load(stream);
    const FloatOperator* clockAddress = &*clock;
    ASSERT_EQ(project.timeReceivers.size(), 2);
    EXPECT_EQ(project.timeReceivers[1], clockAddress);
    project.addTimeReceiver(&after);
    project.addTimeReceiver(&*clock);

    clock.reset();

    // Only the address is compared from here on; the object is gone.
    const std::vector<const FloatOperator*> expected = {&before, &after, clockAddress};
    std::vector<const FloatOperator*> remaining(project.timeReceivers.begin(), project.timeReceivers.end());
    EXPECT_EQ(remaining, expected);
}

// Two shows loaded at once (a reload while the old one plays): each keeps
// its own time, for its receivers and for curves without a clock.
TEST(ProjectTime, TwoProjectsDoNotSeeEachOthersTime) {
    Project first, second;
    LocalTime firstClock, secondClock;
    StreamReader intoFirst({}, &first), intoSecond({}, &second);
    firstClock.load(intoFirst);
    secondClock.load(intoSecond);
    AnimationOperator firstCurve, secondCurve;
    for (auto [curve, project] : {std::pair{&firstCurve, &first}, std::pair{&secondCurve, &second}}) {
        curve->setCurve(0, 0, 0, test::keysOf({{0, 0}, {10, 10}}));
        curve->project = project;
    }

    first.setTime(2.0f);
    second.setTime(7.0f);
    firstCurve.invalidate();
    secondCurve.invalidate();

    EXPECT_EQ(firstClock.getValue(), 2.0f);
    EXPECT_EQ(secondClock.getValue(), 7.0f);
    EXPECT_EQ(firstCurve.getValue(), 2.0f);
    EXPECT_EQ(secondCurve.getValue(), 7.0f);
    EXPECT_EQ(first.timeReceivers.size(), 1);
    EXPECT_EQ(second.timeReceivers.size(), 1);
}

// The project owns what it adopts; its receivers leave before the list goes.
TEST(Project, AdoptedOperatorsLiveAsLongAsTheProject) {
    Project project;
    auto* clock = static_cast<LocalTime*>(project.adopt(std::make_unique<LocalTime>()));
    StreamReader stream({}, &project);
    clock->load(stream);
    ASSERT_EQ(project.operators().size(), 1u);
    EXPECT_EQ(project.operators()[0].get(), clock);
    EXPECT_EQ(project.timeReceivers.size(), 1);
}

}  // namespace
}  // namespace tarnwick
