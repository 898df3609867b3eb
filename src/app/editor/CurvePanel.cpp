// The curve editor: the keys of the chosen curve over time with the
// playhead and, with a tempo, the beat grid. Dragging a key moves it in time
// (snapped to beats) and value; a double click adds a key, a right click
// deletes one; the combos change the interpolation and the before and
// after modes. Every change is an edit of the source.
#include "app/editor/Editor.h"

#include "authoring/SourceVocabulary.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnwick {

namespace {

// Prints with four decimals, then strips trailing zeros and a bare point: 0.5 gives "0.5000" then
// "0.5", and 2 gives "2.0000" then "2". The loop stops at the point at the latest, because "%.4f"
// always writes one. A tiny negative such as -0.00001 prints as "-0.0000" and strips to "-0",
// which becomes "0".
std::string decimalText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string written = text;
    while (written.back() == '0') written.pop_back();
    if (written.back() == '.') written.pop_back();
    return written == "-0" ? "0" : written;
}

// A combo over names; the chosen one, or nothing when unchanged.
std::optional<std::string> modeCombo(const char* label, std::span<const std::string_view> names, int32_t current) {
    // An index outside names shows as its number, so current 7 with five names shows "7". Clicking
    // the already current entry still returns its name, so that counts as a change too.
    const std::string shown =
        current >= 0 && size_t(current) < names.size() ? std::string(names[size_t(current)]) : std::to_string(current);
    std::optional<std::string> chosen;
    ImGui::SetNextItemWidth(110);
    if (ImGui::BeginCombo(label, shown.c_str())) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (ImGui::Selectable(std::string(names[i]).c_str(), int32_t(i) == current)) chosen = std::string(names[i]);
        }
        ImGui::EndCombo();
    }
    return chosen;
}

}  // namespace

