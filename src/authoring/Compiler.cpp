/*
 * Compiles a show model into the project stream and checks it with the same validation the
 * player's reader applies. Beat repeats are written out first when the show has any; the writer
 * then produces the bytes together with a map from byte offsets to source positions and the
 * operator table of each section. When validation rejects the stream, ErrorExplainer turns the
 * reader's byte offset and table indices into a file, line and column and into operator names, so
 * the author sees the construct at fault rather than an offset.
 */
#include "authoring/Compiler.h"

#include "authoring/BeatRepeats.h"
#include "authoring/ShowWriter.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceVocabulary.h"
#include "authoring/StreamValidation.h"

#include <map>

namespace tarnwick {

namespace {

// Turns the reader's error, which names operators by table index and byte
// offset, into the source's terms: the line and column of the construct, and
// operators by name or line.
class ErrorExplainer {
public:
    // Table indices start at 1 and index the vector directly, so slot 0 is never read; of
    // operators sharing a name, the later one is the one kept in names_.
    ErrorExplainer(const ShowModel& show, const WrittenStream& written, const std::vector<const OperatorNode*>& table)
        : show_(show), written_(written), table_(table) {
        for (size_t i = 1; i < table.size(); ++i) {
            if (!table[i]->name.empty()) names_[table[i]->name] = int32_t(i);
        }
    }

    Error explain(const Error& error, const std::string& fileName) const {
        const ErrorPlace& place = error.place;
        // An error without an offset is placed at the start of the stream.
        SourcePos pos = written_.positionOf(place.offset.value_or(0));
        std::string message;
        // Only an error naming a valid table index gets the operator prefix, such as "Blur 'haze':
        // ".
        if (const OperatorNode* node = at(place.operatorIndex)) {
            message = describeNode(*node, pos, fileName) + ": ";
            if (error.kind == ErrorKind::BadLink) {
                // For a bad link the position moves to the field that holds that link, so the line
                // and column point at the link itself rather than at its operator.
                if (const FieldValue* field = linkField(*node, place.linkTarget)) pos = field->pos;
                const OperatorNode* target = at(place.linkTarget);
                message += "link to " +
                           (target ? describeNode(*target, pos, fileName)
                                   : "table index " + std::to_string(place.linkTarget)) +
                           ", ";
            }
        }
        ErrorPlace source = ErrorPlace::inText(sourceFileOf(show_, pos, fileName), pos.line, pos.column);
        return Error{error.kind, std::move(source), message + error.message};
    }

private:
    const OperatorNode* at(int32_t index) const {
        // Index 0, a negative index or one past the table gives nullptr, so a bad link target is
        // named by its bare table index instead.
        return index >= 1 && size_t(index) < table_.size() ? table_[size_t(index)] : nullptr;
    }

    // An unnamed operator by its line, and its file when that is not the
    // file of the error's position.
    std::string describeNode(const OperatorNode& node, SourcePos errorPos, const std::string& fileName) const {
        std::string className(node.type->name);
        // An unnamed operator is named by class and line, a named one by class and quoted name.
        return node.name.empty() ? "the " + className + " at " + sourceLineText(show_, node.pos, errorPos, fileName)
                                 : className + " " + quotedName(node.name);
    }

    const FieldValue* linkField(const OperatorNode& node, int32_t target) const {
        for (const FieldValue& field : node.fields) {
            const auto* value = std::get_if<ParameterValue>(&field.content);
            if (!value || value->tag != LINKED_TAG) continue;
            auto named = names_.find(value->link.name);
            // A link written by name is resolved through names_; an unknown name yields 0, which
            // matches no operator the table holds.
            int32_t index = value->link.name.empty() ? value->link.index : named != names_.end() ? named->second : 0;
            if (index == target) return &field;
        }
        return nullptr;
    }

    const ShowModel& show_;
    const WrittenStream& written_;
    const std::vector<const OperatorNode*>& table_;
    std::map<std::string, int32_t> names_;
};

}  // namespace

Expected<std::vector<uint8_t>, Error> compileShowSource(std::string_view text, const std::string& fileName,
                                                        const std::filesystem::path& baseDirectory) {
    SourceFiles files(baseDirectory);
    return compileShowSource(text, fileName, files);
}

Expected<std::vector<uint8_t>, Error> compileShowSource(std::string_view text, const std::string& fileName,
                                                        SourceFiles& files) {
    auto parsed = parseShowSource(text, fileName, files);
    if (!parsed) return unexpected(std::move(parsed.error()));
    return compileShowModel(*parsed, fileName);
}

Expected<std::vector<uint8_t>, Error> compileShowModel(const ShowModel& source, const std::string& fileName) {
    // Nothing comes back when there are no beat repeats, and the source model is then written as
    // it is, without a copy.
    std::optional<ShowModel> onTheBeat = writeOutBeatRepeats(source);
    const ShowModel& show = onTheBeat ? *onTheBeat : source;
    auto written = writeShowStream(show, fileName);
    if (!written) return unexpected(std::move(written.error()));
    WrittenStream& stream = *written;
    if (auto valid = validateStream(stream.bytes); !valid) {
        const Error& rejected = valid.error();
        // The loader section precedes the main one in the stream, so in a show with a loader an
        // offset before mainStart lies in the loader, and the error's table indices refer to the
        // loader's operators.
        bool inLoader = show.loader && rejected.place.offset < stream.mainStart;
        ErrorExplainer explainer(show, stream, inLoader ? stream.loaderOperators : stream.mainOperators);
        return unexpected(explainer.explain(rejected, fileName));
    }
    return std::move(stream.bytes);
}

}  // namespace tarnwick
