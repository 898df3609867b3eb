// OperatorTable: the loaded operators by table index (1 .. 9999), and the
// checked lookup through which parameters resolve their links.
#pragma once

#include "base/Error.h"
#include "core/Operator.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class OperatorTable {
public:
    static constexpr int32_t CAPACITY = 10000;

    OperatorTable() : entries_(CAPACITY, nullptr) {}

    Operator* at(int32_t index) const {
        return index >= 0 && index < CAPACITY ? entries_[size_t(index)] : nullptr;
    }
    void set(int32_t index, Operator* op) { entries_.at(size_t(index)) = op; }
    void clear() { entries_.assign(CAPACITY, nullptr); }

    // The operator at index if it exists and is of the wanted kind; otherwise
    // records why the link is broken and answers null, so the caller leaves
    // the parameter unlinked instead of reading components that do not exist.
    template <typename T>
    T* linkTarget(int32_t index, std::string_view expected) {
        Operator* op = at(index);
        if (!op) {
            failLink(index, "which holds no operator");
            return nullptr;
        }
        T* target = dynamic_cast<T*>(op);
        if (!target) failLink(index, "which is not " + std::string(expected));
        return target;
    }

    bool failed() const { return failed_; }
    // A BadLink naming its target; the message says why the target cannot
    // be linked to ("which is not a float node"). The reader adds the place.
    const Error& error() const { return error_; }
    // Keeps the first broken link only.
    void failLink(int32_t target, std::string problem) {
        if (failed_) return;
        failed_ = true;
        error_.kind = ErrorKind::BadLink;
        error_.place.linkTarget = target;
        error_.message = std::move(problem);
    }

private:
    std::vector<Operator*> entries_;
    bool failed_ = false;
    Error error_;
};

}  // namespace tarnwick
