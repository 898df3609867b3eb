// The show of the command tests: easy to recognise in any frame.
#pragma once

namespace tarnwick::test {

// A screen target, then an orange layer over the whole screen for the first
// ten seconds.
inline constexpr const char* ORANGE_SHOW = R"(
RenderTarget screen { toTexture = 0 }
Layer2D orange {
    blendSrc = 1
    blendDst = 0
    fillWidth = 1
    BitmapToRender { Canvas { width = 4 height = 4 color = #ff8000ff } }
}
timeline {
    track { clip screen from 0 to 10 }
    track { clip orange from 0 to 10 }
}
)";

}  // namespace tarnwick::test
