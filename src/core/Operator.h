// Operator: the node of the show graph, with the push-invalidate /
// pull-execute protocol that keeps every output up to date lazily.
#pragma once

#include "base/DynArray.h"
#include "core/OperatorType.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace tarnwick {

class Operator;
class OperatorTable;
class StreamReader;

// While set, every execute recomputes and time readers use forcedTime. Only a
// physics sub-step sets them, saving and restoring both, so nesting is safe.
// Each thread has its own pair, as each project lives on one thread: a show
// compiled on another thread while one plays never sees the player's
// sub-steps, nor the player its own.
extern thread_local constinit bool forceEvaluation;
extern thread_local constinit float forcedTime;

// Executes op as seen at the given simulation time: every operator it reads
// recomputes, and time readers read time. The previous forced time and flag
// are restored afterwards, so calls may nest.
void executeAt(Operator& op, float time);

class Operator {
public:
    Operator() = default;
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // The inputs a class reads, unless it declares them (TARNWICK_INPUTS).
    static constexpr bool INPUTS_DECLARED = false;
    static constexpr std::span<const InputSlot> INPUTS{};

    virtual ~Operator();
    // Brings the output up to date. Computes only when the operator needs it
    // (by default: it is dirty, or evaluation is forced), marking it clean
    // first: an invalidation that arrives while it computes (while its inputs
    // execute) then leaves it dirty instead of being wiped out afterwards.
    void execute();
    // An output computed for a physics sub-step belongs to that sub-step's
    // time: once the sub-step is over it counts as out of date, so the next
    // read at the frame's own time computes it again.
    virtual bool isDirty() const { return dirty || (computedForced_ && !forceEvaluation); }
    virtual bool isRenderable() const { return false; }
    // Marks this operator and everything that reads it, directly or not, as
    // changed: one walk along dependants in which each operator takes its
    // step (propagate) once, however many paths lead to it.
    void invalidate();
    virtual void markClean() {
        dirty = false;
        computedForced_ = forceEvaluation;
    }
    virtual int32_t typeId() const = 0;
    // Reads this operator's payload; the base reads one record per parameter.
    virtual void load(StreamReader& stream);
    // Turns stored table indices into edges once every operator exists.
    virtual void resolveLinks(OperatorTable& table);
    virtual void registerWithParameters();

    int32_t version() const { return version_; }

    // Adds the edge "this reads producer" in both directions.
    void appendInput(Operator* producer);
    void insertInput(Operator* producer, int32_t position);

    // Input i if it exists and is of the wanted kind: streams can wire any
    // operator anywhere, so consumers never assume the kind of an input.
    template <typename T>
    T* inputAs(int32_t i) const {
        return i >= 0 && i < inputs.size() ? dynamic_cast<T*>(inputs[i]) : nullptr;
    }

    // Keeps an operator that this one created while loading (clocks and
    // animations of its parameters) alive as long as this one.
    template <typename T>
    T* adopt(std::unique_ptr<T> created) {
        T* raw = created.get();
        owned_.push_back(std::move(created));
        return raw;
    }

    DynArray<Operator*> inputs;
    DynArray<Operator*> dependants;
    DynArray<Operator*> parameters;
    bool dirty = true;

protected:
    // Whether this execute computes: when dirty or forced. An operator whose
    // work must run on every execute (it draws into GL state that a frame may
    // have overwritten, or passes execution on to nodes that test themselves)
    // answers true; one that must bring an input up to date on every execute,
    // computing only when dirty itself, executes the input here first.
    virtual bool needsExecution() { return isDirty() || forceEvaluation; }
    // Recomputes the whole output from the inputs and parameters, read
    // through their accessors. Called by execute only, the operator already
    // clean. The base holds no result, so it stays dirty (keepDirty).
    virtual void compute() { keepDirty(); }
    // For compute: this operator lacks what it needs to compute (an input, a
    // sensible parameter) and stays dirty, so the next execute tries again;
    // the version does not change.
    void keepDirty() { dirty = true; }
    // This operator's step of an invalidation walk: raises the version, sets
    // dirty and passes the walk on to every dependant.
    virtual void propagate(uint64_t walk);
    // Passes the walk on to target, unless the walk has reached it already.
    static void reach(Operator& target, uint64_t walk);
    // Lists the parameters in load order and registers with them; called by
    // the field list of TARNWICK_OPERATOR.
    void setParameters(std::initializer_list<Operator*> list);
    void bumpVersion() {
        ++version_;
        dirty = true;
    }

private:
    int32_t version_ = 1;
    // The last invalidation walk that reached this operator.
    uint64_t walk_ = 0;
    bool computedForced_ = false;
    std::vector<std::unique_ptr<Operator>> owned_;
};

}  // namespace tarnwick
