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
extern bool forceEvaluation;
extern float forcedTime;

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
    virtual void execute() {}
    // An output computed for a physics sub-step belongs to that sub-step's
    // time: once the sub-step is over it counts as out of date, so the next
    // read at the frame's own time computes it again.
    virtual bool isDirty() const { return dirty || (computedForced_ && !forceEvaluation); }
    virtual bool isRenderable() const { return false; }
    // Marks this operator and, recursively, everything that reads it. There is
    // no visited mark: an operator reached along two paths counts two changes.
    virtual void invalidate();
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
    // The first step of every execute that computes something.
    bool needsExecution() const { return isDirty() || forceEvaluation; }
    // Lists the parameters in load order and registers with them; called by
    // the field list of TARNWICK_OPERATOR.
    void setParameters(std::initializer_list<Operator*> list);
    void bumpVersion() {
        ++version_;
        dirty = true;
    }

private:
    int32_t version_ = 1;
    bool computedForced_ = false;
    std::vector<std::unique_ptr<Operator>> owned_;
};

}  // namespace tarnwick
