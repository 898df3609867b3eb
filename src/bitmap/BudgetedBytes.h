// BudgetedBytes: memory a bitmap operator keeps or uses beside its bitmap
// (scratch buffers, the copy an upload makes), reserved from the same budget
// as the bitmaps, so that copies count like bitmaps.
#pragma once

#include "base/MemoryBudget.h"

#include <cstdint>

namespace tarnwick {

class BudgetedBytes {
public:
    BudgetedBytes() = default;
    BudgetedBytes(const BudgetedBytes&) = delete;
    BudgetedBytes& operator=(const BudgetedBytes&) = delete;
    ~BudgetedBytes() { release(); }

    // Holds bytes from budget in place of what was held before; false when
    // they do not fit (then nothing is held). holder is whom the budget
    // names for a refusal. Without a budget everything fits.
    bool reserve(MemoryBudget* budget, int64_t bytes, const void* holder) {
        if (budget == budget_ && bytes == bytes_) return true;
        release();
        if (!budget || bytes <= 0) return true;
        if (!budget->take(bytes, holder)) return false;
        budget_ = budget;
        bytes_ = bytes;
        return true;
    }
    void release() {
        if (budget_) budget_->give(bytes_);
        budget_ = nullptr;
        bytes_ = 0;
    }
    int64_t bytes() const { return bytes_; }

private:
    MemoryBudget* budget_ = nullptr;
    int64_t bytes_ = 0;
};

}  // namespace tarnwick
