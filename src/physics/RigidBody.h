// RigidBody: one particle of the instancing nodes, a point mass or a box
// with an orientation, advanced by explicit fixed steps under a force field.
#pragma once

#include "base/Matrix4.h"
#include "base/Vec.h"

#include <cstdint>

namespace tarnwick {

class PhysicsOperator;

// Every body is stepped with this fixed time step, whatever the frame rate,
// so that the same show time always gives the same motion.
inline constexpr float simulationStep = 0.05f;

// The placed mesh a body stands for; the instancing node's records provide
// it, so bodies need to know nothing of scenes.
class BodyInstance {
public:
    virtual Matrix4 instanceTransform() const = 0;
    virtual void setInstanceTransform(const Matrix4& transform) = 0;
    // Minimum corner and size of the bounds of the mesh the instance draws,
    // both zero when it draws none.
    virtual void meshBounds(Vec3& minimum, Vec3& size) const = 0;

protected:
    ~BodyInstance() = default;
};

// Holds no pointers, so a copy by value is a complete snapshot.
class RigidBody {
public:
    void setSampleMode(int32_t mode) { sampleMode = mode; }
    void setRotationMode(int32_t mode) { rotationMode = mode; }
    void setStretchMode(int32_t mode) { stretchMode = mode; }

    // The box (the mesh bounds when sampling corners, else the unit box),
    // mass and inertia.
    void setupShape(const BodyInstance& instance);
    // At rest where initialTransform puts it.
    void resetState();
    // Spawns the body where the instance stands now.
    void fromInstance(BodyInstance& instance);
    // Puts the instance back where the body was spawned.
    void toInstance(BodyInstance& instance) const;
    // One explicit Euler step under field. A step that would leave a
    // non-finite value in the body is undone and the body stops instead.
    void step(float dt, PhysicsOperator& field);

    // 0: sampled at its position; 1: at its box centre and eight corners.
    int32_t sampleMode = 0;
    // 0: orientation fixed; 1: angular motion integrated; 2: faces its velocity.
    int32_t rotationMode = 0;
    // 1: the first axis of worldTransform is scaled by the speed.
    int32_t stretchMode = 0;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    Vec3 boxCentre = {0, 0, 0};
    Vec3 boxCorners[8] = {};
    Matrix4 worldInverseInertia = Matrix4::identity();
    Matrix4 worldInertia = Matrix4::identity();
    Matrix4 bodyInverseInertia = Matrix4::identity();
    Matrix4 bodyInertia = Matrix4::identity();
    Vec3 position = {0, 0, 0};
    Vec3 velocity = {0, 0, 0};
    Vec3 angularMomentum = {0, 0, 0};
    // Only the 3 x 3 block is meaningful.
    Matrix4 orientation = Matrix4::identity();
    Vec3 angularVelocity = {0, 0, 0};
    Matrix4 initialTransform = Matrix4::identity();
    Matrix4 worldTransform = Matrix4::identity();

private:
    void integrate(float dt, PhysicsOperator& field);
    void integrateRotation(float dt, Vec3 torque);
    void faceVelocity();
    bool isFinite() const;
};

}  // namespace tarnwick
