// The parameters panel: the selected operator's fields with their kind, units,
// allowed values and meaning from the class's own declaration; constants
// edited by dragging, picking a colour or choosing a named value, shown live
// while the drag goes on and written into the source when it ends.
#include "app/editor/Editor.h"

#include "app/editor/ParameterValues.h"
#include "app/editor/ShowIndex.h"
#include "authoring/OperatorReference.h"
#include "core/Operator.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tarnwick {

namespace {

// Gives the kind column's label for each field type.
const char* kindName(FieldType type) {
    switch (type) {
    case FieldType::Color: return "colour";
    case FieldType::Float: return "number";
    case FieldType::Int: return "integer";
    case FieldType::Vector2Int: return "2 integers";
    case FieldType::Vector3Int: return "3 integers";
    case FieldType::Vector2Float: return "2 numbers";
    case FieldType::Vector3Float: return "3 numbers";
    case FieldType::Vector4Float: return "4 numbers";
    case FieldType::RawInt32: return "stored integer";
    case FieldType::RawString: return "stored text";
    case FieldType::RawPng: return "stored picture";
    case FieldType::RawMesh: return "stored mesh";
    case FieldType::OwnFloat: return "number";
    }
    // Returned for a value outside the listed types.
    return "";
}

// Draws the widget of a constant; true while it changes the value.
bool constantWidget(FieldType type, const std::string& allowed, std::vector<int32_t>& units) {
    const int32_t count = componentCount(type);
    // When liveUnits found fewer components than the kind has, no widget is drawn and nothing
    // changes.
    if (int32_t(units.size()) != count) return false;
    if (type == FieldType::Color) {
        float rgba[4];
        // Colour bytes map to 0..1 for the picker and back, clamped and rounded, so 128 shows as
        // about 0.502 and returns as 128.
        for (int32_t c = 0; c < 4; ++c) rgba[c] = float(units[size_t(c)]) / 255.0f;
        if (!ImGui::ColorEdit4("##value", rgba, ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_Uint8)) return false;
        for (int32_t c = 0; c < 4; ++c) units[size_t(c)] = int32_t(std::lround(std::clamp(rgba[c], 0.0f, 1.0f) * 255));
        return true;
    }
    if (holdsFixedPoint(type)) {
        float values[4];
        // Fixed-point units show as decimals and drag by 0.01 per pixel; the result is rounded
        // back to 1/1024 units, so 1.3 becomes 1331.
        for (int32_t c = 0; c < count; ++c) values[c] = float(units[size_t(c)]) / 1024.0f;
        if (!ImGui::DragScalarN("##value", ImGuiDataType_Float, values, count, 0.01f, nullptr, nullptr, "%.4g")) {
            return false;
        }
        for (int32_t c = 0; c < count; ++c) units[size_t(c)] = int32_t(std::lround(double(values[c]) * 1024.0));
        return true;
    }
    // Only a plain integer field whose allowed-values text yields choices gets a combo box.
    std::vector<Enumerant> named = type == FieldType::Int ? enumerantsOf(allowed) : std::vector<Enumerant>{};
    if (!named.empty()) {
        // A value with no name shows as its number alone.
        std::string current = std::to_string(units[0]);
        for (const Enumerant& e : named) {
            if (e.value == units[0]) current = std::to_string(e.value) + " " + e.name;
        }
        bool changed = false;
        if (ImGui::BeginCombo("##value", current.c_str())) {
            for (const Enumerant& e : named) {
                const std::string label = std::to_string(e.value) + " " + e.name;
                if (ImGui::Selectable(label.c_str(), e.value == units[0])) {
                    units[0] = e.value;
                    changed = true;
                }
            }
            ImGui::EndCombo();
        }
        return changed;
    }
    // Other integers drag by 0.2 per pixel.
    return ImGui::DragScalarN("##value", ImGuiDataType_S32, units.data(), count, 0.2f);
}

}  // namespace

