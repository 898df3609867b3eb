/*
 * Reads a compiled show stream into a ShowModel in one forward pass. Decoder::run reads an
 * optional loader section, the stored length, the main section, the timeline tracks and the
 * settings receivers, and requires the stream to end there. Each section is an operator tree whose
 * fields are read by each type's payload schema, followed by its extra links. Every read goes
 * through one StreamReader, and the read loops stop once it has failed, so run returns the first
 * error. Names replace indices only after all reading has succeeded, so a failed decode names
 * nothing.
 */
#include "authoring/ShowDecoder.h"

#include "authoring/PngEmbedding.h"
#include "authoring/SourceVocabulary.h"
#include "project/ProjectReader.h"

#include <cctype>
#include <functional>

namespace tarnwick {

namespace {

// decodeShowStream builds one Decoder per call and runs it once; the reader's position is the only
// state its methods share, so they must be called in stream order.
class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, TypeCatalogue types) : stream_(bytes), types_(types) {}

    Expected<ShowModel, Error> run() {
        ShowModel show;
        // Without the loader mark, seek(0) rewinds so that the same four bytes are read again as
        // the main section's length.
        if (stream_.remaining() >= 4 && stream_.readInt32() == ProjectReader::LOADER_MAGIC) {
            show.loader = SectionModel{};
            decodeSection(*show.loader);
            // The loader is named only from its own links, since clips and settings refer into the
            // main section.
            nameSection(*show.loader, {});
        } else {
            stream_.seek(0);
        }
        int32_t length = stream_.readInt32();
        // The length is kept only when it differs from the whole stream's size, so the usual
        // matching case leaves show.length at its default.
        if (int64_t(length) != int64_t(stream_.size())) show.length = length;
        decodeSection(show.main);
        decodeTimeline(show);
        int32_t receivers = stream_.readCount("settings count", 4);
        for (int32_t i = 0; i < receivers && !stream_.failed(); ++i) show.settings.push_back(reference());
        // Any byte after the last settings receiver is an error, not ignored.
        if (!stream_.failed() && stream_.remaining() > 0)
            stream_.fail("unexpected bytes after the settings", ErrorKind::TrailingBytes);
        if (stream_.failed()) return unexpected(stream_.error());

        // Clips and settings hold indices into the main section's table, so they are named
        // together with its own links.
        std::vector<Reference*> mainReferences;
        for (TrackRecord& track : show.tracks) {
            for (ClipRecord& clip : track.clips) mainReferences.push_back(&clip.op);
        }
        for (Reference& receiver : show.settings) mainReferences.push_back(&receiver);
        nameSection(show.main, mainReferences);
        return show;
    }

private:
    // A reference is stored as a bare 32-bit table index; its name stays empty until nameSection
    // fills it.
    Reference reference() { return Reference{{}, stream_.readInt32(), {}}; }

    // A 3-byte little-endian two's-complement value: bytes ff ff ff give 0xffffff, whose sign bit
    // makes it 0xffffff - 0x1000000 = -1; bytes 00 04 00 give 1024. On a short read it returns 0.
    int32_t fixedUnits() {
        std::span<const uint8_t> b = stream_.readBytes(3, "a fixed-point value");
        if (b.empty()) return 0;
        int32_t raw = int32_t(b[0]) | (int32_t(b[1]) << 8) | (int32_t(b[2]) << 16);
        return raw & 0x800000 ? raw - 0x1000000 : raw;
    }

    // A section is its operator tree, then extra links of consumer, producer and a 32-bit position
    // each.
    void decodeSection(SectionModel& section) {
        decodeTree(section.roots);
        int32_t links = stream_.readCount("extra link count", 12);
        for (int32_t i = 0; i < links && !stream_.failed(); ++i) {
            ExtraLinkRecord link;
            link.consumer = reference();
            link.producer = reference();
            link.position = stream_.readInt32();
            section.links.push_back(link);
        }
    }

