#include "authoring/OperatorReference.h"

#include "authoring/SourceNumbers.h"
#include "core/FloatOperator.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace tarnwick {

namespace {

constexpr OperatorFamily FAMILIES[] = {OperatorFamily::Float,   OperatorFamily::Adapter, OperatorFamily::Spline,
                                       OperatorFamily::Bitmap,  OperatorFamily::Mesh,    OperatorFamily::Emitter,
                                       OperatorFamily::Physics, OperatorFamily::Scene,   OperatorFamily::Render};

std::string_view kindName(FieldType type) {
    switch (type) {
    case FieldType::Color:
        return "colour";
    case FieldType::Float:
    case FieldType::OwnFloat:
        return "number";
    case FieldType::Int:
        return "integer";
    case FieldType::Vector2Int:
        return "2 integers";
    case FieldType::Vector3Int:
        return "3 integers";
    case FieldType::Vector2Float:
        return "2 numbers";
    case FieldType::Vector3Float:
        return "3 numbers";
    case FieldType::Vector4Float:
        return "4 numbers";
    case FieldType::RawInt32:
        return "stored integer";
    case FieldType::RawString:
        return "string";
    case FieldType::RawPng:
        return "PNG image";
    case FieldType::RawMesh:
        return "mesh";
    }
    return "?";
}

std::string formatNumber(float value) { return formatFloatBits(std::bit_cast<uint32_t>(value)); }

// The value a parameter holds in a new operator, as the text format writes it.
std::string formatDefault(Operator* parameter, FieldType type) {
    if (auto* scalar = dynamic_cast<FloatOperator*>(parameter)) return formatNumber(scalar->value);
    if (auto* integer = dynamic_cast<IntOperator*>(parameter)) return std::to_string(integer->value);
    std::vector<std::string> parts;
    for (Operator* component : parameter->parameters) {
        if (auto* scalar = dynamic_cast<FloatOperator*>(component)) parts.push_back(formatNumber(scalar->value));
        if (auto* integer = dynamic_cast<IntOperator*>(component)) parts.push_back(std::to_string(integer->value));
    }
    if (type == FieldType::Color && parts.size() == 4) {
        std::string text = "#";
        for (Operator* component : parameter->parameters) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", unsigned(static_cast<IntOperator*>(component)->value & 0xff));
            text += hex;
        }
        return text;
    }
    std::string text = "(";
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text + ")";
}

// Table cells hold no line breaks or bars of their own.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

std::string inputsText(const OperatorType& type) {
    if (!type.inputsDeclared) return "Inputs: not declared.\n";
    if (type.inputs.empty()) return "Inputs: none.\n";
    std::string text = "Inputs:\n\n";
    for (const InputSlot& slot : type.inputs) {
        text += "- ";
        text += slot.count == MANY_INPUTS ? "any number of" : std::to_string(slot.count);
        text += " " + std::string(familyName(slot.family)) + ": " + std::string(slot.meaning) + "\n";
    }
    return text;
}

std::string entry(const OperatorType& type) {
    std::string text = "### " + std::string(type.name) + "\n\n";
    text += "Id " + std::to_string(type.id) + ", family " + std::string(familyName(type.family)) + ".\n\n";
    text += inputsText(type);
    if (type.payload.empty()) return text + "\nNo parameters.\n";
    text += "\n| Parameter | Kind | Default | Meaning | Units | Allowed values |\n|---|---|---|---|---|---|\n";
    std::unique_ptr<Operator> instance = type.create();
    int32_t parameterIndex = 0;
    for (const PayloadField& field : type.payload) {
        std::string defaultText = "required";
        if (isParameter(field.type) && parameterIndex < instance->parameters.size()) {
            defaultText = formatDefault(instance->parameters[parameterIndex++], field.type);
        } else if (field.type == FieldType::OwnFloat) {
            defaultText = formatNumber(static_cast<FloatOperator&>(*instance).value);
        }
        FieldDoc doc = splitFieldDoc(field.doc);
        text += "| `" + std::string(field.name) + "` | " + std::string(kindName(field.type)) + " | " + defaultText +
                " | " + cell(doc.meaning) + " | " + cell(doc.units) + " | " + cell(doc.allowed) + " |\n";
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

FieldDoc splitFieldDoc(std::string_view doc) {
    FieldDoc parts;
    size_t first = doc.find('|');
    parts.meaning = doc.substr(0, first);
    if (first == std::string_view::npos) return parts;
    std::string_view rest = doc.substr(first + 1);
    size_t second = rest.find('|');
    parts.units = rest.substr(0, second);
    if (second != std::string_view::npos) parts.allowed = rest.substr(second + 1);
    return parts;
}

std::string operatorReference(TypeCatalogue types) {
    std::string text =
        "# Operator reference\n\n"
        "Every operator class a show source may use, generated by `tarnwick types` from the classes'\n"
        "declarations (do not edit; `cmake --build build/default --target operators-doc` writes it anew).\n"
        "Kinds and value forms are described in [text-format.md](text-format.md). A default of\n"
        "\"required\" marks stored data, which has none.\n";
    for (OperatorFamily family : FAMILIES) {
        std::vector<const OperatorType*> members;
        for (const OperatorType& type : types) {
            if (type.family == family) members.push_back(&type);
        }
        if (members.empty()) continue;
        text += "\n## " + std::string(familyName(family)) + "\n";
        for (const OperatorType* type : members) text += "\n" + entry(*type);
    }
    return text;
}

std::optional<std::string> operatorEntry(std::string_view className, TypeCatalogue types) {
    const OperatorType* type = findType(types, className);
    if (!type) return std::nullopt;
    return entry(*type);
}

std::optional<std::string_view> nearestClassName(std::string_view misspelt, TypeCatalogue types) {
    std::string wanted = lower(misspelt);
    std::optional<std::string_view> best;
    size_t bestDistance = std::max<size_t>(2, wanted.size() / 3) + 1;
    for (const OperatorType& type : types) {
        // Lengths further apart than the best distance cannot beat it, so a
        // name of any length costs no more than the class names' own.
        size_t apart = wanted.size() > type.name.size() ? wanted.size() - type.name.size()
                                                        : type.name.size() - wanted.size();
        if (apart >= bestDistance) continue;
        size_t distance = editDistance(wanted, lower(type.name));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = type.name;
        }
    }
    return best;
}

}  // namespace tarnwick
