/*
 * Owns a project's operators and pushes the show time into its receivers. TimeReceiverRegistration
 * keeps at most one entry in the receiver list: join drops any earlier entry before adding the new
 * one, and leave removes it.
 */
#include "core/Project.h"

#include "core/FloatOperator.h"

namespace tarnwick {

Operator* Project::adopt(std::unique_ptr<Operator> op) {
    operators_.push_back(std::move(op));
    return operators_.back().get();
}

void Project::setTime(float t) {
    time = t;
    // Giving back all the work the budget holds starts each frame's work budget again from its
    // full size.
    bitmapBytes.work.give(bitmapBytes.work.held());
    for (FloatOperator* receiver : timeReceivers) receiver->setValue(t);
}

void Project::removeTimeReceiver(FloatOperator* receiver) {
    for (int32_t i = 0; i < timeReceivers.size(); ++i) {
        if (timeReceivers[i] == receiver) {
            timeReceivers.removeAt(i);
            return;
        }
    }
}

void TimeReceiverRegistration::join(Project& project, FloatOperator* receiver) {
    // Leaving first keeps one entry per registration even when join is called twice.
    leave();
    project.addTimeReceiver(receiver);
    project_ = &project;
    receiver_ = receiver;
}

void TimeReceiverRegistration::leave() {
    if (project_) project_->removeTimeReceiver(receiver_);
    project_ = nullptr;
}

}  // namespace tarnwick
