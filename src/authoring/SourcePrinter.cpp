/*
 * Turns a ShowModel back into show source text. printShowSource builds a Printer, and its print
 * writes the top-level blocks in a fixed order: length, loader, main section, timeline, settings,
 * with an empty line between blocks. Operators are written recursively with their payload fields
 * in schema order, and parameters that equal their text default are dropped. Each field is
 * rendered by its kind: quoted strings, named or base64 PNGs, meshes as wrapped lists, and
 * parameters as constants, curves or links. The Printer keeps the show and section being printed
 * as state because the default test reads them, so sectionText sets them before any operator is
 * appended.
 */
#include "authoring/SourcePrinter.h"

#include "authoring/Base64.h"
#include "authoring/SourceNumbers.h"
#include "authoring/SourceVocabulary.h"
#include "authoring/TextDefaults.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

namespace {

// One indent step. Each nesting level, block body and continuation line adds these four spaces.
constexpr std::string_view INDENT = "    ";
// Curves with more keys than this print one key per line.
constexpr size_t INLINE_KEYS = 4;
// The target line width. An operator folds onto one line only when it fits, and wrapped lists
// break before passing it. A single long entry can still exceed it.
constexpr size_t LINE_WIDTH = 100;
// Operators nested deeper than this many levels are indented no further, so
// that indentation alone never fills a line (a show may nest 256 levels).
constexpr size_t MAX_INDENT_LEVELS = 16;
// A wrapped list keeps at least this much of a line for its entries, however
// deep it stands.
constexpr size_t MIN_WRAP_WIDTH = 60;
// The base64 text of an inline PNG is cut into quoted strings of this many characters, one per
// line.
constexpr size_t BASE64_LINE = 76;

// Writes text as a double-quoted ASCII literal. Quotes, backslashes, newline, tab and carriage
// return get short escapes, and other printable ASCII passes through. Every other byte, including
// each byte of a multi-byte UTF-8 character, becomes \xNN, so byte 0xe9 prints as \xe9.
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // The unsigned copy keeps bytes of 0x80 and above from going negative in the
        // printable-range test.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                out += c;
            } else {
                char escaped[5];
                // The four characters and the terminator fill the buffer exactly, and %02x always
                // gives two digits for a byte.
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            }
        }
    }
    return out + "\"";
}

// Each channel is masked to its low byte, so callers may pass shifted words. Red 255, green 0,
// blue 16 and alpha 255 print as #ff0010ff.
std::string hexColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", r & 0xff, g & 0xff, b & 0xff, a & 0xff);
    return text;
}

// A kind inside the table prints as its word, and any other kind, negative or past the end, prints
// as the plain number. With INTERPOLATOR_NAMES, 1 prints as tcb and 7 prints as 7.
std::string kindName(std::span<const std::string_view> names, int32_t kind) {
    return kind >= 0 && size_t(kind) < names.size() ? std::string(names[size_t(kind)]) : std::to_string(kind);
}

std::string keyText(const KeyRecord& key) {
    std::string text = formatFixed(key.time) + " -> " + formatFixed(key.value);
    // The tcb part appears only when one of the three is non-zero, so a plain key reads as time ->
    // value.
    if (key.tension != 0 || key.continuity != 0 || key.bias != 0) {
        text += " tcb(" + formatFixed(key.tension) + ", " + formatFixed(key.continuity) + ", " + formatFixed(key.bias) +
                ")";
    }
    return text;
}

// Up to INLINE_KEYS keys stay on one line as { k1; k2 }. With five or more keys, each key goes on
// its own line one step deeper than indent, and the brace closes at indent. An empty curve prints
// as {}.
std::string curveText(const CurveRecord& curve, const std::string& indent) {
    std::string text = "curve " + kindName(INTERPOLATOR_NAMES, curve.interpolator) + " " +
                       kindName(MAPPER_NAMES, curve.before) + " " + kindName(MAPPER_NAMES, curve.after) + " {";
    if (curve.keys.empty()) return text + "}";
    if (curve.keys.size() <= INLINE_KEYS) {
        for (size_t i = 0; i < curve.keys.size(); ++i) text += (i ? "; " : " ") + keyText(curve.keys[i]);
        return text + " }";
    }
    for (const KeyRecord& key : curve.keys) text += "\n" + indent + std::string(INDENT) + keyText(key);
    return text + "\n" + indent + "}";
}

