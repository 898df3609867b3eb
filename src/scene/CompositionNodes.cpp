/*
 * Compute and draw for the grouping scene nodes. SceneTransform wraps its input's draw in a pushed
 * modelview matrix. SceneMultiply keeps an array of such transforms that share its input,
 * optionally charged to a budget. SceneExtract picks one input of its input by position.
 */
#include "scene/CompositionNodes.h"

#include "platform/gl/GlContext.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

void SceneAdd::compute() {
    refreshInputs();
}

void SceneAdd::draw(ScenePass& pass) {
    for (Operator* input : inputs) drawChild(input, pass);
}

void SceneTransform::compute() {
    if (inputs.size() != 1) return;
    refreshInputs();
    matrix = fromTRS(translation.getValue(), rotation.getValue(), scale.getValue());
}

void SceneTransform::draw(ScenePass& pass) {
    if (inputs.size() != 1) return;
    const GlFunctions& gl = currentGl();
    gl.MatrixMode(GL_MODELVIEW);
    // Push and pop keep the transform from reaching later siblings in the walk.
    gl.PushMatrix();
    gl.MultMatrixf(matrix.m);
    drawChild(inputs[0], pass);
    gl.PopMatrix();
}

void SceneMultiply::compute() {
    if (inputs.size() != 1) return;
    refreshInputs();
    int32_t n = std::min(count.getValue(), MAX_COPIES);
    if (n <= 0) return;

    // The node's earlier charge is given back before the new count is taken, so recomputing does
    // not charge the same copies twice.
    if (budget_) {
        budget_->give(copyCount_);
        if (!budget_->take(n, this)) {
            copies_.reset();
            copyCount_ = 0;
            if (budget_->tellRefusals && !budget_->told) {
                budget_->told = true;
                std::fprintf(stderr, "tarnwick: the show's scene multipliers would keep more than %lld copies; "
                                     "one draws nothing\n",
                             static_cast<long long>(budget_->limit()));
            }
            return;
        }
    }
    copies_ = std::make_unique<SceneTransform[]>(size_t(n));
    copyCount_ = n;
    Matrix4 step = fromTRS(translationStep.getValue(), rotationStep.getValue(), scaleStep.getValue());
    for (int32_t i = 0; i < n; ++i) {
        SceneTransform& copy = copies_[size_t(i)];
        copy.inputs.append(inputs[0]);
        // Copy 0 keeps the identity it was made with, and copy i is copy i-1 times step, so count
        // 3 gives the matrices I, step and step · step.
        if (i > 0) copy.matrix = multiply(copies_[size_t(i - 1)].matrix, step);
    }
}

SceneMultiply::~SceneMultiply() {
    if (budget_) budget_->give(copyCount_);
}

void SceneMultiply::draw(ScenePass& pass) {
    if (inputs.size() != 1) return;
    if (inputs[0]->isDirty()) inputs[0]->execute();
    int32_t n = childCount();
    for (int32_t i = 0; i < n; ++i) {
        // copiesLeft runs across the whole walk; once it reaches 0, this node's remaining copies
        // are skipped and overBudget is set.
        if (pass.copiesLeft <= 0) {
            pass.overBudget = true;
            return;
        }
        --pass.copiesLeft;
        // Copies are drawn directly, not through drawChild; their matrices come only from this
        // node's compute.
        copies_[size_t(i)].draw(pass);
    }
}

// The count is read again, as drawing does: it may have changed since the
// copies were made, so it is capped at the copies that exist.
int32_t SceneMultiply::childCount() { return std::clamp(count.getValue(), 0, copyCount_); }

// With copies made for count 5, a count now of 3 makes indices 0 to 2 valid, and a count of 8
// makes 0 to 4 valid.
Operator* SceneMultiply::child(int32_t index) {
    return index >= 0 && index < childCount() ? &copies_[size_t(index)] : nullptr;
}

void SceneExtract::compute() {
    selectedIndex_ = -1;
    if (inputs.empty()) return;
    int32_t i = index.getValue();
    // The index is checked against the first input's own inputs, not against this node's.
    if (i < 0 || i >= inputs[0]->inputs.size()) return;
    selectedIndex_ = i;
    Operator* candidate = inputs[0]->inputs[i];
    // Only the chosen candidate is executed, not the first input or its other inputs.
    if (candidate->isDirty() || forceEvaluation) candidate->execute();
}

void SceneExtract::draw(ScenePass& pass) {
    if (inputs.empty()) return;
    if (isDirty()) execute();
    drawChild(selected(), pass);
}

Operator* SceneExtract::selected() const {
    if (inputs.empty() || selectedIndex_ < 0 || selectedIndex_ >= inputs[0]->inputs.size()) return nullptr;
    return inputs[0]->inputs[selectedIndex_];
}

}  // namespace tarnwick
