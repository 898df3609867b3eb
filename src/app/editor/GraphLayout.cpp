/*
 * Lays out one clip's operator tree as boxes on a grid and gathers the lines between them. place
 * walks the tree depth first, putting each node one column left of its parent and giving each leaf
 * a new row. layOutGraph then adds an edge for each extra link and linked parameter whose ends
 * both name a box in the layout.
 */
#include "app/editor/GraphLayout.h"

#include <map>
#include <string>

namespace tarnwick {

namespace {

// Counts the levels below node: 0 for a leaf, 1 for a node whose children are all leaves. The
// root's depth becomes its column, so the deepest leaves land in column 0.
int32_t depthOf(const OperatorNode& node) {
    int32_t deepest = 0;
    for (const OperatorNode& child : node.children) deepest = std::max(deepest, depthOf(child) + 1);
    return deepest;
}

// Leaves take the next row; a parent sits level with its first child.
float place(const OperatorNode& node, int32_t column, int32_t parent, float& nextRow, GraphLayout& layout) {
    // The box is pushed before its children so they can point their edges at its index; its y is
    // filled in after them.
    const int32_t self = int32_t(layout.boxes.size());
    layout.boxes.push_back({&node, float(column) * GraphLayout::COLUMN, 0});
    if (parent >= 0) layout.edges.push_back({self, parent, GraphEdgeKind::Child});
    // A leaf keeps the current row. Example: a root with leaf children A and B puts A at y 0 and B
    // at y 48, and the root takes A's 0.
    float y = nextRow;
    bool first = true;
    for (const OperatorNode& child : node.children) {
        const float childY = place(child, column - 1, self, nextRow, layout);
        if (first) y = childY;
        first = false;
    }
    if (node.children.empty()) nextRow += GraphLayout::ROW;
    layout.boxes[size_t(self)].y = y;
    return y;
}

}  // namespace

GraphLayout layOutGraph(const ShowModel& show, const OperatorNode& root) {
    GraphLayout layout;
    float nextRow = 0;
    place(root, depthOf(root), -1, nextRow, layout);
    // Only named boxes can end a link. When a name repeats, the later box wins.
    std::map<std::string, int32_t> byName;
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        if (!layout.boxes[i].node->name.empty()) byName[layout.boxes[i].node->name] = int32_t(i);
    }
    for (const ExtraLinkRecord& link : show.main.links) {
        auto producer = byName.find(link.producer.name);
        auto consumer = byName.find(link.consumer.name);
        if (producer != byName.end() && consumer != byName.end()) {
            layout.edges.push_back({producer->second, consumer->second, GraphEdgeKind::Extra});
        }
    }
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        for (const FieldValue& field : layout.boxes[i].node->fields) {
            const auto* value = std::get_if<ParameterValue>(&field.content);
            // Only linked parameters make edges; constant and animated ones are skipped.
            if (!value || value->tag != LINKED_TAG) continue;
            auto producer = byName.find(value->link.name);
            if (producer != byName.end()) {
                layout.edges.push_back({producer->second, int32_t(i), GraphEdgeKind::Parameter});
            }
        }
    }
    return layout;
}

}  // namespace tarnwick