// The value of a curve that is a number written among curves: one key at
// time 0, linear, held on both sides.
std::optional<int32_t> heldValue(const CurveRecord& curve) {
    // Any other interpolator, mapper or key count is a real curve that must print in full.
    if (curve.interpolator != 0 || curve.before != 0 || curve.after != 0 || curve.keys.size() != 1) return std::nullopt;
    const KeyRecord& key = curve.keys[0];
    if (key.time != 0 || key.tension != 0 || key.continuity != 0 || key.bias != 0) return std::nullopt;
    return key.value;
}

// Entries joined by spaces, wrapped into lines of at most LINE_WIDTH.
std::string wrappedBlock(const std::vector<std::string>& entries, const std::string& indent) {
    // Entries sit one step inside the block's own indent.
    std::string inner = indent + std::string(INDENT);
    // Deep blocks get a wider limit so MIN_WRAP_WIDTH columns stay free. At an inner indent of 48
    // the width is 108, not 100.
    const size_t width = std::max(LINE_WIDTH, inner.size() + MIN_WRAP_WIDTH);
    std::string text = "{";
    // Starting at full width forces the first entry onto a fresh line under the brace, so all
    // entries line up.
    size_t column = width;
    for (const std::string& entry : entries) {
        // An entry that would pass the width starts a new line. An entry longer than the width
        // still sits alone on its line, unbroken.
        if (column + 1 + entry.size() > width) {
            text += "\n" + inner + entry;
            column = inner.size() + entry.size();
        } else {
            text += " " + entry;
            column += 1 + entry.size();
        }
    }
    // The closing brace is always on its own line, even when there are no entries.
    return text + "\n" + indent + "}";
}

class Printer {
public:
    explicit Printer(const ImageNamer& nameImage) : nameImage_(nameImage) {}

    // Blocks accumulate in out_, so one Printer prints one show. A second call would append after
    // the first show's text.
    std::string print(const ShowModel& show) {
        if (show.length) block("length " + std::to_string(*show.length) + "\n");
        if (show.loader) {
            std::string text = "loader {\n";
            text += sectionText(show, *show.loader, true, std::string(INDENT));
            block(text + "}\n");
        }
        block(sectionText(show, show.main, false, ""));
        if (!show.tracks.empty()) {
            std::string text = "timeline {\n";
            for (const TrackRecord& track : show.tracks) {
                text += std::string(INDENT) + "track {\n";
                for (const ClipRecord& clip : track.clips) {
                    // Each clip is written as its operator reference and its start and end times
                    // in fixed form.
                    text += std::string(INDENT) + std::string(INDENT) + "clip " + referenceText(clip.op) + " from " +
                            formatFixed(clip.start) + " to " + formatFixed(clip.end);
                    if (clip.localOffset != 0) text += " offset " + formatFixed(clip.localOffset);
                    // Times are in 1/1024 s, so 1024 is a scale of one and is left out. A zero
                    // offset is left out likewise.
                    if (clip.timeScale != 1024) text += " scale " + formatFixed(clip.timeScale);
                    text += "\n";
                }
                text += std::string(INDENT) + "}\n";
            }
            block(text + "}\n");
        }
        if (!show.settings.empty()) {
            std::string text = "settings {";
            for (const Reference& receiver : show.settings) text += " " + referenceText(receiver);
            block(text + " }\n");
        }
        return out_;
    }

private:
    // Top-level blocks are separated by an empty line.
    void block(const std::string& text) {
        // Empty text, such as a section with no operators and no links, adds nothing, not even a
        // blank separator.
        if (text.empty()) return;
        if (!out_.empty()) out_ += "\n";
        out_ += text;
    }

    std::string sectionText(const ShowModel& show, const SectionModel& section, bool inLoader,
                            const std::string& indent) {
        // These are set before any operator is appended, because isTextDefault reads them to
        // decide which parameters are left out.
        show_ = &show;
        inLoader_ = inLoader;
        std::string text;
        for (const OperatorNode& root : section.roots) appendOperator(text, root, indent);
        if (!section.links.empty()) {
            // At top level a blank line separates the operators from the links block. Inside
            // loader the links block follows directly.
            if (!text.empty() && indent.empty()) text += "\n";
            text += indent + "links {\n";
            for (const ExtraLinkRecord& link : section.links) {
                text += indent + std::string(INDENT) + referenceText(link.consumer) + " <- " +
                        referenceText(link.producer) + " at " + std::to_string(link.position) + "\n";
            }
            text += indent + "}\n";
        }
        return text;
    }