    // Operators are stored depth first: type id, fields in payload order, then the children's own
    // count and nodes. An unknown id abandons the rest of the tree; the failed() check keeps an
    // earlier read error rather than replacing it.
    void decodeTree(std::vector<OperatorNode>& nodes) {
        int32_t count = stream_.readCount("operator count", 4);
        for (int32_t i = 0; i < count && !stream_.failed(); ++i) {
            size_t at = stream_.offset();
            OperatorNode node;
            int32_t id = stream_.readInt32();
            node.type = findType(types_, id);
            if (!node.type) {
                if (!stream_.failed())
                    stream_.failAt(at, "unknown operator type id " + std::to_string(id), ErrorKind::UnknownType);
                return;
            }
            for (const PayloadField& field : node.type->payload) node.fields.push_back({decodeField(field.type), {}});
            decodeTree(node.children);
            nodes.push_back(std::move(node));
        }
    }

    // Raw fields are read as they are; every other field type is a tagged parameter.
    FieldContent decodeField(FieldType type) {
        switch (type) {
        case FieldType::RawInt32:
            return stream_.readInt32();
        case FieldType::RawString:
            return decodeString();
        case FieldType::RawPng:
            return decodePng();
        case FieldType::RawMesh:
            return decodeMesh();
        default:
            return decodeParameter(type);
        }
    }

    // A tag byte chooses the form. A byte-unit constant packs four components into one word, low
    // byte first: 0x80402010 gives 0x10, 0x20, 0x40, 0x80. Other constants read shape.count
    // components, fixed-point or 32-bit. Animated values read one curve per component, linked ones
    // a reference; any other tag reads nothing more.
    ParameterValue decodeParameter(FieldType type) {
        ParameterValue value;
        value.tag = stream_.readByte();
        ParameterShape shape = shapeOf(type);
        switch (value.tag) {
        case CONSTANT_TAG:
            if (shape.unit == ComponentUnit::Byte) {
                uint32_t packed = stream_.readUInt32();
                for (int i = 0; i < 4; ++i) value.constant.push_back(int32_t((packed >> (8 * i)) & 0xff));
            } else {
                for (int32_t i = 0; i < shape.count; ++i) {
                    value.constant.push_back(shape.unit == ComponentUnit::Fixed ? fixedUnits() : stream_.readInt32());
                }
            }
            break;
        case ANIMATED_TAG:
            for (int32_t i = 0; i < shape.count; ++i) value.curves.push_back(decodeCurve());
            break;
        case LINKED_TAG:
            value.link = reference();
            break;
        default:
            break;
        }
        return value;
    }

    // Three 32-bit header values, then keys of five 3-byte fixed-point values each.
    CurveRecord decodeCurve() {
        CurveRecord curve;
        curve.interpolator = stream_.readInt32();
        curve.before = stream_.readInt32();
        curve.after = stream_.readInt32();
        int32_t keys = stream_.readCount("key count", 15);
        for (int32_t i = 0; i < keys && !stream_.failed(); ++i) {
            KeyRecord key;
            key.time = fixedUnits();
            key.value = fixedUnits();
            key.tension = fixedUnits();
            key.continuity = fixedUnits();
            key.bias = fixedUnits();
            curve.keys.push_back(key);
        }
        return curve;
    }

    // The zero terminator is consumed but not stored; a failed read ends the string with what was
    // read.
    std::string decodeString() {
        std::string text;
        while (!stream_.failed()) {
            uint8_t c = stream_.readByte();
            if (c == 0) break;
            text += char(c);
        }
        return text;
    }

    // An embedded PNG has no length prefix, so its end is found by walking its chunks through
    // IEND; those bytes are copied unchanged.
    PngImage decodePng() {
        std::span<const uint8_t> rest = stream_.bytes().subspan(stream_.offset());
        std::optional<size_t> length = embeddedPngLength(rest);
        if (!length) {
            stream_.fail("no complete PNG image here");
            return {};
        }
        std::span<const uint8_t> png = stream_.readBytes(*length, "a PNG image");
        return PngImage{{png.begin(), png.end()}};
    }

