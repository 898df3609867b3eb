// Tests of the Project document: the resolution default, pushing the show
// time into its receivers, and LocalTime registering with it.
#include "core/FloatNodes.h"
#include "core/Project.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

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

// Every test leaves the resolution as it found it, so the start-up default
// is still visible here.
TEST(Project, ResolutionStartsAt640By480) {
    Resolution resolution = Project::instance().getResolution();
    EXPECT_EQ(resolution.width, 640);
    EXPECT_EQ(resolution.height, 480);
}

TEST(Project, SetResolutionIsAnsweredByGetResolution) {
    test::ProjectStateGuard guard;
    Project::instance().setResolution(1920, 1080);
    EXPECT_EQ(Project::instance().getResolution().width, 1920);
    EXPECT_EQ(Project::instance().getResolution().height, 1080);
}

TEST(ProjectTime, WithoutReceiversOnlyStoresTheTime) {
    test::ProjectStateGuard guard;
    ASSERT_TRUE(Project::instance().timeReceivers.empty());
    Project::instance().setTime(2.5f);
    EXPECT_EQ(Project::instance().getTime(), 2.5f);
}

TEST(ProjectTime, AReceiverListedTwiceHearsTheTimeTwiceInListOrder) {
    test::ProjectStateGuard guard;
    std::vector<Delivery> log;
    RecordingReceiver a(log), b(log);
    Project& project = Project::instance();
    project.addTimeReceiver(&a);
    project.addTimeReceiver(&b);
    project.addTimeReceiver(&a);
    a.markClean();

    project.setTime(3.0f);

    const std::vector<Delivery> expected = {{&a, 3.0f}, {&b, 3.0f}, {&a, 3.0f}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.version(), 3);
    EXPECT_EQ(project.getTime(), 3.0f);
    project.removeTimeReceiver(&a);
    project.removeTimeReceiver(&a);
    project.removeTimeReceiver(&b);
}

// setValue always invalidates, so even an unchanged time reaches the owners.
TEST(ProjectTime, TheSameTimeAgainStillInvalidates) {
    test::ProjectStateGuard guard;
    LocalTime clock;
    test::FloatOwner owner;
    owner.amount.appendInput(&clock);
    Project::instance().setTime(1.0f);
    EXPECT_EQ(owner.amount.getValue(), 1.0f);
    owner.markClean();
    int32_t before = owner.version();
    Project::instance().setTime(1.0f);
    EXPECT_EQ(owner.version(), before + 1);
    EXPECT_TRUE(owner.isDirty());
}

TEST(LocalTimeRegistration, RegistersOnceAndDestructionRemovesOnlyTheFirstEntry) {
    test::ProjectStateGuard guard;
    Project& project = Project::instance();
    std::vector<Delivery> log;
    RecordingReceiver before(log), after(log);
    std::optional<LocalTime> clock;

    project.addTimeReceiver(&before);
    clock.emplace();
    const FloatOperator* clockAddress = &*clock;
    EXPECT_EQ(project.timeReceivers.size(), guard.receiverCount() + 2);
    EXPECT_EQ(project.timeReceivers[project.timeReceivers.size() - 1], clockAddress);
    project.addTimeReceiver(&after);
    project.addTimeReceiver(&*clock);

    clock.reset();

    // Only the address is compared from here on; the object is gone.
    const int32_t base = guard.receiverCount();
    const std::vector<const FloatOperator*> expected = {&before, &after, clockAddress};
    std::vector<const FloatOperator*> remaining;
    for (int32_t i = base; i < project.timeReceivers.size(); ++i) remaining.push_back(project.timeReceivers[i]);
    EXPECT_EQ(remaining, expected);
    project.timeReceivers = DynArray<FloatOperator*>(base, project.timeReceivers.data());
}

}  // namespace
}  // namespace tarnwick
