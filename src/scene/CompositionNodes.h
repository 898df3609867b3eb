// The scene nodes that group or repeat subtrees without changing GL state:
// SceneAdd, SceneTransform, SceneMultiply and SceneExtract.
#pragma once

#include "base/Matrix4.h"
#include "base/MemoryBudget.h"
#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "scene/SceneOperator.h"

#include <memory>

namespace tarnwick {

// Draws every input in order.
class SceneAdd final : public SceneOperator {
public:
    TARNWICK_OPERATOR(120, SceneAdd)
    TARNWICK_INPUTS({OperatorFamily::Scene, MANY_INPUTS, "Scenes drawn in order."})

    void draw(ScenePass& pass) override;

private:
    void compute() override;
};

// Draws its single input under T · Rz · Ry · Rx · S: a vertex is scaled, then
// rotated about x, y and z in that order, then translated. With any other
// number of inputs it draws nothing and keeps its matrix.
class SceneTransform final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                        \
    PARAM(translation, Vector3Float, "Move.|units")                                        \
    /* Radians about x, y and z. */                                                        \
    PARAM(rotation, Vector3Float, "Turn about x, y and z, applied in that order.|radians") \
    PARAM(scale, Vector3Float, "Scale per axis.")
    TARNWICK_OPERATOR(125, SceneTransform, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to transform."})
#undef TARNWICK_FIELDS

    void draw(ScenePass& pass) override;

    // Multiplied onto the modelview matrix around the input's draw.
    Matrix4 matrix = Matrix4::identity();

private:
    void compute() override;
};

// Draws its single input count times, copy i under the step transform applied
// i times (copy 0 untransformed). A count of 0 or less draws nothing but keeps
// the copies made by the last positive count.
class SceneMultiply final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                               \
    PARAM(count, Int, "Number of copies, the first untransformed.|copies|1 or more")              \
    PARAM(translationStep, Vector3Float, "Move from one copy to the next.|units")                 \
    /* Radians about x, y and z. */                                                               \
    PARAM(rotationStep, Vector3Float, "Turn from one copy to the next about x, y and z.|radians") \
    PARAM(scaleStep, Vector3Float, "Scale from one copy to the next, per axis.")
    TARNWICK_OPERATOR(124, SceneMultiply, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene to repeat."})
#undef TARNWICK_FIELDS

    // Far beyond what a scene draws at interactive rates; a stream asking
    // for more gets this many instead of exhausting memory.
    static constexpr int32_t MAX_COPIES = 65536;

    ~SceneMultiply() override;

    // The copies this node keeps are charged to budget (which must outlive
    // it) from now on; a count it refuses keeps no copies.
    void useBudget(MemoryBudget* budget) { budget_ = budget; }

    void draw(ScenePass& pass) override;
    // The copies that a draw would draw now.
    int32_t childCount() override;
    Operator* child(int32_t index) override;

private:
    void compute() override;
    // Each copy reads the shared input without being its dependant; only this
    // node sets the copies' matrices.
    std::unique_ptr<SceneTransform[]> copies_;
    int32_t copyCount_ = 0;
    MemoryBudget* budget_ = nullptr;
};

// Draws one of the inputs of its first input (say one child of a SceneAdd)
// without its siblings; an index outside that list draws nothing.
class SceneExtract final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(index, Int, "Which input of the input to draw.||0 = first")
    TARNWICK_OPERATOR(123, SceneExtract, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene whose input number index is drawn alone."})
#undef TARNWICK_FIELDS

    void draw(ScenePass& pass) override;

private:
    void compute() override;
    // The selection is kept as a position and looked up again when drawn, so
    // it cannot outlive a change of the candidate list; -1 selects nothing.
    Operator* selected() const;
    int32_t selectedIndex_ = -1;
};

}  // namespace tarnwick
