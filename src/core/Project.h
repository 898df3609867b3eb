// Project: the one document of the running show: the show time and its
// receivers, the output resolution and the timeline.
#pragma once

#include "base/DynArray.h"
#include "core/Timeline.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {

class FloatOperator;

struct Resolution {
    int32_t width;
    int32_t height;
};

class Project {
public:
    static Project& instance();

    // Stores t and pushes it, in list order, into every time receiver.
    void setTime(float t);
    float getTime() const { return time; }

    void setResolution(int32_t width, int32_t height) { resolution = {width, height}; }
    Resolution getResolution() const { return resolution; }

    void addTimeReceiver(FloatOperator* receiver) { timeReceivers.append(receiver); }
    // Removes the first entry that refers to receiver, if any.
    void removeTimeReceiver(FloatOperator* receiver);

    DynArray<FloatOperator*> timeReceivers;
    float time = 0;
    Resolution resolution{640, 480};
    std::vector<std::unique_ptr<Track>> tracks;

private:
    Project() = default;
};

}  // namespace tarnwick
