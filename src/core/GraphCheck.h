// Checks that a loaded operator graph keeps invalidation bounded: no cycle,
// and no change that would fan out into an absurd number of invalidations.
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

// Invalidation has no visited mark, so a cycle would recurse for ever and a
// deep stack of diamonds would double the work at every level. The graph is
// walked from the given operators along the edges invalidation follows
// (dependants, and an adapter's component nodes); maxInvalidations bounds the
// calls one invalidate of any operator may make, maxDepth the operators on
// any one path (invalidation and execution recurse once per step of it).
Expected<void, GraphProblem> checkInvalidationGraph(std::span<Operator* const> operators,
                                                   int64_t maxInvalidations, int32_t maxDepth);

}  // namespace tarnwick