// Finds the chosen curve: the operator by its project index, the payload field named by the
// address's parameter, which must hold an animated value that has the address's component. Any
// failed step shows the hint instead of the editor.
void Editor::curvePanel(const PanelRect& rect, float showTime) {
    beginPanel("Curve", rect, true);
    const CurveRecord* curve = nullptr;
    if (curve_ && curve_->op >= 0 && size_t(curve_->op) < session_.operators().size()) {
        const OperatorNode& node = *session_.operators()[size_t(curve_->op)];
        // Bounded by both sizes, so only fields that have a payload entry are looked at.
        for (size_t i = 0; i < node.type->payload.size() && i < node.fields.size(); ++i) {
            if (node.type->payload[i].name != curve_->address.parameter) continue;
            const auto* value = std::get_if<ParameterValue>(&node.fields[i].content);
            if (value && value->tag == ANIMATED_TAG && size_t(curve_->address.component) < value->curves.size()) {
                curve = &value->curves[size_t(curve_->address.component)];
            }
        }
    }
    if (!curve) {
        ImGui::TextUnformatted("Choose \"curve\" beside an animated parameter in the parameters panel.");
        ImGui::End();
        return;
    }
    const CurveAddress address = curve_->address;
    ImGui::Text("%s  component %d", address.parameter.c_str(), address.component);
    ImGui::SameLine();
    CurveModes modes;
    modes.interpolation = modeCombo("##interpolation", INTERPOLATOR_NAMES, curve->interpolator);
    ImGui::SameLine();
    modes.before = modeCombo("before##mode", MAPPER_NAMES, curve->before);
    ImGui::SameLine();
    modes.after = modeCombo("after##mode", MAPPER_NAMES, curve->after);
    // The panel ends right after the edit, so nothing below reads curve, a pointer into the
    // operator's fields taken before the edit.
    if (modes.interpolation || modes.before || modes.after) {
        report(session_.setCurveModes(address, modes), "curve modes changed");
        ImGui::End();
        return;
    }

    // The view: every key with a margin, and the playhead.
    const auto keyTime = [&](size_t k) {
        // A key's exact seconds when the curve keeps one for it, otherwise its stored time divided
        // by 1024; stored time 2048 gives 2.0 s. Key values use the same 1024 scale.
        return k < curve->exactTimes.size() ? curve->exactTimes[k] : double(curve->keys[k].time) / 1024.0;
    };
    // The time range starts at the playhead and the value range at 0 to 1, and both only widen
    // over the keys, so the playhead and the zero line always lie in view.
    double t0 = showTime;
    double t1 = showTime;
    double v0 = 0;
    double v1 = 1;
    for (size_t k = 0; k < curve->keys.size(); ++k) {
        t0 = std::min(t0, keyTime(k));
        t1 = std::max(t1, keyTime(k));
        v0 = std::min(v0, double(curve->keys[k].value) / 1024.0);
        v1 = std::max(v1, double(curve->keys[k].value) / 1024.0);
    }
    // Margins are 8% of the time span but at least 0.5 s, and 12% of the value span but at least
    // 0.1. Keys from 0 to 10 s with the playhead at 3 give a margin of 0.8 and a view of -0.8 to
    // 10.8 s. The minimums also keep both ranges wider than zero, so the mappings below never
    // divide by zero.
    const double timeMargin = std::max(0.5, (t1 - t0) * 0.08);
    t0 -= timeMargin;
    t1 += timeMargin;
    const double valueMargin = std::max(0.1, (v1 - v0) * 0.12);
    v0 -= valueMargin;
    v1 += valueMargin;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // Screen y grows downward, so values are flipped: v0 maps to the bottom edge. timeAt and
    // valueAt invert xOf and yOf.
    const auto xOf = [&](double t) { return origin.x + float((t - t0) / (t1 - t0)) * size.x; };
    const auto yOf = [&](double v) { return origin.y + size.y - float((v - v0) / (v1 - v0)) * size.y; };
    const auto timeAt = [&](float x) { return t0 + double(x - origin.x) / size.x * (t1 - t0); };
    const auto valueAt = [&](float y) { return v0 + double(origin.y + size.y - y) / size.y * (v1 - v0); };

    // One invisible button covers the whole area and takes left and right clicks; the draw-list
    // calls below add no items, so the later IsItem checks all refer to this button.
    ImGui::InvisibleButton("curve", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const ImGuiIO& io = ImGui::GetIO();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    draw.AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(24, 24, 28, 255));
    if (std::optional<double> tempo = session_.tempo()) {
        const TimelineView view{t0, origin.x, double(size.x) / (t1 - t0)};
        // Grid lines start at zero at the earliest, never before the show starts; bar starts are
        // drawn brighter than beats.
        for (const GridLine& line : beatGrid(view, std::max(0.0, t0), t1, *tempo)) {
            draw.AddLine(ImVec2(xOf(line.seconds), origin.y), ImVec2(xOf(line.seconds), origin.y + size.y),
                         line.barStart ? IM_COL32(80, 80, 92, 255) : IM_COL32(45, 45, 52, 255));
        }
    }
    draw.AddLine(ImVec2(origin.x, yOf(0)), ImVec2(origin.x + size.x, yOf(0)), IM_COL32(90, 90, 90, 255));

    // A key being dragged shows where it would go.
    std::optional<size_t> dragged = keyDrag_ ? std::optional<size_t>(keyDrag_->key) : std::nullopt;
    const auto shownKey = [&](size_t k) {
        ImVec2 at(xOf(keyTime(k)), yOf(double(curve->keys[k].value) / 1024.0));
        if (dragged && *dragged == k && ImGui::IsItemActive()) {
            at = ImVec2(xOf(snapToBeat(timeAt(io.MousePos.x), session_.tempo())), io.MousePos.y);
        }
        return at;
    };
    for (size_t k = 0; k + 1 < curve->keys.size(); ++k) {
        draw.AddLine(shownKey(k), shownKey(k + 1), IM_COL32(110, 200, 240, 255), 2);
    }
    std::optional<size_t> hovered;
    // A key counts as hovered within 6 pixels on both axes; when keys overlap, the last one wins.
    for (size_t k = 0; k < curve->keys.size(); ++k) {
        const ImVec2 at = shownKey(k);
        const bool near = std::abs(io.MousePos.x - at.x) < 6 && std::abs(io.MousePos.y - at.y) < 6;
        if (near) hovered = k;
        draw.AddCircleFilled(at, 5, near ? IM_COL32(255, 200, 80, 255) : IM_COL32(230, 230, 230, 255));
    }
    const float playheadX = xOf(showTime);
    draw.AddLine(ImVec2(playheadX, origin.y), ImVec2(playheadX, origin.y + size.y), IM_COL32(255, 80, 60, 255), 2);
    draw.PopClipRect();

    // A left press starts a drag only when it lands on a key; a press anywhere else clears any
    // leftover drag.
    if (ImGui::IsItemActivated() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        keyDrag_.reset();
        if (hovered) keyDrag_ = KeyDrag{*hovered};
    }
    // On release the key moves only if the pointer moved after the press, so a plain click on a
    // key changes nothing. The new time is snapped to a beat and both time and value go to the
    // source as text.
    if (ImGui::IsItemDeactivated() && keyDrag_) {
        const size_t k = keyDrag_->key;
        keyDrag_.reset();
        if (ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0).x != 0 ||
            ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0).y != 0) {
            KeyText change;
            change.time = timeText(snapToBeat(timeAt(io.MousePos.x), session_.tempo()));
            change.value = decimalText(valueAt(io.MousePos.y));
            report(session_.setKey(address, int32_t(k), change), "key moved to " + *change.time);
        }
    } else if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !hovered) {
        KeyText key;
        key.time = timeText(snapToBeat(timeAt(io.MousePos.x), session_.tempo()));
        key.value = decimalText(valueAt(io.MousePos.y));
        report(session_.addKey(address, key), "key added at " + *key.time);
    } else if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right) && hovered) {
        report(session_.deleteKey(address, int32_t(*hovered)), "key deleted");
    }
    ImGui::End();
}

}  // namespace tarnwick
