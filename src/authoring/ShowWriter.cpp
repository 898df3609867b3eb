/*
 * Serialises a ShowModel into little-endian stream bytes in this order: the optional loader
 * section behind its magic word, the main section behind a length placeholder, the tracks with
 * their clips, a zero word, then the settings receivers. Each section first collects every
 * operator into a table in creation order and maps names to indices, and only then writes its
 * tree, so a reference resolves whether it comes before or after the operator it names. While
 * writing, it appends (offset, position) marks in rising offset order, and
 * WrittenStream::positionOf searches them. Name and value errors are thrown as NameFailure and
 * become an Error only in writeShowStream.
 */
#include "authoring/ShowWriter.h"

#include "authoring/SourceVocabulary.h"
#include "project/ProjectReader.h"

#include <algorithm>
#include <map>

namespace tarnwick {

namespace {

// Thrown only inside Writer and caught only by writeShowStream; kind stays BadName except for the
// length clash, which uses BadValue.
struct NameFailure {
    SourcePos pos;
    std::string message;
    ErrorKind kind = ErrorKind::BadName;
};

class Writer {
public:
    Writer(WrittenStream& out, const ShowModel& show, const std::string& fileName)
        : out_(out), show_(show), fileName_(fileName) {}

    void write() {
        const ShowModel& show = show_;
        if (show.loader) {
            mark(show.loader->pos);
            int32(ProjectReader::LOADER_MAGIC);
            writeSection(*show.loader, out_.loaderOperators);
        }
        // The offset of the length placeholder written just below, kept so that patchInt32 can
        // overwrite it once the final size is known.
        out_.mainStart = out_.bytes.size();
        SourcePos lengthPos = show.length ? show.lengthPos : SourcePos{1, 1};
        mark(lengthPos);
        int32(0);
        writeSection(show.main, out_.mainOperators);
        for (const TrackRecord& track : show.tracks) {
            mark(track.pos);
            int32(int32_t(track.clips.size()));
            for (const ClipRecord& clip : track.clips) {
                mark(clip.pos);
                reference(clip.op);
                // Marks again after the reference so that the four time fields are traced to the
                // clip rather than to the reference's own position.
                mark(clip.pos);
                fixed(clip.start);
                fixed(clip.end);
                fixed(clip.localOffset);
                fixed(clip.timeScale);
            }
        }
        // A zero count closes the list of tracks.
        int32(0);
        mark(show.settingsPos);
        int32(int32_t(show.settings.size()));
        for (const Reference& receiver : show.settings) reference(receiver);

        // By default the field holds the size of the whole stream, loader bytes included: a
        // 500-byte stream stores 500.
        int32_t length = show.length ? *show.length : int32_t(out_.bytes.size());
        // Without a loader, the main length is the stream's first word, so a value equal to
        // LOADER_MAGIC would be read as a loader section's mark.
        if (!show.loader && length == ProjectReader::LOADER_MAGIC) {
            throw NameFailure{
                lengthPos,
                "a length field of " + std::to_string(length) + " would be read as the mark of a loader section",
                ErrorKind::BadValue};
        }
        patchInt32(out_.mainStart, length);
    }

private:
    // Decoded models carry no positions; their bytes keep the last mark.
    void mark(SourcePos pos) {
        if (pos.line > 0) out_.marks.emplace_back(out_.bytes.size(), pos);
    }

