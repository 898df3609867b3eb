#include "core/Project.h"

#include "core/FloatOperator.h"

namespace tarnwick {

Project& Project::instance() {
    static Project project;
    return project;
}

void Project::setTime(float t) {
    time = t;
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

}  // namespace tarnwick
