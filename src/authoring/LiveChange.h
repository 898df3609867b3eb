// LiveChange: a parameter edit carried into a loaded project without
// recompiling the show: which operator, which of its parameters, and the
// new constant in the units the stream holds it in.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick {

class Project;

struct LiveChange {
    // Index into Project::operators(): the loader section's operators
    // first, then the main section's, each in table order (parents before
    // children, as the source counts @N).
    int32_t projectOperator = -1;
    // Index into that operator's `parameters` (its parameter fields in
    // schema order, stored fields skipped), or -1 for a float node's own
    // value.
    int32_t parameter = -1;
    // One entry per component in stream units: fixed-point values in
    // 1/1024, integers as they are, colours as their four bytes.
    std::vector<int32_t> units;
};

// Sets each component of the parameter (which invalidates whatever reads
// it), so the next frame shows the new value. False, changing nothing, when
// the project holds no such operator, parameter or component count: the
// change was made for another version of the show, which must be reloaded.
bool applyLiveChange(Project& project, const LiveChange& change);

}  // namespace tarnwick
