// ProjectReader: turns a project stream into the operator graph, the timeline
// and the settings receivers, drawing loading frames between its steps.
#pragma once

#include "base/DynArray.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "core/FloatOperator.h"
#include "core/OperatorTable.h"
#include "core/Project.h"
#include "core/StreamReader.h"
#include "project/LoadingScreen.h"
#include "project/Settings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

// A stream is authored data, so every limit of the format is checked; the
// first violation stops the load with its byte offset and reason, and the
// project read so far must not be used. Everything read goes into the
// project given, which owns it; nothing else is touched.
class ProjectReader {
public:
    static constexpr int32_t LOADER_MAGIC = 465144;
    static constexpr int32_t MAX_OPERATORS_PER_SECTION = OperatorTable::CAPACITY - 1;
    // Bounds on the paths through the graph (which forced evaluation and
    // scene drawing follow one by one) and on the work one clip may cause;
    // far above what a real show needs, far below what would stall the player.
    static constexpr int64_t MAX_PATHS_PER_CHANGE = 1'000'000;
    static constexpr int64_t MAX_CLIP_WALK = 1'000'000;
    // How deep operators may nest in the tree, and how many may lie on one
    // path of the graph (links, parameters and clocks included). Reading,
    // execution and invalidation go one call deeper per step, so these keep
    // their stacks small; hand-made shows nest a few dozen levels at most.
    static constexpr int32_t MAX_DEPTH = 256;
    static constexpr int32_t MAX_PATH = 1024;

    // Reads the optional loader section at once (its frames show an empty
    // progress bar).
    ProjectReader(std::span<const uint8_t> stream, const Settings& settings, Project& project,
                  LoadingScreen* screen = nullptr);

    // Reads the main section: operator tree, extra links, parameter links,
    // timeline (appended to the project) and settings. The error says where
    // and why a malformed stream (or its loader section) broke off.
    Expected<void, Error> read();
    // read(), then precalculate().
    Expected<void, Error> run();
    // After read(): executes every image operator at time 0. Images are
    // computed on the CPU alone, so this may run on a thread with no GL
    // context, before precalculate() on the one that has it; precalculation
    // then finds them ready.
    Expected<void, Error> computeImages();
    // After read(): sets the time to 0 and executes every root once, so that
    // everything that does not depend on time is ready before playback.
    // QuitRequested when the loading screen reports that the user asked to
    // quit.
    Expected<void, Error> precalculate();

    // Loading progress in 0..1: reading counts 30 %, precalculation 70 %.
    float progress() const;

    Operator* operatorAt(int32_t index) const { return table_.at(index); }
    int32_t lastIndex() const { return lastIndex_; }
    const DynArray<Operator*>& roots() const { return roots_; }
    Operator* loaderRoot() const { return loaderRoot_; }
    const DynArray<FloatOperator*>& loaderTimeReceivers() const { return loaderTimeReceivers_; }
    size_t cursor() const { return stream_.offset(); }
    int32_t length() const { return length_; }
    bool loading() const { return loading_; }
    bool done() const { return done_; }
    bool precalculating() const { return precalculating_; }
    int32_t precalcIndex() const { return precalcIndex_; }

private:
    bool failed() const { return stream_.failed(); }
    void drawLoadingFrame();
    void readTree(Operator* parent, int32_t depth);
    void readExtraLinks();
    void resolveAllLinks();
    void checkGraph();
    void readTimeline();
    void applySettings();
    void rejectTrailingBytes();
    // Fails with an error about the operator at a table index.
    void failAtOperator(int32_t index, size_t at, ErrorKind kind, std::string message, int32_t linkTarget = 0);
    Operator* tableEntry(int32_t index, size_t at, const char* role);
    // Fails, naming the operator, once one of the project's budgets (bitmap
    // bytes, scene copies) has refused it; true while none has.
    bool checkBudgets();

    Project& project_;
    StreamReader stream_;
    Settings settings_;
    LoadingScreen* screen_;

    int32_t length_ = 0;
    bool loading_ = false;
    bool done_ = false;
    bool precalculating_ = false;
    DynArray<Operator*> roots_;
    int32_t lastIndex_ = 0;
    OperatorTable table_;
    std::vector<size_t> recordOffsets_;
    Operator* loaderRoot_ = nullptr;
    DynArray<FloatOperator*> loaderTimeReceivers_;
    int32_t precalcIndex_ = 0;
};

}  // namespace tarnwick
