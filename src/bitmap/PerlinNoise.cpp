#include "bitmap/PerlinNoise.h"

#include "base/HashNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnwick {

namespace {

// 1 - h / 2^30 for the lattice hash h, so values lie in -1..1.
float latticeValue(int32_t n) { return float(1.0 - double(hashNoise(n)) * 9.313225746154785e-10); }

// floor(x) as a lattice coordinate. Lattice arithmetic wraps modulo 2^32, so
// the one coordinate that can reach 2^31 (at the highest octave) wraps too.
int32_t latticeCoordinate(float floored) { return int32_t(uint32_t(int64_t(floored))); }

// Where the sample columns of one coordinate set fall on the lattice at one
// octave. The columns of a row share their lattice cells, so each cell is
// hashed once per row instead of four times per pixel: column j lies in the
// cell listed at slot[j], and the cell to its right is listed at slot[j] + 1.
struct ColumnCells {
    std::vector<int32_t> cells;
    std::vector<int32_t> slot;
    std::vector<float> fraction;
};

ColumnCells locateColumns(const std::vector<float>& coordinates, float frequency) {
    ColumnCells located;
    located.slot.reserve(coordinates.size());
    located.fraction.reserve(coordinates.size());
    for (float c : coordinates) {
        float x = c * frequency;
        float floored = std::floor(x);
        int32_t cell = latticeCoordinate(floored);
        int32_t previousSlot = located.slot.empty() ? -1 : located.slot.back();
        int32_t slot;
        if (previousSlot >= 0 && cell == located.cells[size_t(previousSlot)]) {
            slot = previousSlot;
        } else if (previousSlot >= 0 && cell == located.cells[size_t(previousSlot) + 1]) {
            slot = previousSlot + 1;
            located.cells.push_back(int32_t(uint32_t(cell) + 1));
        } else {
            slot = int32_t(located.cells.size());
            located.cells.push_back(cell);
            located.cells.push_back(int32_t(uint32_t(cell) + 1));
        }
        located.slot.push_back(slot);
        located.fraction.push_back(x - floored);
    }
    return located;
}

// Fractal sums along one row of samples for one coordinate set of columns.
class FractalRow {
public:
    FractalRow(const std::vector<float>& columns, int32_t octaves, int32_t seed, float persistenceFactor,
               float amplitude)
        : seedTerm_(int32_t(uint32_t(seed) * 137u)), persistenceFactor_(persistenceFactor), amplitude_(amplitude) {
        size_t widest = 0;
        float frequency = 1.0f;
        for (int32_t k = 0; k < octaves; ++k, frequency *= 2.0f) {
            octaves_.push_back(locateColumns(columns, frequency));
            widest = std::max(widest, octaves_.back().cells.size());
        }
        lineA_.resize(widest);
        lineB_.resize(widest);
    }

    // out[j] = the octave sum at (column j, y) plus 0.5, accumulated octave by
    // octave in the order a single sample would be.
    void compute(float y, float* out) {
        size_t count = octaves_.empty() ? 0 : octaves_.front().slot.size();
        std::fill_n(out, count, 0.0f);
        float frequency = 1.0f;
        float weight = 1.0f;
        for (const ColumnCells& octave : octaves_) {
            float scaledY = y * frequency;
            float floored = std::floor(scaledY);
            float fy = scaledY - floored;
            uint32_t base = uint32_t(latticeCoordinate(floored)) * 57u + uint32_t(seedTerm_);
            for (size_t s = 0; s < octave.cells.size(); ++s) {
                lineA_[s] = latticeValue(int32_t(uint32_t(octave.cells[s]) + base));
                lineB_[s] = latticeValue(int32_t(uint32_t(octave.cells[s]) + base + 57u));
            }
            const float* a = lineA_.data();
            const float* b = lineB_.data();
            for (size_t j = 0; j < count; ++j) {
                size_t s = size_t(octave.slot[j]);
                float fx = octave.fraction[j];
                float value = (1 - fy) * ((1 - fx) * a[s] + fx * a[s + 1]) + fy * ((1 - fx) * b[s] + fx * b[s + 1]);
                out[j] += value * amplitude_ * weight;
            }
            frequency *= 2.0f;
            weight *= persistenceFactor_;
        }
        for (size_t j = 0; j < count; ++j) out[j] += 0.5f;
    }

private:
    int32_t seedTerm_;
    float persistenceFactor_;
    float amplitude_;
    std::vector<ColumnCells> octaves_;
    std::vector<float> lineA_;
    std::vector<float> lineB_;
};

// trunc(low x (1 - k) + high x k); NaN (from a runaway persistence) gives 0.
uint8_t blendChannel(uint8_t low, uint8_t high, float k) {
    float value = float(low) * (1 - k) + float(high) * k;
    if (value >= 255.0f) return 255;
    return value > 0.0f ? uint8_t(value) : 0;
}

}  // namespace

