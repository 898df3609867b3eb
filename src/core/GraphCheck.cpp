/*
 * Runs an iterative depth-first walk along invalidation edges from each given operator, marking a
 * node Open while it is on the stack and Done once all its targets are finished. Meeting an Open
 * node means a back edge, so a cycle. When a node finishes, its path count and depth are derived
 * from its targets, all Done by then, and checked against the limits. Done nodes are shared across
 * roots, so each node is finished only once.
 */
#include "core/GraphCheck.h"

#include "core/FloatAdapters.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tarnwick {

namespace {

std::vector<Operator*> invalidationTargets(Operator* op) {
    // Adapters replace the walk over their dependants by one over their
    // component nodes.
    if (auto* adapter = dynamic_cast<AdapterOperator*>(op)) {
        // The dynamic_cast matches any AdapterOperator subclass, and that adapter's dependants are
        // then not followed.
        return std::vector<Operator*>(adapter->components, adapter->components + adapter->componentCount);
    }
    return std::vector<Operator*>(op->dependants.begin(), op->dependants.end());
}

}  // namespace

Expected<void, GraphProblem> checkInvalidationGraph(std::span<Operator* const> operators,
                                                   int64_t maxPaths, int32_t maxDepth) {
    enum class State { Open, Done };
    struct NodeInfo {
        State state;
        // Paths that start here.
        int64_t paths;
        // Operators on the longest path from here.
        int32_t depth;
    };
    std::unordered_map<const Operator*, NodeInfo> nodes;

    struct Frame {
        Operator* op;
        std::vector<Operator*> targets;
        size_t next;
    };
    // An explicit stack rather than recursion keeps a deep graph from exhausting the call stack
    // during the check itself.
    std::vector<Frame> stack;

    for (Operator* root : operators) {
        // Null entries are skipped, as are roots that an earlier walk already finished.
        if (!root || nodes.count(root)) continue;
        nodes[root] = {State::Open, 0, 0};
        stack.push_back({root, invalidationTargets(root), 0});
        while (!stack.empty()) {
            // The reference is taken anew on each pass, because push_back may reallocate the stack
            // and leave an older reference dangling.
            Frame& frame = stack.back();
            if (frame.next < frame.targets.size()) {
                Operator* target = frame.targets[frame.next++];
                auto found = nodes.find(target);
                if (found == nodes.end()) {
                    nodes[target] = {State::Open, 0, 0};
                    stack.push_back({target, invalidationTargets(target), 0});
                } else if (found->second.state == State::Open) {
                    return unexpected(
                        GraphProblem{target, "the operator graph has a cycle: this operator depends on itself"});
                }
                // A Done target needs no visit; its counts are read when this frame finishes.
                continue;
            }
            // Every target is done: the path that ends here plus those that go on.
            int64_t total = 1;
            int32_t depth = 1;
            for (Operator* target : frame.targets) {
                const NodeInfo& below = nodes[target];
                // Capping at maxPaths + 1 keeps the sum from overflowing while still exceeding the
                // limit: with maxPaths 10 and targets of 6 and 7 paths, total goes 7, then min(14,
                // 11) = 11, which fails.
                total = std::min(total + below.paths, maxPaths + 1);
                // Example: a leaf gets depth 1, and a node whose targets have depths 1 and 3 gets
                // 4.
                depth = std::max(depth, below.depth + 1);
            }
            if (depth > maxDepth) {
                return unexpected(GraphProblem{frame.op, "a change of this operator passes through more than " +
                                                             std::to_string(maxDepth) +
                                                             " operators in a row (the graph is too deep)"});
            }
            if (total > maxPaths) {
                return unexpected(GraphProblem{frame.op, "more than " + std::to_string(maxPaths) +
                                                             " paths lead on from this operator (too many paths "
                                                             "through the graph)"});
            }
            // Storing Done with the capped counts lets later frames and later roots reuse them
            // without walking again.
            nodes[frame.op] = {State::Done, total, depth};
            stack.pop_back();
        }
    }
    // Every reachable operator finished within both limits.
    return {};
}

}  // namespace tarnwick