    // Appends rather than returns: a returned text would be copied again by
    // every enclosing level.
    void appendOperator(std::string& text, const OperatorNode& node, const std::string& indent) {
        std::string head = indent + std::string(node.type->name) + (node.name.empty() ? "" : " " + node.name) + " {";
        // Indentation grows one step per level until it reaches 64 characters (16 levels), then
        // stays there.
        std::string inner = indent.size() < MAX_INDENT_LEVELS * INDENT.size() ? indent + std::string(INDENT) : indent;
        std::vector<std::string> assignments;
        for (size_t i = 0; i < node.fields.size(); ++i) {
            // Fields pair with the type's payload by index, so a node has no more fields than its
            // type's payload lists.
            const PayloadField& field = node.type->payload[i];
            const auto* parameter = std::get_if<ParameterValue>(&node.fields[i].content);
            // Only tagged parameter values can be left out. Raw fields always print.
            if (parameter && isTextDefault(*show_, inLoader_, *node.type, i, *parameter)) continue;
            assignments.push_back(std::string(field.name) + " = " + fieldText(field.type, node.fields[i].content, inner));
        }
        if (node.children.empty() && assignments.empty()) {
            text += head + "}\n";
            return;
        }
        // Folding needs no children and exactly one single-line assignment, and head, space,
        // assignment and " }" must fit LINE_WIDTH. A 20-character head with a 77-character
        // assignment totals exactly 100 and folds.
        if (node.children.empty() && assignments.size() == 1 && assignments[0].find('\n') == std::string::npos &&
            head.size() + assignments[0].size() + 3 <= LINE_WIDTH) {
            text += head + " " + assignments[0] + " }\n";
            return;
        }
        text += head + "\n";
        for (const std::string& assignment : assignments) text += inner + assignment + "\n";
        // Children follow the assignments, one level deeper.
        for (const OperatorNode& child : node.children) appendOperator(text, child, inner);
        text += indent + "}\n";
    }

    // A parameter left at its text default is not asked for.
    std::string fieldText(FieldType type, const FieldContent& content, const std::string& indent) {
        // Raw field types hold their own variant alternative, and every other type is treated as a
        // tagged parameter. std::get throws bad_variant_access when the content does not match.
        switch (type) {
        case FieldType::RawInt32:
            return std::to_string(std::get<int32_t>(content));
        case FieldType::RawString:
            return quote(std::get<std::string>(content));
        case FieldType::RawPng:
            return pngText(std::get<PngImage>(content).bytes, indent);
        case FieldType::RawMesh:
            return meshText(std::get<MeshRecord>(content), indent);
        default:
            return parameterText(type, std::get<ParameterValue>(content), indent);
        }
    }

