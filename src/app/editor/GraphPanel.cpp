// The graph: the operators of the selected clip as boxes, each beside the
// operator it feeds, with lines for its children (the tree), its extra
// links and its linked parameters. A click selects an operator; dragging
// the background pans and the wheel zooms.
#include "app/editor/Editor.h"

#include "app/editor/GraphLayout.h"
#include "app/editor/ShowIndex.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace tarnwick {

void Editor::graphPanel(const PanelRect& rect) {
    beginPanel("Graph", rect, true);
    const ShowModel& show = session_.show();
    const OperatorNode* root = nullptr;
    // The clip's operator is found through the source's tracks, with each index checked, and its
    // position in project order picks the node.
    if (selection_.track >= 0 && size_t(selection_.track) < show.tracks.size()) {
        const TrackRecord& track = show.tracks[size_t(selection_.track)];
        if (selection_.clip >= 0 && size_t(selection_.clip) < track.clips.size()) {
            if (std::optional<int32_t> index = projectIndexOf(show, track.clips[size_t(selection_.clip)].op)) {
                root = session_.operators()[size_t(*index)];
            }
        }
    }
    if (!root) {
        ImGui::TextUnformatted("Select a clip in the timeline to see its operators.");
        ImGui::End();
        return;
    }
    const GraphLayout layout = layOutGraph(show, *root);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // The view is fitted again only when the shown clip changes, so pan and zoom persist while the
    // same clip stays selected.
    if (graphRoot_ != root) {
        graphRoot_ = root;
        float right = 0;
        float bottom = 0;
        for (const GraphBox& box : layout.boxes) {
            right = std::max(right, box.x + GraphLayout::BOX_WIDTH);
            bottom = std::max(bottom, box.y + GraphLayout::BOX_HEIGHT);
        }
        // The zoom fits the whole layout inside the canvas with an 8-pixel margin on each side,
        // but never goes above 1 or below 0.4. Example: a layout 550 wide in a 291-wide canvas
        // gives 275 / 550 = 0.5 across, and the smaller of this and the vertical ratio is taken.
        graphZoom_ = std::clamp(std::min((size.x - 16) / right, (size.y - 16) / bottom), 0.4f, 1.0f);
        graphPanX_ = 8;
        graphPanY_ = 8;
    }
    // One invisible button spans the canvas and takes left and right presses; the boxes are drawn
    // over it and tested against the pointer by hand.
    ImGui::InvisibleButton("graph", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered() && io.MouseWheel != 0) {
        // Each wheel notch multiplies the zoom by 1.2, kept within 0.2 and 4.
        const float zoom = std::clamp(graphZoom_ * std::pow(1.2f, io.MouseWheel), 0.2f, 4.0f);
        // Keep the point under the pointer where it is.
        const float mx = io.MousePos.x - origin.x;
        const float my = io.MousePos.y - origin.y;
        // The graph point under the pointer is (mx - pan) / zoom; solving for the new pan keeps it
        // at mx. Example: mx 100, pan 0, zoom 1 going to 1.2 gives pan 100 - 100 * 1.2 = -20.
        graphPanX_ = mx - (mx - graphPanX_) * zoom / graphZoom_;
        graphPanY_ = my - (my - graphPanY_) * zoom / graphZoom_;
        graphZoom_ = zoom;
    }
    const auto toScreen = [&](float x, float y) {
        return ImVec2(origin.x + graphPanX_ + x * graphZoom_, origin.y + graphPanY_ + y * graphZoom_);
    };
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // Clipped to the canvas so panned or zoomed content stays inside it.
    draw.PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    for (const GraphEdge& edge : layout.edges) {
        const GraphBox& from = layout.boxes[size_t(edge.from)];
        const GraphBox& to = layout.boxes[size_t(edge.to)];
        // Each line runs from the middle of the feeding box's right edge to the middle of the fed
        // box's left edge.
        const ImVec2 a = toScreen(from.x + GraphLayout::BOX_WIDTH, from.y + GraphLayout::BOX_HEIGHT / 2);
        const ImVec2 b = toScreen(to.x, to.y + GraphLayout::BOX_HEIGHT / 2);
        const ImU32 color = edge.kind == GraphEdgeKind::Child    ? IM_COL32(150, 150, 160, 255)
                            : edge.kind == GraphEdgeKind::Extra ? IM_COL32(230, 180, 60, 255)
                                                                : IM_COL32(90, 200, 120, 255);
        // Control points pulled 40 graph units sideways give the curve its S shape, scaled with
        // the zoom.
        const float bend = 40 * graphZoom_;
        draw.AddBezierCubic(a, ImVec2(a.x + bend, a.y), ImVec2(b.x - bend, b.y), b, color, 1.5f);
    }
    int32_t pressed = -1;
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        const GraphBox& box = layout.boxes[i];
        const ImVec2 a = toScreen(box.x, box.y);
        const ImVec2 b = toScreen(box.x + GraphLayout::BOX_WIDTH, box.y + GraphLayout::BOX_HEIGHT);
        const std::optional<int32_t> index = projectIndexOf(show, box.node);
        const bool selected = index && *index == selection_.op;
        draw.AddRectFilled(a, b, selected ? IM_COL32(200, 140, 60, 255) : IM_COL32(55, 60, 75, 255), 4);
        draw.AddRect(a, b, IM_COL32(15, 15, 15, 255), 4);
        // Each box clips its own text so long names stop at the box edge.
        draw.PushClipRect(a, b, true);
        const float textSize = ImGui::GetFontSize() * graphZoom_;
        draw.AddText(ImGui::GetFont(), textSize, ImVec2(a.x + 4 * graphZoom_, a.y + 2 * graphZoom_),
                     IM_COL32(255, 255, 255, 255), displayName(show, *box.node).c_str());
        // The type line sits 13 units below the name line.
        draw.AddText(ImGui::GetFont(), textSize, ImVec2(a.x + 4 * graphZoom_, a.y + (4 + 13) * graphZoom_),
                     IM_COL32(180, 180, 190, 255), std::string(box.node->type->name).c_str());
        draw.PopClipRect();
        // Later boxes overwrite pressed, so the last box drawn under the pointer wins; a box with
        // no position in project order cannot be chosen.
        if (io.MousePos.x >= a.x && io.MousePos.x < b.x && io.MousePos.y >= a.y && io.MousePos.y < b.y && index) {
            pressed = *index;
        }
    }
    draw.PopClipRect();
    // The selection changes only on the frame the press begins.
    if (ImGui::IsItemActivated() && pressed >= 0) selection_.op = pressed;
    // Dragging pans, from the background or with the right button anywhere.
    if (ImGui::IsItemActive() && (pressed < 0 || ImGui::IsMouseDown(ImGuiMouseButton_Right))) {
        graphPanX_ += io.MouseDelta.x;
        graphPanY_ += io.MouseDelta.y;
    }
    ImGui::End();
}

}  // namespace tarnwick
