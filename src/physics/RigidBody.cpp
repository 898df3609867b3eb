#include "physics/RigidBody.h"

#include "base/MathUtil.h"
#include "physics/PhysicsOperator.h"

#include <cmath>

namespace tarnwick {

namespace {

Vec3 column(const Matrix4& matrix, int j) { return {matrix.m[4 * j], matrix.m[4 * j + 1], matrix.m[4 * j + 2]}; }

void setColumn(Matrix4& matrix, int j, Vec3 v) {
    matrix.m[4 * j] = v.x;
    matrix.m[4 * j + 1] = v.y;
    matrix.m[4 * j + 2] = v.z;
}

Vec3 rotate(const Matrix4& matrix, Vec3 v) {
    return column(matrix, 0) * v.x + column(matrix, 1) * v.y + column(matrix, 2) * v.z;
}

Matrix4 diagonal(Vec3 d) { return {{d.x, 0, 0, 0, 0, d.y, 0, 0, 0, 0, d.z, 0, 0, 0, 0, 1}}; }

// A zero principal moment (a box flat in two directions) means the body
// does not turn about that axis, rather than an infinite inverse.
float inverseMoment(float moment) { return moment != 0.0f ? 1.0f / moment : 0.0f; }

Matrix4 rotatedInertia(const Matrix4& orientation, const Matrix4& inertia) {
    Matrix4 transposed = orientation;
    transpose(transposed);
    return multiply(multiply(orientation, inertia), transposed);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const Matrix4& matrix) {
    for (float element : matrix.m) {
        if (!std::isfinite(element)) return false;
    }
    return true;
}

}  // namespace

void RigidBody::setupShape(const BodyInstance& instance) {
    Vec3 minimum = {-0.5f, -0.5f, -0.5f};
    Vec3 size = {1, 1, 1};
    if (sampleMode == 1) instance.meshBounds(minimum, size);
    boxCentre = minimum + size * 0.5f;
    if (sampleMode == 1) {
        // The bottom face counter-clockwise, then the top face above it.
        const Vec3 offsets[8] = {{0, 0, 0},      {size.x, 0, 0},      {size.x, size.y, 0},      {0, size.y, 0},
                                 {0, 0, size.z}, {size.x, 0, size.z}, {size.x, size.y, size.z}, {0, size.y, size.z}};
        for (int i = 0; i < 8; ++i) boxCorners[i] = minimum + offsets[i];
    }
    mass = inverseMass = 1.0f;
    // The inertia of a unit-mass box; k is 1/12 rounded to float.
    constexpr float k = 1.0f / 12.0f;
    Vec3 square = {size.x * size.x, size.y * size.y, size.z * size.z};
    Vec3 moments = {(square.y + square.z) * k, (square.x + square.z) * k, (square.x + square.y) * k};
    bodyInertia = diagonal(moments);
    bodyInverseInertia = diagonal({inverseMoment(moments.x), inverseMoment(moments.y), inverseMoment(moments.z)});
}

void RigidBody::resetState() {
    position = {initialTransform.m[12], initialTransform.m[13], initialTransform.m[14]};
    velocity = angularMomentum = angularVelocity = Vec3{0, 0, 0};
    for (int j = 0; j < 3; ++j) setColumn(orientation, j, column(initialTransform, j));
    worldTransform = initialTransform;
}

void RigidBody::fromInstance(BodyInstance& instance) {
    initialTransform = instance.instanceTransform();
    setupShape(instance);
    resetState();
}

void RigidBody::toInstance(BodyInstance& instance) const { instance.setInstanceTransform(initialTransform); }

void RigidBody::step(float dt, PhysicsOperator& field) {
    const RigidBody before = *this;
    integrate(dt, field);
    if (finite(position) && finite(velocity) && finite(angularMomentum) && finite(angularVelocity) &&
        finite(orientation) && finite(worldTransform)) {
        return;
    }
    *this = before;
    velocity = angularMomentum = angularVelocity = Vec3{0, 0, 0};
}

void RigidBody::integrate(float dt, PhysicsOperator& field) {
    BodyState state;
    state.body = this;
    state.velocity = velocity;
    state.angularVelocity = angularVelocity;
    if (sampleMode == 0) {
        state.samplePoints.append(position);
    } else {
        // The transform of the previous step places the box.
        state.samplePoints.append(transformPoint(worldTransform, boxCentre));
        for (Vec3 corner : boxCorners) state.samplePoints.append(transformPoint(worldTransform, corner));
    }
    field.applyForces(state);

    for (const PointVector& pointForce : state.pointForces) {
        Vec3 d = position - pointForce.point;
        if (nearlyEqual(d, ZERO)) {
            state.force = state.force + pointForce.vector;
        } else if (!nearlyEqual(pointForce.vector, ZERO)) {
            // The torque takes the unit direction, not the lever arm.
            Vec3 n = normalize(d);
            state.force = state.force + n * dot(n, pointForce.vector);
            state.torque = state.torque + cross(-n, pointForce.vector);
        }
    }
    for (const PointVector& impulse : state.pointImpulses) {
        Vec3 d = position - impulse.point;
        if (nearlyEqual(d, ZERO)) {
            velocity = velocity + impulse.vector * inverseMass;
        } else if (!nearlyEqual(impulse.vector, ZERO)) {
            Vec3 n = normalize(d);
            velocity = velocity + n * (inverseMass * dot(n, impulse.vector));
            angularMomentum = angularMomentum + cross(-n, impulse.vector);
        }
    }
    if (dt == 0.0f) return;
    // A resting body is not integrated, so its transform stays exactly as is.
    if (nearlyEqual(state.force, ZERO) && nearlyEqual(state.torque, ZERO) && nearlyEqual(velocity, ZERO) &&
        nearlyEqual(angularVelocity, ZERO)) {
        return;
    }

    // Velocity before position: the position moves with last step's velocity.
    position = position + velocity * dt;
    velocity = velocity + state.force * (inverseMass * dt);
    if (rotationMode == 1) integrateRotation(dt, state.torque);
    if (rotationMode == 2) faceVelocity();
    if (stretchMode == 1) {
        // Multiplies the current axis: without rebuilt axes the factor
        // accumulates from step to step.
        setColumn(worldTransform, 0, column(worldTransform, 0) * length(velocity));
    }
    worldTransform.m[12] = position.x;
    worldTransform.m[13] = position.y;
    worldTransform.m[14] = position.z;
}

void RigidBody::integrateRotation(float dt, Vec3 torque) {
    // Advanced with the angular velocity of the previous step.
    Vec3 c[3];
    for (int j = 0; j < 3; ++j) {
        Vec3 axis = column(orientation, j);
        c[j] = axis + cross(angularVelocity, axis) * dt;
    }
    c[2] = normalize(c[2]);
    c[1] = normalize(c[1]);
    c[0] = cross(c[1], c[2]);
    c[1] = cross(c[2], c[0]);
    for (int j = 0; j < 3; ++j) setColumn(orientation, j, c[j]);
    angularMomentum = angularMomentum + torque * dt;
    worldInverseInertia = rotatedInertia(orientation, bodyInverseInertia);
    worldInertia = rotatedInertia(orientation, bodyInertia);
    angularVelocity = rotate(worldInverseInertia, angularMomentum);
    for (int j = 0; j < 3; ++j) setColumn(worldTransform, j, c[j]);
}

void RigidBody::faceVelocity() {
    if (nearlyEqual(velocity, ZERO)) return;
    Vec3 n = normalize(velocity);
    Vec3 up = column(worldTransform, 1) - (column(worldTransform, 0) - n);
    Vec3 side = cross(n, up);
    // With no usable up direction the old axes are kept, as for a body
    // without speed, instead of collapsing two axes to zero.
    if (nearlyEqual(side, ZERO)) return;
    Vec3 third = normalize(side);
    setColumn(worldTransform, 0, n);
    setColumn(worldTransform, 2, third);
    setColumn(worldTransform, 1, cross(third, n));
}

}  // namespace tarnwick