    // Four flat word arrays come first, each count giving entries, so 2 positions read 6 words.
    // Then three lists whose entries are a counted run of indices, each corner entry led by three
    // fixed values.
    MeshRecord decodeMesh() {
        MeshRecord mesh;
        auto words = [&](std::vector<uint32_t>& out, size_t perEntry, const char* what) {
            int32_t count = stream_.readCount(what, 4 * perEntry);
            for (size_t i = 0; i < size_t(count) * perEntry && !stream_.failed(); ++i)
                out.push_back(stream_.readUInt32());
        };
        auto lists = [&](std::vector<std::vector<int32_t>>& out, bool corners, const char* what) {
            size_t fixedPart = corners ? 3 : 0;
            int32_t count = stream_.readCount(what, 4 * (fixedPart + 1));
            for (int32_t i = 0; i < count && !stream_.failed(); ++i) {
                std::vector<int32_t> entry;
                for (size_t k = 0; k < fixedPart; ++k) entry.push_back(stream_.readInt32());
                int32_t n = stream_.readCount("index count", 4);
                for (int32_t k = 0; k < n && !stream_.failed(); ++k) entry.push_back(stream_.readInt32());
                out.push_back(std::move(entry));
            }
        };
        words(mesh.positions, 3, "position count");
        words(mesh.normals, 3, "normal count");
        words(mesh.colors, 1, "colour count");
        words(mesh.uvs, 2, "texture coordinate count");
        lists(mesh.corners, true, "corner count");
        lists(mesh.faces, false, "face count");
        lists(mesh.objects, false, "object count");
        return mesh;
    }

    // Tracks follow one another until a clip count of zero, which is consumed and ends the
    // timeline; an empty track therefore cannot be stored.
    void decodeTimeline(ShowModel& show) {
        while (!stream_.failed()) {
            int32_t clips = stream_.readCount("clip count", 20);
            if (clips == 0) return;
            TrackRecord track;
            for (int32_t i = 0; i < clips && !stream_.failed(); ++i) {
                ClipRecord clip;
                clip.op = reference();
                clip.start = fixedUnits();
                clip.end = fixedUnits();
                clip.localOffset = fixedUnits();
                clip.timeScale = fixedUnits();
                track.clips.push_back(clip);
            }
            show.tracks.push_back(std::move(track));
        }
    }

    // Gives a name to every operator of the section that something refers
    // to, and refers to it by that name.
    static void nameSection(SectionModel& section, std::vector<Reference*> references) {
        // The references to resolve are the caller's, every linked parameter and both ends of each
        // extra link.
        std::function<void(OperatorNode&)> collectLinks = [&](OperatorNode& node) {
            for (FieldValue& field : node.fields) {
                if (auto* value = std::get_if<ParameterValue>(&field.content); value && value->tag == LINKED_TAG) {
                    references.push_back(&value->link);
                }
            }
            for (OperatorNode& child : node.children) collectLinks(child);
        };
        for (OperatorNode& root : section.roots) collectLinks(root);
        for (ExtraLinkRecord& link : section.links) {
            references.push_back(&link.consumer);
            references.push_back(&link.producer);
        }

        // Slot 0 stays empty so that indices are 1-based in the same depth-first order decodeTree
        // read: the first root is 1, its first child 2.
        std::vector<OperatorNode*> table{nullptr};
        std::function<void(OperatorNode&)> index = [&](OperatorNode& node) {
            table.push_back(&node);
            for (OperatorNode& child : node.children) index(child);
        };
        for (OperatorNode& root : section.roots) index(root);

        for (Reference* ref : references) {
            // An index outside the table keeps an empty name and so stays a bare index.
            if (ref->index < 1 || size_t(ref->index) >= table.size()) continue;
            OperatorNode& target = *table[size_t(ref->index)];
            // A target is named once, on its first reference, and later references reuse the name:
            // a Sinus at index 1 becomes sinus1. Operators nothing refers to stay unnamed.
            if (target.name.empty()) {
                target.name = std::string(target.type->name) + std::to_string(ref->index);
                target.name[0] = char(std::tolower(static_cast<unsigned char>(target.name[0])));
            }
            ref->name = target.name;
        }
    }

    StreamReader stream_;
    TypeCatalogue types_;
};

}  // namespace

Expected<ShowModel, Error> decodeShowStream(std::span<const uint8_t> stream, TypeCatalogue types) {
    return Decoder(stream, types).run();
}

}  // namespace tarnwick