PerlinNoise::PerlinNoise(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void PerlinNoise::compute() {
    int32_t persistenceValue = persistence.getValue();
    int32_t octaveCount = std::min(octaves.getValue(), MAX_OCTAVES);
    int32_t seedValue = seed.getValue();
    bool tiles = seamless.getValue() == 1;
    Color low = colorLow.getValue();
    Color high = colorHigh.getValue();
    executedInput(0);
    adjustSize();
    // Each octave visits every pixel, four times over when tiling.
    if (!chargeWork(int64_t(std::max(octaveCount, 1)) * (tiles ? 4 : 1))) return;
    if (!reserveScratch(samplesBytes_, int64_t(bitmap_.pixelCount()) * int64_t(sizeof(float)))) return;

    persistenceFactor = float(persistenceValue) / 255.0f;
    float sum = 0.0f;
    float power = 1.0f;
    for (int32_t i = 0; i <= octaveCount; ++i, power *= persistenceFactor) sum += power;
    amplitude = 1.0f / (2.0f * sum);

    int32_t pixelCount = bitmap_.pixelCount();
    if (samples_.size() != size_t(pixelCount)) samples_.assign(size_t(pixelCount), 0.0f);
    if (pixelCount > 0) {
        int32_t width = bitmap_.width();
        int32_t height = bitmap_.height();
        size_t columns = size_t(width);
        std::vector<float> u(columns);
        std::vector<float> uLeft(columns);
        for (int32_t x = 0; x < width; ++x) {
            u[size_t(x)] = float(x) / float(width);
            uLeft[size_t(x)] = u[size_t(x)] - 1;
        }
        int32_t activeOctaves = std::max(octaveCount, 0);
        FractalRow here(u, activeOctaves, seedValue, persistenceFactor, amplitude);
        FractalRow left(tiles ? uLeft : std::vector<float>{}, activeOctaves, seedValue, persistenceFactor,
                        amplitude);
        auto fractalSums = [&](FractalRow& fractal, float y, std::vector<float>& out) {
            if (activeOctaves > 0) {
                fractal.compute(y, out.data());
            } else {
                std::fill(out.begin(), out.end(), 0.5f);
            }
        };
        std::vector<float> f00(columns), f10(columns), f01(columns), f11(columns);
        for (int32_t y = 0; y < height; ++y) {
            float v = float(y) / float(height);
            float* row = samples_.data() + size_t(y) * size_t(width);
            fractalSums(here, v, f00);
            if (!tiles) {
                std::copy(f00.begin(), f00.end(), row);
                continue;
            }
            // Blending each sample with its copies one period to the left and
            // up makes opposite edges meet.
            fractalSums(left, v, f10);
            fractalSums(here, v - 1, f01);
            fractalSums(left, v - 1, f11);
            for (size_t x = 0; x < columns; ++x) {
                float ux = u[x];
                row[x] = (1 - v) * ((1 - ux) * f00[x] + ux * f10[x]) + v * ((1 - ux) * f01[x] + ux * f11[x]);
            }
        }

        float minimum = 1.0f;
        float maximum = 0.0f;
        for (float s : samples_) {
            if (s < minimum) minimum = s;
            if (s > maximum) maximum = s;
        }
        // A flat field (no octaves) has no range to stretch: it takes colorLow.
        float scale = maximum > minimum ? 1 / (maximum - minimum) : 0.0f;
        Pixel* out = bitmap_.pixels();
        for (size_t i = 0; i < samples_.size(); ++i) {
            float k = (samples_[i] - minimum) * scale;
            out[i] = Pixel{blendChannel(low.r, high.r, k), blendChannel(low.g, high.g, k),
                           blendChannel(low.b, high.b, k), blendChannel(low.a, high.a, k)};
        }
    }
}

}  // namespace tarnwick
