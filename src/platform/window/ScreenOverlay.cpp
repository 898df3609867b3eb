// The overlay on Dear ImGui's draw lists and its fixed-function OpenGL back
// end, without any of its windows: plain boxes and text need no layout.
#include "platform/window/ScreenOverlay.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

constexpr float BASE_TEXT_SIZE = 13.0f;

struct Tone {
    ImU32 text;
    ImU32 box;
};

Tone toneColors(OverlayTone tone) {
    if (tone == OverlayTone::Error) return {IM_COL32(255, 170, 160, 255), IM_COL32(60, 0, 0, 225)};
    return {IM_COL32(255, 255, 255, 255), IM_COL32(0, 0, 0, 200)};
}

}  // namespace

struct ScreenOverlay::State {
    ImGuiContext* context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

float ScreenOverlay::textSize(int32_t height) {
    return BASE_TEXT_SIZE * std::max(1.0f, std::round(float(height) / 500.0f));
}

ScreenOverlay::ScreenOverlay(int32_t width, int32_t height) : state_(std::make_unique<State>()) {
    state_->width = width;
    state_->height = height;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(float(width), float(height));
    ImFontConfig font;
    font.SizePixels = textSize(height);
    io.Fonts->AddFontDefault(&font);
    ImGui_ImplOpenGL2_Init();
    ImGui::SetCurrentContext(previous);
}

ScreenOverlay::~ScreenOverlay() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(state_->context);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext(state_->context);
    ImGui::SetCurrentContext(previous == state_->context ? nullptr : previous);
}

void ScreenOverlay::draw(std::span<const OverlayPanel> panels) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(state_->context);
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();

    ImDrawList& list = *ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = textSize(state_->height);
    const float margin = std::floor(size * 0.5f);
    const float width = float(state_->width);
    const float height = float(state_->height);
    float topLeftY = margin;
    float bottomY = height - margin;
    for (const OverlayPanel& panel : panels) {
        const Tone tone = toneColors(panel.tone);
        const bool bottom = panel.place == OverlayPlace::Bottom;
        const float wrap = bottom ? width - 4 * margin : 0.0f;
        const char* begin = panel.text.data();
        const char* end = begin + panel.text.size();
        ImVec2 extent = font->CalcTextSizeA(size, 1e9f, wrap, begin, end);
        ImVec2 boxMin, boxMax;
        if (bottom) {
            boxMin = {margin, bottomY - extent.y - 2 * margin};
            boxMax = {width - margin, bottomY};
            bottomY = boxMin.y - margin;
        } else {
            boxMin = {margin, topLeftY};
            boxMax = {margin + extent.x + 2 * margin, topLeftY + extent.y + 2 * margin};
            topLeftY = boxMax.y + margin;
        }
        list.AddRectFilled(boxMin, boxMax, tone.box);
        list.AddText(font, size, {boxMin.x + margin, boxMin.y + margin}, tone.text, begin, end, wrap);
    }

    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    ImGui::SetCurrentContext(previous);
}

}  // namespace tarnwick
