// A bitmap input of hashed pixels for the bitmap benchmarks, so that no two
// neighbours are alike and no filter meets a flat shortcut.
#pragma once

#include "bitmap/BitmapOperator.h"

#include <cstdint>

namespace tarnwick::bench {

class HashedSource final : public BitmapOperator {
public:
    HashedSource(int32_t width, int32_t height, uint32_t seed) : BitmapOperator(width, height) {
        for (int32_t i = 0; i < bitmap_.pixelCount(); ++i) {
            uint32_t h = (uint32_t(i) + seed) * 2654435761u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            bitmap_.pixels()[i] = Pixel{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)};
        }
        markClean();
    }
    int32_t typeId() const override { return -1; }
    void compute() override {}
    void adjustSize() override {}
};

}  // namespace tarnwick::bench
