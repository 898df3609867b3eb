// The overlay on Dear ImGui's draw lists and its fixed-function OpenGL back
// end, without any of its windows: plain boxes and text need no layout.
#include "platform/window/ScreenOverlay.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tarnwick {

namespace {

// textSize scales this by the window height in steps of 500 pixels, never below one step: a height
// of 1080 gives round(2.16) = 2, so 26 pixels, and 720 gives 13.
constexpr float BASE_TEXT_SIZE = 13.0f;

struct Tone {
    ImU32 text;
    ImU32 box;
};

// Error panels get reddish text on a dark red box; every other tone gets white on black.
Tone toneColors(OverlayTone tone) {
    if (tone == OverlayTone::Error) return {IM_COL32(255, 170, 160, 255), IM_COL32(60, 0, 0, 225)};
    return {IM_COL32(255, 255, 255, 255), IM_COL32(0, 0, 0, 200)};
}

// Stands for any code point that cannot be decoded or drawn, written as one ASCII byte.
constexpr char32_t NOT_DRAWN = U'?';

// The code point that starts at text[at] and the bytes it takes; NOT_DRAWN
// for a byte that starts no well-formed UTF-8 sequence (overlong forms and
// surrogates included), which then takes one byte.
std::pair<char32_t, size_t> decodeAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    // Continuation bytes (0x80 to 0xBF) give length 0, and leads above 0xF4 would exceed 0x10FFFF.
    // A sequence cut off by the end of the text is rejected too.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {NOT_DRAWN, 1};
    // The lead keeps its low 7 - length bits. For "é" (C3 A9): C3 & 0x1F = 3, then (3 << 6) | 0x29
    // = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {NOT_DRAWN, 1};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length, so an overlong form such as C0 80, decoding to 0 when 0x80 is the least,
    // is refused.
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {NOT_DRAWN, 1};
    return {code, length};
}

// The built-in font draws printable ASCII and Latin-1.
void appendDrawable(std::string& out, char32_t code) {
    if (code == U'\t') code = U' ';
    if (code >= 0x20 && code < 0x7F) {
        out += char(code);
    } else if (code >= 0xA0 && code <= 0xFF) {
        // Latin-1 goes back out as two-byte UTF-8, the form ImGui reads: 0xE9 becomes C3 A9.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(NOT_DRAWN);
    }
}

}  // namespace

ScreenText fitToScreen(std::string_view text, int32_t maxLines, int32_t maxColumns) {
    ScreenText fitted;
    // With no room, the result is empty, and it counts as cut whenever there was text.
    if (maxLines <= 0 || maxColumns <= 0) {
        fitted.cut = !text.empty();
        return fitted;
    }
    int32_t lines = 1;
    int32_t columns = 0;
    bool lineCut = false;
    for (size_t at = 0; at < text.size();) {
        const auto [code, length] = decodeAt(text, at);
        at += length;
        if (code == U'\n') {
            // A newline on the last allowed line ends the text. "..." marks the dropped lines
            // unless this line already ends in one. A final newline is dropped without counting as
            // a cut.
            if (lines == maxLines) {
                if (at < text.size()) {
                    fitted.cut = true;
                    if (!lineCut) fitted.text += "...";
                }
                break;
            }
            fitted.text += '\n';
            ++lines;
            columns = 0;
            lineCut = false;
        } else if (lineCut) {
            continue;
        } else if (columns == maxColumns) {
            fitted.text += "...";
            fitted.cut = true;
            lineCut = true;
        } else {
            appendDrawable(fitted.text, code);
            ++columns;
        }
    }
    return fitted;
}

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
    // Creating a context makes it current, so the caller's context is saved and put back. The
    // OpenGL back end binds to whichever context is current at Init.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    state_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log file is written.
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
    // If the overlay's context was the current one, nothing is left current, since it no longer
    // exists.
    ImGui::SetCurrentContext(previous == state_->context ? nullptr : previous);
}

void ScreenOverlay::draw(std::span<const OverlayPanel> panels) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(state_->context);
    // ImGui needs a positive frame time, and nothing here animates.
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();

    // The foreground list draws without any ImGui window.
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = textSize(state_->height);
    // At 13-pixel text the margin is 6.
    const float margin = std::floor(size * 0.5f);
    const float width = float(state_->width);
    const float height = float(state_->height);
    float topLeftY = margin;
    float bottomY = height - margin;
    int32_t glyphs = 0;
    for (const OverlayPanel& panel : panels) {
        // Glyphs add up across panels. Once the total passes MAX_GLYPHS, that panel and every
        // later one are skipped.
        const std::string text = fitToScreen(panel.text, MAX_LINES, MAX_COLUMNS).text;
        // A glyph for each character: each byte but UTF-8's continuations.
        glyphs += int32_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
        if (glyphs > MAX_GLYPHS) break;
        const Tone tone = toneColors(panel.tone);
        const bool bottom = panel.place == OverlayPlace::Bottom;
        // Bottom panels wrap to the window width less the margins. Top-left panels do not wrap,
        // and their box fits the text.
        const float wrap = bottom ? width - 4 * margin : 0.0f;
        const char* begin = text.data();
        const char* end = begin + text.size();
        ImVec2 extent = font->CalcTextSizeA(size, 1e9f, wrap, begin, end);
        ImVec2 boxMin, boxMax;
        // Bottom panels stack upward from the bottom edge, and top-left panels stack downward,
        // each a margin apart.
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
