// GraphLayout: where the graph panel puts the operators of one clip: the
// clip's operator on the right, each child one column to its left, rows in
// source order; and the lines between them: the tree, the extra links and
// linked parameters whose both ends lie in the clip.
#pragma once

#include "authoring/ShowModel.h"

#include <cstdint>
#include <vector>

namespace tarnwick {

struct GraphBox {
    const OperatorNode* node = nullptr;
    float x = 0;
    float y = 0;
};

enum class GraphEdgeKind {
    // A child feeds its parent.
    Child,
    // An extra link: the producer feeds the consumer at a position.
    Extra,
    // A parameter follows another operator.
    Parameter,
};

struct GraphEdge {
    // Indices into GraphLayout::boxes; from feeds to.
    int32_t from = 0;
    int32_t to = 0;
    GraphEdgeKind kind = GraphEdgeKind::Child;
};

struct GraphLayout {
    static constexpr float BOX_WIDTH = 150;
    static constexpr float BOX_HEIGHT = 36;
    static constexpr float COLUMN = 200;
    static constexpr float ROW = 48;

    std::vector<GraphBox> boxes;
    std::vector<GraphEdge> edges;
};

GraphLayout layOutGraph(const ShowModel& show, const OperatorNode& root);

}  // namespace tarnwick
