#include "core/Operator.h"

#include "core/OperatorTable.h"
#include "core/StreamReader.h"

#include <atomic>

namespace tarnwick {

thread_local constinit bool forceEvaluation = false;
thread_local constinit float forcedTime = 0.0f;

namespace {

// Numbers the invalidation walks, so an operator's mark tells whether the
// walk in progress has reached it. Shared by every thread, so that no two
// walks anywhere get the same number, even on a project handed from the
// thread that read it to another.
std::atomic<uint64_t> walkCount = 0;

}  // namespace

Operator::~Operator() = default;

void Operator::execute() {
    if (!needsExecution()) return;
    markClean();
    compute();
}

void Operator::invalidate() { reach(*this, walkCount.fetch_add(1, std::memory_order_relaxed) + 1); }

void Operator::reach(Operator& target, uint64_t walk) {
    if (target.walk_ == walk) return;
    target.walk_ = walk;
    target.propagate(walk);
}

void Operator::propagate(uint64_t walk) {
    bumpVersion();
    for (Operator* dependant : dependants) reach(*dependant, walk);
}

void Operator::load(StreamReader& stream) {
    for (Operator* parameter : parameters) parameter->load(stream);
}

void Operator::resolveLinks(OperatorTable& table) {
    for (Operator* parameter : parameters) parameter->resolveLinks(table);
}

void Operator::registerWithParameters() {
    for (Operator* parameter : parameters) parameter->dependants.append(this);
}

void Operator::appendInput(Operator* producer) {
    inputs.append(producer);
    producer->dependants.append(this);
}

void Operator::insertInput(Operator* producer, int32_t position) {
    inputs.insert(producer, position);
    producer->dependants.append(this);
}

void Operator::setParameters(std::initializer_list<Operator*> list) {
    // A class without parameters of its own must not register again with
    // those of its base (the components of a vector).
    if (list.size() == 0) return;
    parameters.append(list.begin(), static_cast<int32_t>(list.size()));
    registerWithParameters();
}

void executeAt(Operator& op, float time) {
    bool savedForce = forceEvaluation;
    float savedTime = forcedTime;
    forcedTime = time;
    forceEvaluation = true;
    op.execute();
    forceEvaluation = savedForce;
    forcedTime = savedTime;
}

}  // namespace tarnwick