    // Writes the low byte first: 0x01020304 is written as 04 03 02 01.
    void int32(int32_t v) {
        for (int i = 0; i < 4; ++i) out_.bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void patchInt32(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) out_.bytes[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    }
    // Writes only the low three bytes. For example, 1.5 s is 1536 = 0x000600 and is written as 00
    // 06 00; the top byte is never written.
    void fixed(int32_t units) {
        for (int i = 0; i < 3; ++i) out_.bytes.push_back(uint8_t(uint32_t(units) >> (8 * i)));
    }

    void writeSection(const SectionModel& section, std::vector<const OperatorNode*>& table) {
        // Entry 0 is a null placeholder, so the first operator gets index 1; names are cleared
        // because each section has its own indices.
        table.assign(1, nullptr);
        names_.clear();
        // Every index is known before any byte of the tree is written.
        for (const OperatorNode& root : section.roots) collect(root, table);
        writeTree(section.roots);
        int32(int32_t(section.links.size()));
        for (const ExtraLinkRecord& link : section.links) {
            reference(link.consumer);
            reference(link.producer);
            mark(link.positionPos);
            int32(link.position);
        }
    }

    // Table indices follow creation order: an operator before its children.
    void collect(const OperatorNode& node, std::vector<const OperatorNode*>& table) {
        if (!node.name.empty()) {
            // The index is table.size() before the push. The first root gets 1, and its first
            // child gets 2.
            auto [entry, added] = names_.emplace(node.name, int32_t(table.size()));
            if (!added) {
                // Takes the earlier holder's position from the table so the message can say where
                // the name was first given.
                SourcePos earlier = table[size_t(entry->second)]->pos;
                throw NameFailure{node.pos, "the name " + quotedName(node.name) + " is already given to the operator at " +
                                                sourceLineText(show_, earlier, node.pos, fileName_)};
            }
        }
        table.push_back(&node);
        for (const OperatorNode& child : node.children) collect(child, table);
    }

    void reference(const Reference& ref) {
        mark(ref.pos);
        // An unnamed reference writes its raw index as it is, even when that index lies outside
        // the table.
        if (ref.name.empty()) {
            int32(ref.index);
            return;
        }
        auto found = names_.find(ref.name);
        if (found == names_.end()) {
            throw NameFailure{ref.pos, "no operator in this section is named " + quotedName(ref.name)};
        }
        int32(found->second);
    }

    void writeTree(const std::vector<OperatorNode>& nodes) {
        int32(int32_t(nodes.size()));
        for (const OperatorNode& node : nodes) {
            mark(node.pos);
            // The type id comes first, then each field in the order of the type's payload list,
            // matched by position.
            int32(node.type->id);
            for (size_t i = 0; i < node.fields.size(); ++i) {
                mark(node.fields[i].pos);
                writeField(node.type->payload[i].type, node.fields[i].content);
            }
            // Marks the node again so that its child count is traced to the node and not to its
            // last field.
            mark(node.pos);
            writeTree(node.children);
        }
    }

    void writeField(FieldType type, const FieldContent& content) {
        switch (type) {
        case FieldType::RawInt32:
            int32(std::get<int32_t>(content));
            break;
        case FieldType::RawString: {
            const std::string& text = std::get<std::string>(content);
            // The text is followed by a zero byte as its terminator.
            out_.bytes.insert(out_.bytes.end(), text.begin(), text.end());
            out_.bytes.push_back(0);
            break;
        }
        case FieldType::RawPng: {
            const std::vector<uint8_t>& png = std::get<PngImage>(content).bytes;
            // The image bytes are written as they are, with no length before them.
            out_.bytes.insert(out_.bytes.end(), png.begin(), png.end());
            break;
        }
        case FieldType::RawMesh:
            writeMesh(std::get<MeshRecord>(content));
            break;
        default:
            writeParameter(type, std::get<ParameterValue>(content));
            break;
        }
    }

    void writeParameter(FieldType type, const ParameterValue& value) {
        // The tag byte comes first. For KEEP_TAG, or any tag above 2, nothing follows it.
        out_.bytes.push_back(value.tag);
        switch (value.tag) {
        case CONSTANT_TAG:
            writeConstant(shapeOf(type).unit, value.constant);
            break;
        case ANIMATED_TAG:
            // Each curve is four int32 words followed by its keys, and each key is five 3-byte
            // fixed values, so one key takes 15 bytes.
            for (const CurveRecord& curve : value.curves) {
                mark(curve.pos);
                int32(curve.interpolator);
                int32(curve.before);
                int32(curve.after);
                int32(int32_t(curve.keys.size()));
                for (const KeyRecord& key : curve.keys) {
                    for (int32_t units : {key.time, key.value, key.tension, key.continuity, key.bias}) fixed(units);
                }
            }
            break;
        case LINKED_TAG:
            reference(value.link);
            break;
        default:
            break;
        }
    }

    void writeConstant(ComponentUnit unit, const std::vector<int32_t>& components) {
        if (unit == ComponentUnit::Byte) {
            uint32_t packed = 0;
            // Packs the components into one word, first component in the low byte: {0x11, 0x22,
            // 0x33, 0xff} becomes 0xff332211.
            for (size_t i = 0; i < components.size(); ++i) packed |= uint32_t(components[i] & 0xff) << (8 * i);
            int32(int32_t(packed));
            return;
        }
        // Fixed components take three bytes each; all other non-byte units take four.
        for (int32_t component : components) unit == ComponentUnit::Fixed ? fixed(component) : int32(component);
    }

    void writeMesh(const MeshRecord& mesh) {
        auto words = [&](const std::vector<uint32_t>& values, size_t perEntry) {
            // The count is the number of entries, not of words: 6 position words give a count of
            // 2, followed by all 6 words.
            int32(int32_t(values.size() / perEntry));
            for (uint32_t v : values) int32(int32_t(v));
        };
        auto lists = [&](const std::vector<std::vector<int32_t>>& entries, bool corners) {
            int32(int32_t(entries.size()));
            for (const std::vector<int32_t>& entry : entries) {
                // A corner's count covers only its texture coordinate indices.
                size_t fixedPart = corners ? 3 : 0;
                // A corner writes its three leading indices, then its count, then the rest. {4, 0,
                // 1, 7, 8} is written as 4, 0, 1, 2, 7, 8.
                for (size_t i = 0; i < fixedPart; ++i) int32(entry[i]);
                int32(int32_t(entry.size() - fixedPart));
                for (size_t i = fixedPart; i < entry.size(); ++i) int32(entry[i]);
            }
        };
        words(mesh.positions, 3);
        words(mesh.normals, 3);
        words(mesh.colors, 1);
        words(mesh.uvs, 2);
        lists(mesh.corners, true);
        lists(mesh.faces, false);
        lists(mesh.objects, false);
    }

    WrittenStream& out_;
    std::map<std::string, int32_t> names_;
    const ShowModel& show_;
    const std::string& fileName_;
};

}  // namespace

SourcePos WrittenStream::positionOf(size_t offset) const {
    // upper_bound finds the first mark that starts after the offset, and the mark before it covers
    // the offset. With marks at 0 and 10, offset 9 maps to the first mark and offset 10 to the
    // second.
    auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                  [](size_t wanted, const auto& mark) { return wanted < mark.first; });
    if (after == marks.begin()) return SourcePos{1, 1};
    return std::prev(after)->second;
}

Expected<WrittenStream, Error> writeShowStream(const ShowModel& show, const std::string& fileName) {
    WrittenStream out;
    try {
        Writer(out, show, fileName).write();
    } catch (const NameFailure& failure) {
        // For a position in an included file, the error names that file rather than fileName.
        ErrorPlace place =
            ErrorPlace::inText(sourceFileOf(show, failure.pos, fileName), failure.pos.line, failure.pos.column);
        return unexpected(Error{failure.kind, std::move(place), failure.message});
    }
    return out;
}

}  // namespace tarnwick
