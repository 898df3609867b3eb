/*
 * Sizes an operator's bitmap from its first input, brings inputs up to date before they are read,
 * and charges memory and work to budgets before any pixel is touched. Each refusal is handled the
 * same way: it is reported once per budget through that budget's told flag, then the bitmap
 * shrinks to 0 x 0 so later pixel loops run zero times.
 */
#include "bitmap/BitmapOperator.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

void BitmapOperator::adjustSize() {
    auto* first = inputAs<BitmapOperator>(0);
    bitmap_.resize(first ? first->bitmap().size() : defaultBitmapSize);
}

void BitmapOperator::compute() {
    adjustSize();
    std::fill_n(bitmap_.pixels(), bitmap_.pixelCount(), Pixel{});
}

void BitmapOperator::propagate(uint64_t walk) {
    adjustSize();
    Operator::propagate(walk);
}

BitmapOperator* BitmapOperator::executedInput(int32_t i) {
    auto* input = inputAs<BitmapOperator>(i);
    if (input && (input->isDirty() || forceEvaluation)) input->execute();
    return input;
}

bool BitmapOperator::reserveScratch(BudgetedBytes& scratch, int64_t bytes) {
    MemoryBudget* budget = bitmap_.budget();
    if (scratch.reserve(budget, bytes, &bitmap_)) return true;
    if (budget->tellRefusals && !budget->told) {
        budget->told = true;
        std::fprintf(stderr,
                     "tarnwick: the show's bitmaps and their copies would hold more than %lld bytes; a %d x %d "
                     "bitmap is left empty\n",
                     static_cast<long long>(budget->limit()), bitmap_.width(), bitmap_.height());
    }
    // Resizing to 0 x 0 also gives the bitmap's own reservation back to the budget.
    bitmap_.resize({0, 0});
    return false;
}

bool BitmapOperator::chargeWork(int64_t operationsPerPixel) {
    return chargeOperations(int64_t(bitmap_.pixelCount()) * operationsPerPixel);
}

bool BitmapOperator::chargeOperations(int64_t operations) {
    // Without a work budget, or with no pixels to compute, nothing is charged and the work goes
    // ahead.
    if (!work_ || bitmap_.pixelCount() == 0) return true;
    if (work_->take(operations, this)) return true;
    if (!work_->told) {
        work_->told = true;
        std::fprintf(stderr,
                     "tarnwick: the show's bitmap operators would do more than %lld pixel operations at once; a %d x "
                     "%d bitmap is left empty\n",
                     static_cast<long long>(work_->limit()), bitmap_.width(), bitmap_.height());
    }
    bitmap_.resize({0, 0});
    return false;
}

Pixel blendOver(Pixel generated, Pixel under) {
    uint32_t a = generated.a;
    // k approximates (255 - a)(255 - under.a) / 255 with a shift; a = 0 over under.a = 0 gives k =
    // 65025 >> 8 = 254, so alpha is 1.
    uint32_t k = ((255 - a) * (255u - under.a)) >> 8;
    uint32_t alpha = 255 - k;
    // w is the generated colour's share out of 255: a = 128 over an opaque pixel gives alpha 255
    // and w = 128, so red 255 over red 0 becomes 255 * 255 * 128 / 65025 = 128.
    uint32_t w = alpha == 0 ? 0 : (a * 255) / alpha;
    auto channel = [w](uint32_t c, uint32_t underC) {
        return uint8_t((c * 255 * w) / 65025 + (underC * (255 - w)) / 255);
    };
    return Pixel{channel(generated.r, under.r), channel(generated.g, under.g), channel(generated.b, under.b),
                 uint8_t(alpha)};
}

}  // namespace tarnwick
