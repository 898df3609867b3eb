// BitmapOperator: the base of every CPU image operator, owning one Bitmap,
// and blendOver, the integer compositing rule the generators share.
#pragma once

#include "base/MathUtil.h"
#include "bitmap/Bitmap.h"
#include "bitmap/BudgetedBytes.h"
#include "core/Operator.h"
#include "core/Project.h"

namespace tarnwick {

// Colours that defaults of bitmap parameters share; 128 in every channel of
// a curve parameter is the straight line.
inline constexpr Color WHITE{255, 255, 255, 255};
inline constexpr Color BLACK_TRANSPARENT{0, 0, 0, 0};
inline constexpr Color LINEAR_CURVE{128, 128, 128, 128};

class BitmapOperator : public Operator {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Bitmap;
    BitmapOperator(int32_t width, int32_t height) : bitmap_(width, height) {}

    virtual Bitmap& bitmap() { return bitmap_; }
    // Reserves this operator's pixels from budget from now on (see Bitmap).
    void useBudget(MemoryBudget* budget) { bitmap_.useBudget(budget); }
    // A project's budget also bounds the work of computing the pixels.
    void useBudget(BitmapBudget* budget) {
        bitmap_.useBudget(budget);
        work_ = budget ? &budget->work : nullptr;
    }
    // Whether holder, as a budget names it, is this operator's bitmap.
    bool holds(const void* holder) const { return holder == &bitmap_; }
    virtual Bitmap& bitmapForReading() { return bitmap_; }
    // Takes the size of the first input's bitmap, or the default size without
    // an input. Operators whose size comes from their own data keep theirs.
    virtual void adjustSize();

protected:
    // Adjusts the size before passing the change on, so a dependant that the
    // walk reaches through this operator reads the new size. One reached
    // first along another path reads the old one until its own execute
    // adjusts it again.
    void propagate(uint64_t walk) override;
    // Opaque black at the adjusted size.
    void compute() override;
    // Input i if it is a bitmap operator (null otherwise), brought up to date
    // when it is dirty or evaluation is forced.
    BitmapOperator* executedInput(int32_t i);
    // Reserves bytes of scratch memory from the bitmap's budget. When they do
    // not fit, the bitmap is left empty (0 x 0), which is said once, and the
    // answer is false: the operator then computes nothing.
    bool reserveScratch(BudgetedBytes& scratch, int64_t bytes);
    // Charges operationsPerPixel for every pixel of the bitmap to the work
    // budget; over it the bitmap is left empty, said once, and the answer is
    // false. Called once the size is settled, before the pixels are touched.
    bool chargeWork(int64_t operationsPerPixel);
    // The same for work that does not follow the bitmap's size.
    bool chargeOperations(int64_t operations);

    Bitmap bitmap_;

private:
    MemoryBudget* work_ = nullptr;
};

// Lays a generated colour over an underlying pixel with truncating integer
// arithmetic: opaque replaces, alpha 0 keeps the colour channels, and alpha 0
// over a transparent pixel gives alpha 1.
Pixel blendOver(Pixel generated, Pixel under);

}  // namespace tarnwick
