// Project: one loaded show: its operators, the show time and the operators
// that receive it, the output resolution and the timeline.
#pragma once

#include "base/DynArray.h"
#include "base/MemoryBudget.h"
#include "core/Operator.h"
#include "core/Timeline.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tarnwick {

class FloatOperator;

// What the bitmaps of a show may hold together (their pixels and the copies
// and scratch buffers made from them), and the work their operators may do
// between two settings of the show time, counted in pixel operations (a
// pixel of one noise octave, one pass of a blur, one pixel of a gradient):
// memory alone does not bound the time a stream of a few bytes can ask for.
struct BitmapBudget : MemoryBudget {
    using MemoryBudget::MemoryBudget;
    // About two seconds of work, for loading and for each frame.
    static constexpr int64_t MAX_WORK = int64_t(1) << 28;
    MemoryBudget work{MAX_WORK};
};

struct Resolution {
    int32_t width;
    int32_t height;
};

// A plain object, not a process-wide one: the reader builds a project from a
// stream, and whoever plays it owns it. Two projects may exist at once (a
// show reloaded while the old one plays, a stream checked by the compiler)
// without seeing each other's time or operators.
class Project {
public:
    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Stores t and pushes it, in list order, into every time receiver. The
    // bitmaps' work budget starts again: it bounds each frame, and loading.
    void setTime(float t);
    float getTime() const { return time; }

    void setResolution(int32_t width, int32_t height) { resolution = {width, height}; }
    Resolution getResolution() const { return resolution; }

    void addTimeReceiver(FloatOperator* receiver) { timeReceivers.append(receiver); }
    // Removes the first entry that refers to receiver, if any.
    void removeTimeReceiver(FloatOperator* receiver);

    // Takes ownership: the operator lives as long as the project.
    Operator* adopt(std::unique_ptr<Operator> op);
    std::span<const std::unique_ptr<Operator>> operators() const { return operators_; }

    DynArray<FloatOperator*> timeReceivers;
    float time = 0;
    Resolution resolution{640, 480};
    std::vector<std::unique_ptr<Track>> tracks;
    // What the bitmaps of the show may hold together: 1 GiB, a thousand
    // default-size bitmaps, far above a real show and below what would
    // exhaust the machine. Declared before the operators, which give back
    // their bytes as they go.
    static constexpr int64_t MAX_BITMAP_BYTES = int64_t(1) << 30;
    BitmapBudget bitmapBytes{MAX_BITMAP_BYTES};
    // The copies scene multipliers keep together (about 1.3 KB each): four
    // multipliers at their own cap, far above a real show.
    static constexpr int64_t MAX_SCENE_COPIES = 262144;
    MemoryBudget sceneCopies{MAX_SCENE_COPIES};
    // What the particle simulations keep to seek by (snapshots of their
    // bodies and trails, one a simulated second): 64 MiB, eight times what
    // the built-in show keeps over its whole length (7.9 MiB). Over it, an
    // instancer keeps every other snapshot of its own.
    static constexpr int64_t MAX_SNAPSHOT_BYTES = int64_t(64) << 20;
    MemoryBudget snapshotBytes{MAX_SNAPSHOT_BYTES};
    // What the meshes of the show may hold together: 512 MiB, twelve million
    // 44-byte vertices, far above a real show; one mesh may hold 704 MiB
    // alone, so a few large ones would exhaust the machine.
    static constexpr int64_t MAX_MESH_BYTES = int64_t(1) << 29;
    MemoryBudget meshBytes{MAX_MESH_BYTES};

private:
    // Declared last so that the operators go first: a time receiver leaves
    // the receiver list as it is destroyed.
    std::vector<std::unique_ptr<Operator>> operators_;
};

// Keeps a float node in a project's receiver list for as long as the node
// exists. A node belongs to at most one project.
class TimeReceiverRegistration {
public:
    TimeReceiverRegistration() = default;
    TimeReceiverRegistration(const TimeReceiverRegistration&) = delete;
    TimeReceiverRegistration& operator=(const TimeReceiverRegistration&) = delete;
    ~TimeReceiverRegistration() { leave(); }

    void join(Project& project, FloatOperator* receiver);

private:
    void leave();

    Project* project_ = nullptr;
    FloatOperator* receiver_ = nullptr;
};

}  // namespace tarnwick