    std::string parameterText(FieldType type, const ParameterValue& value, const std::string& indent) {
        // The shape's unit decides whether components print as fixed numbers, integers or one
        // colour.
        ParameterShape shape = shapeOf(type);
        switch (value.tag) {
        case KEEP_TAG:
            // Left out, the parameter would take its text default.
            return "keep";
        case CONSTANT_TAG: {
            const std::vector<int32_t>& c = value.constant;
            // A colour's four byte components print as one #rrggbbaa literal rather than a tuple.
            if (shape.unit == ComponentUnit::Byte)
                return hexColor(uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2]), uint32_t(c[3]));
            auto component = [&](int32_t v) {
                return shape.unit == ComponentUnit::Fixed ? formatFixed(v) : std::to_string(v);
            };
            // A one-component constant prints bare. Others print as a parenthesised tuple, so an
            // Int pair of 3 and 4 prints as (3, 4).
            if (c.size() == 1) return component(c[0]);
            std::string text = "(";
            for (size_t i = 0; i < c.size(); ++i) text += (i ? ", " : "") + component(c[i]);
            return text + ")";
        }
        case ANIMATED_TAG: {
            // A scalar parameter prints as its single curve. A vector prints one component per
            // line, separated by commas.
            if (value.curves.size() == 1) return curveText(value.curves[0], indent);
            std::string inner = indent + std::string(INDENT);
            // A component that holds one value prints as that value, beside
            // at least one real curve, or the vector would read as constant.
            bool animated = std::any_of(value.curves.begin(), value.curves.end(),
                                        [](const CurveRecord& curve) { return !heldValue(curve); });
            std::string text = "(";
            for (size_t i = 0; i < value.curves.size(); ++i) {
                // When every component is held, all of them print as full curves. Otherwise each
                // held component shrinks to its number.
                std::optional<int32_t> held = animated ? heldValue(value.curves[i]) : std::nullopt;
                text += "\n" + inner + (held ? formatFixed(*held) : curveText(value.curves[i], inner)) +
                        (i + 1 < value.curves.size() ? "," : "");
            }
            return text + "\n" + indent + ")";
        }
        case LINKED_TAG:
            return "link " + referenceText(value.link);
        default:
            return "keep(" + std::to_string(value.tag) + ")";
        }
    }

    std::string pngText(const std::vector<uint8_t>& png, const std::string& indent) {
        // When the namer gives a file name, the image is referenced by that name. Otherwise it is
        // embedded as base64.
        if (std::optional<std::string> file = nameImage_(png)) return "png(" + quote(*file) + ")";
        std::string base64 = encodeBase64(png);
        std::string text = "png64(";
        // Each 76-character slice becomes a quoted line one step deeper. A 200-character encoding
        // gives lines of 76, 76 and 48.
        for (size_t at = 0; at < base64.size(); at += BASE64_LINE) {
            text += "\n" + indent + std::string(INDENT) + "\"" + base64.substr(at, BASE64_LINE) + "\"";
        }
        return text + "\n" + indent + ")";
    }

    std::string meshText(const MeshRecord& mesh, const std::string& indent) {
        std::string inner = indent + std::string(INDENT);
        std::string text = "mesh {";
        // Flat float arrays are grouped perEntry values at a time: 3 for positions and normals, 2
        // for uvs. Each value prints from its raw bits, so an array's length is expected to be a
        // multiple of perEntry.
        auto floats = [&](const char* name, const std::vector<uint32_t>& values, size_t perEntry) {
            if (values.empty()) return;
            std::vector<std::string> entries;
            for (size_t i = 0; i < values.size(); i += perEntry) {
                std::string entry = "(";
                for (size_t k = 0; k < perEntry; ++k) entry += (k ? ", " : "") + formatFloatBits(values[i + k]);
                entries.push_back(entry + ")");
            }
            text += "\n" + inner + name + " " + wrappedBlock(entries, inner);
        };
        auto lists = [&](const char* name, const std::vector<std::vector<int32_t>>& values) {
            if (values.empty()) return;
            std::vector<std::string> entries;
            for (const std::vector<int32_t>& value : values) {
                std::string entry = "(";
                for (size_t k = 0; k < value.size(); ++k) entry += (k ? ", " : "") + std::to_string(value[k]);
                entries.push_back(entry + ")");
            }
            text += "\n" + inner + name + " " + wrappedBlock(entries, inner);
        };
        floats("positions", mesh.positions, 3);
        floats("normals", mesh.normals, 3);
        if (!mesh.colors.empty()) {
            std::vector<std::string> entries;
            // Each colour word holds red in its low byte up to alpha in its high byte. hexColor
            // masks every shifted value to one byte.
            for (uint32_t c : mesh.colors) entries.push_back(hexColor(c, c >> 8, c >> 16, c >> 24));
            text += "\n" + inner + "colors " + wrappedBlock(entries, inner);
        }
        floats("uvs", mesh.uvs, 2);
        lists("corners", mesh.corners);
        lists("faces", mesh.faces);
        lists("objects", mesh.objects);
        // No array was written, so the mesh prints as an empty pair of braces.
        if (text == "mesh {") return "mesh {}";
        return text + "\n" + indent + "}";
    }

    // Held by reference, so the namer must outlive the Printer. printShowSource creates and
    // discards the Printer within one call.
    const ImageNamer& nameImage_;
    // The text of the finished blocks so far.
    std::string out_;
    // The show and section being printed, which decide the text defaults.
    const ShowModel* show_ = nullptr;
    bool inLoader_ = false;
};

}  // namespace

// A model with no length, no loader, no operators, no tracks and no settings prints as an empty
// string.
std::string printShowSource(const ShowModel& show, const ImageNamer& nameImage) {
    return Printer(nameImage).print(show);
}

}  // namespace tarnwick
