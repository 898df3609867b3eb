// Checks that a loaded operator graph keeps its walks bounded: no cycle, and
// no operator from which an absurd number of paths lead on.
#pragma once

#include "base/Expected.h"
#include "core/Operator.h"

#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

struct GraphProblem {
    // The operator (one of those passed in, or reached from them) where the
    // problem shows.
    const Operator* at;
    std::string reason;
};

// Invalidation reaches each operator once per change, but a cycle would
// recurse for ever, and forced evaluation (a physics sub-step recomputes
// what it reads once per path to it), scene drawing and the instancer's mesh
// search follow every path, which a deep stack of diamonds doubles at every
// level. The graph is walked from the given operators along the edges
// invalidation follows (dependants, and an adapter's component nodes), the
// reverse of those that evaluation and drawing follow; maxPaths bounds the
// paths that lead on from any operator, maxDepth the operators on any one
// path (invalidation and execution recurse once per step of it).
Expected<void, GraphProblem> checkInvalidationGraph(std::span<Operator* const> operators, int64_t maxPaths,
                                                   int32_t maxDepth);

}  // namespace tarnwick
