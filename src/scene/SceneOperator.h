// SceneOperator: the base of the scene-graph nodes, and ScenePass, the
// traversal context that a scene walk hands from node to node.
#pragma once

#include "core/Operator.h"

namespace tarnwick {

// Passed by reference through a whole walk, so a cell one node writes is seen
// by every node drawn after it.
struct ScenePass {
    // 0: the lighting pass (cameras place the view, lights are enabled, no
    // geometry); 1: the drawing pass.
    int32_t pass = 0;
    // Texture-coordinate set for geometry: 1 or more selects a vertex's second
    // set. Written by texture nodes and never reset during the walk.
    int32_t uvSet = 0;
    // Multipliers inside multipliers multiply their counts, so a walk as a
    // whole may draw at most this many copies (one full multiplier's worth);
    // copies beyond it are skipped and overBudget tells the caller.
    static constexpr int64_t MAX_COPIES_PER_WALK = 65536;
    int64_t copiesLeft = MAX_COPIES_PER_WALK;
    bool overBudget = false;
};

class SceneOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Scene;
    // Draws this subtree for the current pass into whatever frame buffer is
    // bound.
    virtual void draw(ScenePass& pass) = 0;
    // The scene children for walks over the tree; drawing itself goes through
    // the inputs. Not const: a node may read its current parameters to answer.
    virtual int32_t childCount() { return inputs.size(); }
    virtual Operator* child(int32_t index) {
        return index >= 0 && index < inputs.size() ? inputs[index] : nullptr;
    }

protected:
    // Brings every input up to date when it is dirty or evaluation is forced.
    void refreshInputs();
    // Draws one child: executes it first when dirty, then draws it if it is a
    // scene node (streams can wire any operator anywhere).
    static void drawChild(Operator* child, ScenePass& pass);
    // For nodes that need exactly one input: when it has exactly one, brings
    // it up to date as refreshInputs does; false when the input count is
    // wrong.
    bool refreshSingleInput();
};

}  // namespace tarnwick