void Editor::parametersPanel(const PanelRect& rect) {
    beginPanel("Parameters", rect);
    const std::vector<const OperatorNode*>& operators = session_.operators();
    // A selection outside the current operator order shows a hint instead of fields.
    if (selection_.op < 0 || size_t(selection_.op) >= operators.size()) {
        ImGui::TextUnformatted("Select a clip in the timeline or an operator in the graph.");
        ImGui::End();
        return;
    }
    const OperatorNode& node = *operators[size_t(selection_.op)];
    // May be null; then every editable parameter shows as not in the live project.
    Operator* live = session_.liveOperator(selection_.op);
    const std::string name = displayName(session_.show(), node);
    ImGui::Text("%s  (%s, %s)", name.c_str(), std::string(node.type->name).c_str(),
                std::string(familyName(findOperatorType(node.type->id)->family)).c_str());

    if (ImGui::BeginTable("fields", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
        ImGui::TableSetupColumn("parameter", ImGuiTableColumnFlags_WidthFixed, 130);
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("kind", ImGuiTableColumnFlags_WidthFixed, 150);
        const std::span<const PayloadField> payload = node.type->payload;
        // Walks the schema and the source's fields together, stopping at the shorter.
        for (size_t i = 0; i < payload.size() && i < node.fields.size(); ++i) {
            const PayloadField& field = payload[i];
            const FieldDoc doc = splitFieldDoc(field.doc);
            ImGui::PushID(int(i));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(std::string(field.name).c_str());
            if (ImGui::IsItemHovered()) {
                std::string help(doc.meaning);
                if (!doc.units.empty()) help += "\nunits: " + std::string(doc.units);
                if (!doc.allowed.empty()) help += "\nallowed: " + std::string(doc.allowed);
                ImGui::SetTooltip("%s", help.c_str());
            }
            ImGui::TableNextColumn();
            // A negative width leaves 130 pixels to the right of the widget for the buttons after
            // it.
            ImGui::SetNextItemWidth(-130);
            const auto* value = std::get_if<ParameterValue>(&node.fields[i].content);
            Operator* parameter = live ? parameterOperator(*live, payload, i) : nullptr;
            // Stored fields show their source content and are not edited here.
            if (const auto* number = std::get_if<int32_t>(&node.fields[i].content)) {
                ImGui::Text("%d", *number);
            } else if (const auto* text = std::get_if<std::string>(&node.fields[i].content)) {
                ImGui::Text("\"%s\"", text->c_str());
            } else if (const auto* picture = std::get_if<PngImage>(&node.fields[i].content)) {
                ImGui::TextDisabled("picture, %zu bytes", picture->bytes.size());
            } else if (const auto* mesh = std::get_if<MeshRecord>(&node.fields[i].content)) {
                ImGui::TextDisabled("mesh, %zu faces", mesh->faces.size());
            } else if (!value || !parameter) {
                ImGui::TextDisabled("not in the live project");
            } else if (value->tag == LINKED_TAG) {
                ImGui::Text("link %s", referenceText(value->link).c_str());
            } else if (value->tag == ANIMATED_TAG) {
                // An animated parameter offers one button per curve, each setting curve_ to that
                // curve of this operator's field.
                for (size_t c = 0; c < value->curves.size(); ++c) {
                    ImGui::PushID(int(c));
                    const std::string label = value->curves.size() == 1 ? "curve" : "curve " + std::to_string(c);
                    if (ImGui::SmallButton(label.c_str())) {
                        curve_ = CurveChoice{selection_.op,
                                             {session_.addressOf(selection_.op), std::string(field.name), int32_t(c)}};
                    }
                    ImGui::SameLine();
                    ImGui::PopID();
                }
                // Replaces the curves with the value they give the live operator now.
                if (ImGui::SmallButton("to constant")) {
                    commitParameter(selection_.op, std::string(field.name),
                                    valueText(field.type, liveUnits(*parameter, field.type)));
                }
            } else {
                std::vector<int32_t> units = liveUnits(*parameter, field.type);
                // While the widget changes, the value reaches only the live project through
                // preview; the source is written once the edit ends.
                if (constantWidget(field.type, std::string(doc.allowed), units)) {
                    session_.preview(selection_.op, parameterIndex(payload, i), units);
                }
                // Commits when a drag ends, or when an edit finishes within a single frame.
                if (ImGui::IsItemDeactivatedAfterEdit() ||
                    (ImGui::IsItemEdited() && !ImGui::IsItemActive())) {
                    commitParameter(selection_.op, std::string(field.name), valueText(field.type, units));
                }
                if (ImGui::SmallButton("to curve")) {
                    // A curve holding the constant, one per component, on
                    // which the author adds keys.
                    std::string text = componentCount(field.type) > 1 ? "(" : "";
                    const std::vector<int32_t> now = liveUnits(*parameter, field.type);
                    // Each component becomes a curve with one key at time 0 holding its current
                    // value, written as a number for fixed-point kinds and as an integer
                    // otherwise. Example: a Vector2Float at (1, 0.5) writes (curve linear hold
                    // hold { 0 -> 1 }, curve linear hold hold { 0 -> 0.5 }).
                    for (size_t c = 0; c < now.size(); ++c) {
                        text += (c ? ", " : "") + std::string("curve linear hold hold { 0 -> ") +
                                valueText(holdsFixedPoint(field.type) ? FieldType::Float : FieldType::Int, {now[c]}) +
                                " }";
                    }
                    commitParameter(selection_.op, std::string(field.name),
                                    text + (componentCount(field.type) > 1 ? ")" : ""));
                }
                // A value at its default is marked beside its widget.
                if (value->tag == KEEP_TAG) {
                    ImGui::SameLine();
                    ImGui::TextDisabled("default");
                }
            }
            ImGui::TableNextColumn();
            std::string kind = kindName(field.type);
            // The field's units, when its declaration gives them, follow the kind.
            if (!doc.units.empty()) kind += ", " + std::string(doc.units);
            ImGui::TextUnformatted(kind.c_str());
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

}  // namespace tarnwick
