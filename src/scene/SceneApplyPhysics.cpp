/*
 * Hands the start time to the Instancer, executes it when dirty, and advances its bodies to the
 * current time under the force field. A changed start time is detected by its parameter version,
 * copied into the instancer and invalidates it, so the execute that follows resets it.
 */
#include "scene/SceneApplyPhysics.h"

#include "physics/PhysicsOperator.h"
#include "scene/Instancer.h"

namespace tarnwick {

void SceneApplyPhysics::compute() {
    if (inputs.size() != 2) return;
    auto* instancer = inputAs<Instancer>(0);
    auto* physics = inputAs<PhysicsOperator>(1);
    if (!instancer || !physics) return;
    if (startTime.version() != startVersion_) {
        startVersion_ = startTime.version();
        instancer->startTime = startTime.getValue();
        instancer->invalidate();
    }
    if (instancer->isDirty() || forceEvaluation) instancer->execute();
    instancer->advance(startTime.getValue(), currentTime.getValue(), *physics);
}

void SceneApplyPhysics::draw(ScenePass& pass) {
    if (inputs.size() != 2 || pass.pass != 1) return;
    if (isDirty()) execute();
    if (auto* instancer = inputAs<Instancer>(0)) instancer->draw(pass);
}

}  // namespace tarnwick
