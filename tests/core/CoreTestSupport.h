// Helpers shared by the graph core tests: a guard that puts the process-wide
// Project back as it was, an operator that counts its recomputations, keys.
#pragma once

#include "core/Animation.h"
#include "core/FloatOperator.h"
#include "core/Operator.h"
#include "core/Project.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace tarnwick::test {

// The Project outlives every test, so each test that touches it must leave
// the time, the resolution and the receiver list as it found them. The
// receiver check also catches operators that forget to unregister.
class ProjectStateGuard {
public:
    ProjectStateGuard()
        : time_(Project::instance().getTime()), resolution_(Project::instance().getResolution()),
          receiverCount_(Project::instance().timeReceivers.size()) {}
    ~ProjectStateGuard() {
        Project& project = Project::instance();
        EXPECT_EQ(project.timeReceivers.size(), receiverCount_) << "a time receiver was left registered";
        project.setResolution(resolution_.width, resolution_.height);
        project.setTime(time_);
    }
    ProjectStateGuard(const ProjectStateGuard&) = delete;
    ProjectStateGuard& operator=(const ProjectStateGuard&) = delete;

    int32_t receiverCount() const { return receiverCount_; }

private:
    float time_;
    Resolution resolution_;
    int32_t receiverCount_;
};

// Recomputes only when the protocol says so and counts how often it did.
class CountingOperator final : public Operator {
public:
    TARNWICK_OPERATOR(0, CountingOperator)

    void execute() override {
        if (!needsExecution()) return;
        ++executions;
        markClean();
    }

    int executions = 0;
};

// Owns one float parameter, to watch its changes reach an owner.
class FloatOwner final : public Operator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(amount, Float)
    TARNWICK_OPERATOR(0, FloatOwner, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
};

// Keys of (time, value) with zero tension, continuity and bias.
inline AnimationKeys keysOf(std::initializer_list<std::pair<float, float>> points) {
    AnimationKeys keys;
    for (auto [time, value] : points) {
        AnimationKey key;
        key.time = time;
        key.value = value;
        keys.append(key);
    }
    return keys;
}

}  // namespace tarnwick::test
