#include "authoring/Compiler.h"

#include "authoring/ShowWriter.h"
#include "authoring/SourceParser.h"
#include "authoring/StreamValidation.h"

#include <map>
#include <regex>

namespace tarnwick {

namespace {

// The reader names operators by table index and byte offset; these are
// turned into the names and lines of the source.
const std::regex OPERATOR_MENTION(R"((\w+) #(\d+) \(record at byte \d+\))");
const std::regex LINK_MENTION(R"(link to table index (-?\d+)(?: \(type id -?\d+\))?)");

class ErrorExplainer {
public:
    ErrorExplainer(const WrittenStream& written, const std::vector<const OperatorNode*>& table)
        : written_(written), table_(table) {
        for (size_t i = 1; i < table.size(); ++i) {
            if (!table[i]->name.empty()) names_[table[i]->name] = int32_t(i);
        }
    }

    SourceError explain(const StreamError& error, const std::string& fileName) const {
        SourcePos pos = written_.positionOf(error.offset);
        std::smatch op;
        std::smatch link;
        const OperatorNode* node = nullptr;
        if (std::regex_search(error.reason, op, OPERATOR_MENTION)) node = at(std::stoi(op[2].str()));
        if (node && std::regex_search(error.reason, link, LINK_MENTION)) {
            if (const FieldValue* field = linkField(*node, std::stoi(link[1].str()))) pos = field->pos;
        }
        std::string message = std::regex_replace(error.reason, std::regex(R"(^(in|at) )"), "");
        message = replaceMentions(message, OPERATOR_MENTION, 2,
                                  [](const OperatorNode& n, const std::string&) { return describeNode(n); });
        message = replaceMentions(message, LINK_MENTION, 1, [](const OperatorNode& n, const std::string&) {
            return "link to " + describeNode(n);
        });
        return SourceError{fileName, pos.line, pos.column, message};
    }

private:
    const OperatorNode* at(int32_t index) const {
        return index >= 1 && size_t(index) < table_.size() ? table_[size_t(index)] : nullptr;
    }

    static std::string describeNode(const OperatorNode& node) {
        std::string className(node.type->name);
        return node.name.empty() ? "the " + className + " at line " + std::to_string(node.pos.line)
                                 : className + " '" + node.name + "'";
    }

    const FieldValue* linkField(const OperatorNode& node, int32_t target) const {
        for (const FieldValue& field : node.fields) {
            const auto* value = std::get_if<ParameterValue>(&field.content);
            if (!value || value->tag != LINKED_TAG) continue;
            auto named = names_.find(value->link.name);
            int32_t index = value->link.name.empty() ? value->link.index : named != names_.end() ? named->second : 0;
            if (index == target) return &field;
        }
        return nullptr;
    }

    template <typename Describe>
    std::string replaceMentions(const std::string& text, const std::regex& pattern, int indexGroup,
                                Describe describe) const {
        std::string out;
        auto last = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            const std::smatch& match = *it;
            out.append(last, match[0].first);
            const OperatorNode* node = at(std::stoi(match[indexGroup].str()));
            out += node ? describe(*node, match[0].str()) : match[0].str();
            last = match[0].second;
        }
        out.append(last, text.cend());
        return out;
    }

    const WrittenStream& written_;
    const std::vector<const OperatorNode*>& table_;
    std::map<std::string, int32_t> names_;
};

}  // namespace

CompileResult compileShowSource(std::string_view text, const std::string& fileName,
                                const std::filesystem::path& baseDirectory) {
    CompileResult result;
    auto parsed = parseShowSource(text, fileName, baseDirectory);
    if (auto* error = std::get_if<SourceError>(&parsed)) {
        result.error = std::move(*error);
        return result;
    }
    const ShowModel& show = std::get<ShowModel>(parsed);
    auto written = writeShowStream(show, fileName);
    if (auto* error = std::get_if<SourceError>(&written)) {
        result.error = std::move(*error);
        return result;
    }
    WrittenStream& stream = std::get<WrittenStream>(written);
    if (std::optional<StreamError> rejected = validateStream(stream.bytes)) {
        bool inLoader = show.loader && rejected->offset < stream.mainStart;
        ErrorExplainer explainer(stream, inLoader ? stream.loaderOperators : stream.mainOperators);
        result.error = explainer.explain(*rejected, fileName);
        return result;
    }
    result.stream = std::move(stream.bytes);
    return result;
}

}  // namespace tarnwick
