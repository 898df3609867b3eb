// What the texturing tests share: four texels, red and green in the bottom
// row and blue and white in the top row, spread over a square of side 2 at
// distance 5 and read back quadrant by quadrant.
#pragma once

#include "SceneTestSupport.h"
#include "bitmap/Bitmap.h"
#include "scene/TextureNodes.h"

#include <array>
#include <cstdint>
#include <ostream>

namespace tarnwick::test {

inline constexpr Rgb RED_RGB = {255, 0, 0};
inline constexpr Rgb GREEN_RGB = {0, 255, 0};
inline constexpr Rgb BLUE_RGB = {0, 0, 255};
inline constexpr Rgb WHITE_RGB = {255, 255, 255};
inline constexpr Color WHITE_VERTEX = {255, 255, 255, 255};

// The quadrants of a square of side 2 at distance 5 (columns and rows 19.2
// to 44.8), sampled at their centres: texture coordinates about 0.25 and
// 0.75.
struct Quadrants {
    Rgb bottomLeft, bottomRight, topLeft, topRight;
    friend bool operator==(const Quadrants&, const Quadrants&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Quadrants& q) {
        return out << "bottom " << q.bottomLeft << " " << q.bottomRight << ", top " << q.topLeft << " "
                   << q.topRight;
    }
};

inline constexpr Quadrants AS_STORED = {RED_RGB, GREEN_RGB, BLUE_RGB, WHITE_RGB};

inline Quadrants readQuadrants() {
    return {pixelAt(25, 25), pixelAt(38, 25), pixelAt(25, 38), pixelAt(38, 38)};
}

// Texel (x, y) of the four as a bitmap holds them, row 0 at the top, with
// the alphas of the bottom-left, bottom-right, top-left and top-right texel.
inline Pixel quadrantTexel(int32_t x, int32_t y, std::array<uint8_t, 4> alphas = {255, 255, 255, 255}) {
    const bool top = y == 0;
    const bool right = x == 1;
    const Rgb colors[4] = {RED_RGB, GREEN_RGB, BLUE_RGB, WHITE_RGB};
    const int index = (top ? 2 : 0) + (right ? 1 : 0);
    const Rgb c = colors[index];
    return {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), alphas[size_t(index)]};
}

// The two ways to lay the texture on the square as its first coordinate set
// lays it: SetTexture repeating it, or TextureMap generating s and t from
// object planes that map x and y from -1..1 onto 0..1.
struct TexturingNodes {
    TexturingNodes() {
        textured.wrapS.setValue(GL_REPEAT);
        textured.wrapT.setValue(GL_REPEAT);
        mapped.generateS.setValue(1);
        mapped.generateT.setValue(1);
        mapped.modeS.setValue(GL_OBJECT_LINEAR);
        mapped.modeT.setValue(GL_OBJECT_LINEAR);
        mapped.objectPlaneS.setValue({0.5f, 0, 0, 0.5f});
        mapped.objectPlaneT.setValue({0, 0.5f, 0, 0.5f});
    }
    SceneOperator& pick(bool generated) { return generated ? static_cast<SceneOperator&>(mapped) : textured; }

    SetTexture textured;
    TextureMap mapped;
};

}  // namespace tarnwick::test
