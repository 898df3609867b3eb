#include "authoring/TextDefaults.h"

#include "authoring/SourceVocabulary.h"

#include <array>
#include <string_view>

namespace tarnwick {

namespace {

// Fixed-point units of one.
constexpr int32_t ONE = 1024;

struct DefaultEntry {
    std::string_view className;
    std::string_view parameter;
    // In stream units (fixed-point units, integers or colour bytes), as many
    // as the parameter has components.
    std::array<int32_t, 4> value;
};

// Only where the class default draws nothing: a zero scale or zoom
// collapses the picture, a zero size or too few grid vertices make no face,
// a light of no colour or intensity lights nothing. A material's colours
// stay black: a material that only glows (emission) is meant so.
constexpr DefaultEntry DEFAULTS[] = {
    {"Camera", "fov", {45 * ONE}},
    {"Camera", "zoom", {ONE, ONE}},
    // The aspect is handled apart: the settings' receiver when there is one.
    {"Camera", "aspect", {1365}},
    {"Camera", "nearPlane", {102}},
    {"Camera", "farPlane", {100 * ONE}},
    {"SceneTransform", "scale", {ONE, ONE, ONE}},
    {"SceneTransformUV", "scale", {ONE, ONE, ONE}},
    {"SceneMultiply", "count", {1}},
    {"SceneMultiply", "scaleStep", {ONE, ONE, ONE}},
    {"MeshTransform", "scale", {ONE, ONE, ONE}},
    {"MeshMultiply", "count", {1}},
    {"MeshMultiply", "scale", {ONE, ONE, ONE}},
    {"EmitTransform", "scale", {ONE, ONE, ONE}},
    {"PhysicsTransform", "scale", {ONE, ONE, ONE}},
    {"Cube", "segments", {2, 2, 2}},
    {"Cube", "size", {ONE, ONE, ONE}},
    {"Plane", "segments", {2, 2}},
    {"Plane", "size", {ONE, ONE}},
    {"Sphere", "segments", {32, 16}},
    {"Sphere", "radius", {ONE, ONE, ONE}},
    {"Cylinder", "segments", {32, 2}},
    {"Cylinder", "height", {ONE}},
    {"Cylinder", "radius", {ONE}},
    {"Line", "count", {1}},
    {"Line", "length", {ONE}},
    {"PointLight", "diffuse", {255, 255, 255, 255}},
    {"PointLight", "intensity", {ONE, ONE, ONE}},
    {"PointLight", "attenuation", {ONE, 0, 0}},
    {"PointLight", "enabled", {1}},
};

// The place of the aspect receiver among the settings.
constexpr size_t ASPECT_SETTING = 1;

const DefaultEntry* entryFor(const OperatorType& type, size_t field) {
    const PayloadField& payload = type.payload[field];
    if (!isParameter(payload.type)) return nullptr;
    for (const DefaultEntry& entry : DEFAULTS) {
        if (entry.className == type.name && entry.parameter == payload.name) return &entry;
    }
    return nullptr;
}

bool isCameraAspect(const OperatorType& type, size_t field) {
    return type.name == "Camera" && type.payload[field].name == "aspect";
}

// Whether reference names a float node of the main section: only then can a
// camera's aspect link to it. Otherwise the settings are in error, which the
// compiler reports at the settings, not at a link the author never wrote.
bool namesFloatNode(const std::vector<OperatorNode>& roots, const Reference& reference) {
    int32_t index = 0;
    const OperatorNode* found = nullptr;
    auto visit = [&](auto& self, const OperatorNode& node) -> void {
        ++index;
        if (reference.name.empty() ? index == reference.index : node.name == reference.name) found = &node;
        for (const OperatorNode& child : node.children) self(self, child);
    };
    for (const OperatorNode& root : roots) visit(visit, root);
    return found && found->type->family == OperatorFamily::Float;
}

void applyTo(const ShowModel& show, bool inLoader, bool aspectLinkable, std::vector<OperatorNode>& nodes) {
    for (OperatorNode& node : nodes) {
        for (size_t i = 0; i < node.fields.size(); ++i) {
            if (node.fields[i].given) continue;
            std::optional<ParameterValue> value = textDefault(show, !aspectLinkable || inLoader, *node.type, i);
            if (!value) continue;
            if (value->tag == LINKED_TAG) value->link.pos = node.pos;
            node.fields[i].content = std::move(*value);
        }
        applyTo(show, inLoader, aspectLinkable, node.children);
    }
}

}  // namespace

std::optional<ParameterValue> textDefault(const ShowModel& show, bool inLoader, const OperatorType& type,
                                          size_t field) {
    const DefaultEntry* entry = entryFor(type, field);
    if (!entry) return std::nullopt;
    ParameterValue value;
    if (isCameraAspect(type, field) && !inLoader && show.settings.size() > ASPECT_SETTING) {
        value.tag = LINKED_TAG;
        value.link = show.settings[ASPECT_SETTING];
        return value;
    }
    value.tag = CONSTANT_TAG;
    const auto count = size_t(shapeOf(type.payload[field].type).count);
    value.constant.assign(entry->value.begin(), entry->value.begin() + std::ptrdiff_t(count));
    return value;
}

void applyTextDefaults(ShowModel& show) {
    const bool aspectLinkable =
        show.settings.size() > ASPECT_SETTING && namesFloatNode(show.main.roots, show.settings[ASPECT_SETTING]);
    if (show.loader) applyTo(show, true, aspectLinkable, show.loader->roots);
    applyTo(show, false, aspectLinkable, show.main.roots);
}

bool isTextDefault(const ShowModel& show, bool inLoader, const OperatorType& type, size_t field,
                   const ParameterValue& value) {
    std::optional<ParameterValue> omitted = textDefault(show, inLoader, type, field);
    if (!omitted) return value.tag == KEEP_TAG;
    if (omitted->tag != value.tag) return false;
    if (value.tag == LINKED_TAG) return referenceText(omitted->link) == referenceText(value.link);
    return omitted->constant == value.constant;
}

}  // namespace tarnwick
