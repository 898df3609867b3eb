/*
 * Keeps a show's source, its main file and each file it includes, in memory for editing. An edit
 * becomes one splice of one file's text, tried on a copy of all texts: the changed file is
 * outlined to check the splice reads as the one construct meant, and all texts compile together;
 * only an edit passing both is committed, with its inverse splice kept for undo. State holds the
 * texts, their disk baselines, one outline per file and the last compiled show and stream. save
 * writes changed files atomically, keeping a newer disk version beside them; checkDisk rereads
 * files changed on disk.
 */
#include "authoring/EditModel.h"

#include "authoring/Compiler.h"
#include "authoring/ShowFile.h"
#include "authoring/SourceFiles.h"
#include "authoring/SourceNumbers.h"
#include "authoring/SourceOutline.h"
#include "authoring/SourceParser.h"
#include "base/FileBytes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

std::string_view textOf(const std::vector<uint8_t>& bytes) {
    // The view borrows the vector's bytes and is only valid while the vector lives.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view SPACE = " \t\r\n";
    size_t first = text.find_first_not_of(SPACE);
    // All blanks give an empty view; otherwise a last non-blank exists too, so the length below
    // cannot underflow.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::string_view spanText(std::string_view text, TextSpan span) { return text.substr(span.begin, span.end - span.begin); }

bool sameSpan(TextSpan a, TextSpan b) { return a.begin == b.begin && a.end == b.end; }

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Compared lexically only, with no file system lookup, so two spellings that reach the same
    // file through a link or a different base stay apart.
    return a.lexically_normal() == b.lexically_normal();
}

// Layout helpers: lines of the text around a byte offset.
size_t lineStart(std::string_view text, size_t at) {
    // At offset 0 there is nothing before to search; otherwise rfind from at - 1 finds the newline
    // ending the previous line, so in "ab\ncd" offset 4 finds 2 and the line starts at 3.
    size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// The end of the line's content: its newline, or the \r before it.
size_t lineEnd(std::string_view text, size_t at) {
    size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos) return text.size();
    // The newline > at test keeps a \r before at from being taken; in "a\r\nb" the line from 0
    // ends at 1, the \r.
    return newline > at && text[newline - 1] == '\r' ? newline - 1 : newline;
}

bool startsLine(std::string_view text, size_t at) {
    // True when only blanks stand between the line's start and at, that is, at is the line's first
    // visible character.
    return trimmed(text.substr(lineStart(text, at), at - lineStart(text, at))).empty();
}

// Nothing but blanks, semicolons and a comment after at on its line.
bool restOfLineIsFree(std::string_view text, size_t at) {
    for (size_t i = at; i < text.size() && text[i] != '\n'; ++i) {
        // A '#' starts a comment, so whatever follows it on the line counts as free.
        if (text[i] == '#') return true;
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != ';') return false;
    }
    return true;
}

std::string indentOf(std::string_view text, size_t at) {
    size_t start = lineStart(text, at);
    size_t end = start;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
    // Only the leading spaces and tabs, copied so the indent can be reused in new text.
    return std::string(text.substr(start, end - start));
}

// One CRLF anywhere in the text makes every inserted line break CRLF.
std::string newlineOf(std::string_view text) { return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"; }

std::optional<double> parseNumber(std::string_view text) {
    // strtod needs a terminated string, which the copy supplies.
    std::string copy(text);
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    // The whole text must be the number: empty text, trailing characters, infinities and NaN all
    // give nothing.
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A key time's fixed units as the compiler reckons them, for placing a new
// key among the others; nothing when it is no time (the compiler then says
// why).
std::optional<int32_t> timeUnits(std::string_view text, std::optional<double> tempo) {
    std::vector<std::string_view> words;
    // The text is split into blank-separated words.
    for (size_t at = 0; at < text.size();) {
        size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) break;
        size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    // A single word is a time in seconds, read the way the compiler reads it.
    if (words.size() == 1) return parseFixed(words[0]);
    if (!tempo) return std::nullopt;
    double beats = 0.0;
    // Words come in pairs of a unit and a count; a bar is always four beats here, so "bar 2 beat
    // 1" is 9 beats.
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        std::optional<double> count = parseNumber(words[i + 1]);
        if (!count || (words[i] != "bar" && words[i] != "beat")) return std::nullopt;
        beats += (words[i] == "bar" ? 4.0 : 1.0) * *count;
    }
    // An odd trailing word is skipped by the loop above and refused here.
    if (words.size() % 2 != 0) return std::nullopt;
    // Beats become seconds at tempo beats per minute, then units of 1/1024 s: 9 beats at 120 give
    // 9 × 60 × 1024 / 120 = 4608 units, 4.5 s.
    double units = std::round(beats * 60.0 * 1024.0 / *tempo);
    // Times outside the fixed range give nothing rather than reaching the int32_t cast.
    if (units < FIXED_MIN_UNITS || units > FIXED_MAX_UNITS) return std::nullopt;
    return int32_t(units);
}

Unexpected<Error> refused(ErrorKind kind, std::string message, ErrorPlace place) {
    return unexpected(Error{kind, std::move(place), std::move(message)});
}

// Writes through a temporary file beside the target, renamed over it, so a
// reader never sees half a file; the target's permissions are kept.
Expected<void, Error> writeAtomically(const std::filesystem::path& path, std::string_view bytes) {
    auto failed = [&](const std::string& what) {
        // strerror reads errno when failed is called, so each call below comes right after the
        // step that failed and before close or unlink can change errno.
        return refused(ErrorKind::FileUnwritable, what + ": " + std::strerror(errno), ErrorPlace::inFile(path.string()));
    };
    std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
    // The temporary is a hidden file in the target's own directory, so the final rename stays
    // within one file system; mkstemp fills in the XXXXXX in place.
    std::string temporary = (directory / ("." + path.filename().string() + ".saving-XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failed("cannot create a temporary file beside it");
    struct stat existing {};
    // An existing target's permission bits carry over; a new target keeps the mode mkstemp gave
    // the temporary.
    if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure too, so the loop cannot spin without progress.
        if (n <= 0) {
            auto error = failed("cannot write it");
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        written += size_t(n);
    }
    // fsync before the rename puts the bytes on disk before the name points at them.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto error = failed("cannot write it");
        ::unlink(temporary.c_str());
        return error;
    }
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto error = failed("cannot replace it");
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

void collectNodes(const std::vector<OperatorNode>& nodes, std::vector<const OperatorNode*>& out) {
    for (const OperatorNode& node : nodes) {
        // Parent before children, the order tableOf relies on for table indices.
        out.push_back(&node);
        collectNodes(node.children, out);
    }
}

// The section's operators in table order: out[i] has table index i + 1.
std::vector<const OperatorNode*> tableOf(const SectionModel& section) {
    std::vector<const OperatorNode*> table;
    collectNodes(section.roots, table);
    return table;
}

// An operator as messages name it, as the compiler does.
std::string describeNode(const OperatorNode& node) {
    std::string className(node.type->name);
    // The name is quoted plainly, giving "Blur 'haze'" or "the Blur".
    return node.name.empty() ? "the " + className : className + " '" + node.name + "'";
}

// The index of a field among the operator's parameters (`parameters`),
// -1 for a float node's own value, nothing for stored data.
std::optional<int32_t> parameterIndexOf(const OperatorType& type, size_t field) {
    // OwnFloat is the float node's own value, reported as -1 rather than counted.
    if (type.payload[field].type == FieldType::OwnFloat) return -1;
    if (!isParameter(type.payload[field].type)) return std::nullopt;
    int32_t index = 0;
    // Only parameter fields before field are counted: payload [parameter, data, parameter] gives
    // field 2 the index 1.
    for (size_t i = 0; i < field; ++i) index += isParameter(type.payload[i].type) ? 1 : 0;
    return index;
}

const ParameterValue* parameterValue(const OperatorNode& node, size_t field) {
    return std::get_if<ParameterValue>(&node.fields[field].content);
}

}  // namespace

std::optional<OperatorAddress> parseOperatorAddress(std::string_view text) {
    OperatorAddress address;
    // Accepts "name" and "@n", either with "loader." in front; 7 is the length of "loader.".
    if (text.starts_with("loader.")) {
        address.loader = true;
        text.remove_prefix(7);
    }
    if (text.empty()) return std::nullopt;
    if (text[0] == '@') {
        text.remove_prefix(1);
        // At most nine digits, so stoi cannot overflow an int.
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        address.index = std::stoi(std::string(text));
        // @0 is refused, since table indices start at 1.
        return address.index > 0 ? std::optional(address) : std::nullopt;
    }
    // A name is a letter or underscore followed by letters, digits and underscores.
    bool word = (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
    for (char c : text) word = word && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!word) return std::nullopt;
    address.name = std::string(text);
    return address;
}

// The whole editable state, held behind EditModel's pointer so that checkDisk can swap in a
// freshly read one.
struct EditModel::State {
    // One replacement in one file: bytes [begin, end) of its text become text.
    struct Splice {
        // file is an index into files; [begin, end) are byte offsets in that file's text.
        size_t file = 0;
        size_t begin = 0;
        size_t end = 0;
        std::string text;
    };

    // forward redoes the edit and backward undoes it; done and undone are the results reported for
    // each direction.
    struct HistoryEntry {
        Splice forward;
        Splice backward;
        EditResult done;
        EditResult undone;
    };

    // A file whose edits survive a reload, with the disk's bytes they were
    // made against, so that saving still keeps the disk's newer version
    // beside it.
    struct KeptFile {
        // The edited file with its text, and disk, the bytes its edits were made against.
        EditedFile file;
        std::string disk;
    };

    // Reads the show's files: the main file, then every file it includes
    // as the compiler finds them; the texts compile together, or the error
    // says why. Kept files are taken as they are instead of from disk.
    static Expected<std::unique_ptr<State>, Error> read(const std::filesystem::path& mainFile,
                                                        const std::vector<KeptFile>& keep);

    std::filesystem::path mainPath;
    // files[0] is the main file; included files follow in the order they were found.
    std::vector<EditedFile> files;
    // Each file's bytes as last read from or written to disk.
    std::vector<std::string> disk;
    // One outline per file, index for index with files.
    std::vector<SourceOutline> outlines;
    // show and stream belong to the last committed texts; show is the parsed source model, so its
    // keys line up with the outlines' keys.
    ShowModel show;
    std::vector<uint8_t> stream;
    // SourcePos::file to the index in files.
    std::vector<size_t> fileOf;
    // undo grows with each committed edit; any new edit clears redo.
    std::vector<HistoryEntry> undo;
    std::vector<HistoryEntry> redo;

    // The show as these texts compile, or the compiler's error.
    struct Compiled {
        ShowModel show;
        std::vector<uint8_t> stream;
    };

    Expected<Compiled, Error> compile(const std::vector<std::string>& texts) const {
        // Each included file is handed over from memory, so the compiler reads the edited texts
        // rather than the disk; texts[0] is parsed as the main file.
        SourceFiles sources(mainPath.parent_path());
        for (size_t i = 1; i < files.size(); ++i) sources.provide(files[i].path, bytesOf(texts[i]));
        auto parsed = parseShowSource(texts[0], files[0].name, sources);
        if (!parsed) return unexpected(std::move(parsed.error()));
        auto stream = compileShowModel(*parsed, files[0].name);
        if (!stream) return unexpected(std::move(stream.error()));
        return Compiled{std::move(*parsed), std::move(*stream)};
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const EditedFile& file : files) out.push_back(file.text);
        return out;
    }

    // Maps the parsed show's file numbers onto files; false when it names
    // a file the model does not hold.
    bool mapFiles(const ShowModel& parsed, std::vector<size_t>& map) const {
        // File number 0 is the main file and number k + 1 the k-th included file; a name held
        // twice maps to the later copy.
        map = {0};
        for (const std::string& name : parsed.includedFiles) {
            size_t found = files.size();
            for (size_t i = 1; i < files.size(); ++i) {
                if (samePath(files[i].path, name)) found = i;
            }
            if (found == files.size()) return false;
            map.push_back(found);
        }
        return true;
    }

    struct Located {
        const OperatorNode* node = nullptr;
        int32_t projectIndex = 0;
    };

    Expected<Located, Error> locate(const OperatorAddress& address) const {
        return locateIn(show, address, files[0].name);
    }

    // Static so it can also look up an operator in a trial's show before that show is committed.
    static Expected<Located, Error> locateIn(const ShowModel& show, const OperatorAddress& address,
                                             const std::string& mainName) {
        std::vector<const OperatorNode*> loaderTable =
            show.loader ? tableOf(*show.loader) : std::vector<const OperatorNode*>{};
        std::vector<const OperatorNode*> table = address.loader ? loaderTable : tableOf(show.main);
        // Project indices run over the loader's operators first, from 0: with three loader
        // operators, main @1 has project index 3 and loader @1 has 0.
        int32_t before = address.loader ? 0 : int32_t(loaderTable.size());
        for (size_t i = 0; i < table.size(); ++i) {
            // A name address takes the first operator with that name; an index address counts from
            // 1.
            bool matches = address.name.empty() ? int32_t(i) + 1 == address.index : table[i]->name == address.name;
            if (matches) return Located{table[i], before + int32_t(i)};
        }
        std::string section = address.loader ? "the loader section" : "the main section";
        std::string message = address.name.empty()
                                  ? section + " has no operator @" + std::to_string(address.index) + " (it has " +
                                        std::to_string(table.size()) + ")"
                                  : "no operator is named '" + address.name + "' in " + section;
        return refused(ErrorKind::BadName, message, ErrorPlace::inFile(mainName));
    }

    ErrorPlace placeOf(SourcePos pos) const { return ErrorPlace::inText(sourceFileOf(show, pos, files[0].name), pos.line, pos.column); }

    const OutlineOperator* outlineOf(const SourceOutline& outline, const OperatorNode& node) const {
        // The outline block is matched by the operator's line and column.
        return outline.operatorAt({node.pos.line, node.pos.column});
    }

    std::optional<double> tempo() const {
        // The first file with a tempo, in file order, gives it; a tempo that is no number gives
        // none.
        for (const SourceOutline& outline : outlines) {
            if (outline.tempo) return parseNumber(*outline.tempo);
        }
        return std::nullopt;
    }

    // Applies the splice to a copy of the texts, outlines the changed file
    // and lets check judge the outline; then compiles. The compiler's error
    // comes first: an edit it refuses is refused with its message, whatever
    // the outline made of it.
    struct Trial {
        std::vector<std::string> texts;
        SourceOutline outline;
        Compiled compiled;
    };

    template <typename Check>
    Expected<Trial, Error> attempt(const Splice& splice, Check check) const {
        std::vector<std::string> edited = texts();
        // Only the copy changes; the state is untouched until commit.
        edited[splice.file].replace(splice.begin, splice.end - splice.begin, splice.text);
        auto outline = outlineSource(edited[splice.file]);
        std::optional<Error> objection;
        if (!outline) {
            objection = outline.error();
            // Outline errors carry no file, so the edited file's name is added.
            objection->place.file = files[splice.file].name;
        } else {
            objection = check(edited[splice.file], *outline);
        }
        auto compiled = compile(edited);
        if (!compiled) return unexpected(std::move(compiled.error()));
        // Any objection returns here, before *outline is read, so a failed outline is never
        // dereferenced.
        if (objection) return unexpected(std::move(*objection));
        return Trial{std::move(edited), std::move(*outline), std::move(*compiled)};
    }

    void commit(Trial trial, size_t file) {
        // All texts come from the trial; changed is judged against the disk baseline, so an edit
        // that restores the disk's text clears it.
        for (size_t i = 0; i < files.size(); ++i) {
            files[i].text = std::move(trial.texts[i]);
            files[i].changed = files[i].text != disk[i];
        }
        // Only the spliced file's outline is replaced, since the other files' texts did not
        // change.
        outlines[file] = std::move(trial.outline);
        show = std::move(trial.compiled.show);
        stream = std::move(trial.compiled.stream);
    }

    // Commits a checked edit and keeps it for undo.
    EditResult record(Trial trial, const Splice& splice, EditResult done, EditResult undone) {
        // The inverse splice covers the inserted text and puts back the bytes it replaced, read
        // before commit overwrites them: replacing [4, 7) with "12345" gives a backward splice
        // over [4, 9).
        Splice backward{splice.file, splice.begin, splice.begin + splice.text.size(),
                        files[splice.file].text.substr(splice.begin, splice.end - splice.begin)};
        commit(std::move(trial), splice.file);
        undo.push_back({splice, std::move(backward), done, std::move(undone)});
        // A new edit ends any redo history.
        redo.clear();
        return done;
    }

    Expected<EditResult, Error> replay(const Splice& splice, const EditResult& result) {
        // Replays skip the outline check, which passed when the splice was first made, but must
        // still compile.
        auto trial = attempt(splice, [](std::string_view, const SourceOutline&) { return std::optional<Error>(); });
        if (!trial) return unexpected(std::move(trial.error()));
        commit(std::move(*trial), splice.file);
        return result;
    }

    // Undo and redo alike: the newest entry of from is replayed one way and
    // moves to to, so the other way takes it back.
    Expected<EditResult, Error> travel(std::vector<HistoryEntry>& from, std::vector<HistoryEntry>& to, bool back) {
        // On failure the entry stays where it was, so the same step can be tried again.
        const HistoryEntry& entry = from.back();
        auto result = back ? replay(entry.backward, entry.undone) : replay(entry.forward, entry.done);
        if (!result) return result;
        to.push_back(std::move(from.back()));
        from.pop_back();
        return result;
    }

    // The parts of one curve that edits touch.
    struct CurvePlace {
        const OperatorNode* node = nullptr;
        const CurveRecord* curve = nullptr;
        size_t file = 0;
        const OutlineCurve* outline = nullptr;
        TextPlace operatorPlace;
        std::string parameter;
        size_t component = 0;
    };

    Expected<CurvePlace, Error> locateCurve(const CurveAddress& address) const {
        auto located = locate(address.op);
        if (!located) return unexpected(std::move(located.error()));
        const OperatorNode& node = *located->node;
        auto field = fieldIndex(node, address.parameter);
        if (!field) return unexpected(std::move(field.error()));
        const ParameterValue* value = parameterValue(node, *field);
        // Only an animated parameter holds curves; constants and links are refused with a hint.
        if (!value || value->tag != ANIMATED_TAG) {
            return refused(ErrorKind::BadUsage,
                           describeNode(node) + ": '" + address.parameter + "' holds no curve; set it to one first",
                           placeOf(node.fields[*field].pos));
        }
        if (address.component < 0 || size_t(address.component) >= value->curves.size()) {
            return refused(ErrorKind::BadUsage,
                           describeNode(node) + ": '" + address.parameter + "' has " +
                               std::to_string(value->curves.size()) + " curves, not a curve " +
                               std::to_string(address.component),
                           placeOf(node.fields[*field].pos));
        }
        CurvePlace place;
        place.node = &node;
        place.curve = &value->curves[size_t(address.component)];
        // fileOf turns the parser's file number into an index in files.
        place.file = fileOf[size_t(node.pos.file)];
        place.operatorPlace = {node.pos.line, node.pos.column};
        place.parameter = address.parameter;
        place.component = size_t(address.component);
        place.outline = curveIn(outlines[place.file], place);
        // Key edits index the compiled keys and the outline's keys by the same number, so both
        // must hold the same count.
        if (!place.outline || place.outline->keys.size() != place.curve->keys.size()) {
            return refused(ErrorKind::BadSyntax, "the curve's keys could not be found in the text",
                           placeOf(place.curve->pos));
        }
        return place;
    }

    const OutlineCurve* curveIn(const SourceOutline& outline, const CurvePlace& place) const {
        // Found through the operator's position, the parameter name and the component; the pointer
        // lives as long as that outline.
        const OutlineOperator* op = outline.operatorAt(place.operatorPlace);
        if (!op) return nullptr;
        for (const OutlineParameter& parameter : op->parameters) {
            if (parameter.name == place.parameter && place.component < parameter.curves.size()) {
                return &parameter.curves[place.component];
            }
        }
        return nullptr;
    }

    Expected<size_t, Error> fieldIndex(const OperatorNode& node, std::string_view name) const {
        std::string known;
        for (size_t i = 0; i < node.type->payload.size(); ++i) {
            // The refusal below lists every parameter name of the type, such as "(it has size,
            // color)".
            if (node.type->payload[i].name == name) return i;
            known += (i ? ", " : "") + std::string(node.type->payload[i].name);
        }
        return refused(ErrorKind::BadSyntax,
                       std::string(node.type->name) + " has no parameter '" + std::string(name) + "'" +
                           (known.empty() ? " (it has none)" : " (it has " + known + ")"),
                       placeOf(node.pos));
    }

    // The curve at the same place in a show compiled from an edit.
    static const CurveRecord* sameCurve(const ShowModel& edited, const CurvePlace& place) {
        std::vector<const OperatorNode*> nodes;
        if (edited.loader) collectNodes(edited.loader->roots, nodes);
        // Both sections are searched; the operator is matched by its file number, line and column
        // as they were before the edit.
        collectNodes(edited.main.roots, nodes);
        for (const OperatorNode* node : nodes) {
            if (node->pos.file != place.node->pos.file || node->pos.line != place.operatorPlace.line ||
                node->pos.column != place.operatorPlace.column) {
                continue;
            }
            for (size_t i = 0; i < node->type->payload.size(); ++i) {
                const ParameterValue* value = parameterValue(*node, i);
                if (node->type->payload[i].name == place.parameter && value && place.component < value->curves.size()) {
                    return &value->curves[place.component];
                }
            }
        }
        return nullptr;
    }

    // Keys around index must stay in increasing time.
    std::optional<Error> keyOrderObjection(const ShowModel& edited, const CurvePlace& place, size_t index) const {
        const CurveRecord* curve = sameCurve(edited, place);
        // A curve no longer found, or with too few keys, gives no objection here.
        if (!curve || index >= curve->keys.size()) return std::nullopt;
        // Strictly increasing: a key at the same time as a neighbour is refused as well.
        bool afterPrevious = index == 0 || curve->keys[index - 1].time < curve->keys[index].time;
        bool beforeNext = index + 1 >= curve->keys.size() || curve->keys[index].time < curve->keys[index + 1].time;
        if (afterPrevious && beforeNext) return std::nullopt;
        return Error{ErrorKind::BadValue, placeOf(place.curve->pos),
                     "the keys of a curve stay in increasing time: a key at " + formatFixed(curve->keys[index].time) +
                         " s would meet or pass its neighbour"};
    }
};

// Defined here, where State is complete, as moving and destroying a unique_ptr<State> requires.
EditModel::EditModel(std::unique_ptr<State> state) : state_(std::move(state)) {}
EditModel::EditModel(EditModel&&) noexcept = default;
EditModel& EditModel::operator=(EditModel&&) noexcept = default;
EditModel::~EditModel() = default;

Expected<std::unique_ptr<EditModel::State>, Error> EditModel::State::read(const std::filesystem::path& mainFile,
                                                                         const std::vector<KeptFile>& keep) {
    auto state = std::make_unique<EditModel::State>();
    state->mainPath = mainFile;
    // A kept file's text wins over the disk's; a read error is placed at the path that failed.
    auto textFor = [&](const std::filesystem::path& path) -> Expected<std::string, Error> {
        for (const KeptFile& kept : keep) {
            if (samePath(kept.file.path, path)) return kept.file.text;
        }
        auto bytes = readFileBytes(path);
        if (!bytes) {
            bytes.error().place.file = path.string();
            return unexpected(std::move(bytes.error()));
        }
        return std::string(textOf(*bytes));
    };
    auto main = textFor(mainFile);
    if (!main) return unexpected(std::move(main.error()));
    // A compiled stream is refused, as it has no text to splice.
    if (detectShowFormat(bytesOf(*main)) == ShowFormat::Stream) {
        return refused(ErrorKind::BadUsage, "this is a compiled show stream; only a show source can be edited",
                       ErrorPlace::inFile(mainFile.string()));
    }
    state->files.push_back({mainFile, mainFile.string(), std::move(*main), false});
    // Every include found adds a file; the next compile then reads it from
    // the model, until the model holds every file the show reads.
    for (int round = 0;; ++round) {
        auto compiled = state->compile(state->texts());
        if (!compiled) return unexpected(std::move(compiled.error()));
        bool complete = true;
        for (const std::string& name : compiled->show.includedFiles) {
            bool held = false;
            for (const EditedFile& file : state->files) held = held || samePath(file.path, name);
            if (held) continue;
            auto text = textFor(name);
            if (!text) return unexpected(std::move(text.error()));
            state->files.push_back({name, name, std::move(*text), false});
            complete = false;
        }
        if (complete) {
            state->show = std::move(compiled->show);
            state->stream = std::move(compiled->stream);
            break;
        }
        // A round that still finds new files after round 64 ends the read, so at most 66 compiles
        // are made.
        if (round > 64) {
            return refused(ErrorKind::FileChanged, "the show's includes kept changing while it was read",
                           ErrorPlace::inFile(mainFile.string()));
        }
    }
    // fileOf is built from the final show's include list.
    state->mapFiles(state->show, state->fileOf);
    for (EditedFile& file : state->files) {
        auto outline = outlineSource(file.text);
        if (!outline) {
            outline.error().place.file = file.name;
            return unexpected(std::move(outline.error()));
        }
        state->outlines.push_back(std::move(*outline));
        // The baseline edits are judged against: a kept file's old baseline, else the disk now; an
        // unreadable file gives an empty baseline, so its text counts as changed.
        std::optional<std::string> baseline;
        for (const KeptFile& kept : keep) {
            if (samePath(kept.file.path, file.path)) baseline = kept.disk;
        }
        if (!baseline) {
            auto disk = readFileBytes(file.path);
            baseline = disk ? std::string(textOf(*disk)) : std::string();
        }
        state->disk.push_back(std::move(*baseline));
        file.changed = file.text != state->disk.back();
    }
    return state;
}

Expected<EditModel, Error> EditModel::open(const std::filesystem::path& mainFile) {
    auto state = State::read(mainFile, {});
    if (!state) return unexpected(std::move(state.error()));
    return EditModel(std::move(*state));
}

const ShowModel& EditModel::show() const { return state_->show; }
std::span<const uint8_t> EditModel::stream() const { return state_->stream; }
std::span<const EditedFile> EditModel::files() const { return state_->files; }

std::optional<int32_t> EditModel::projectIndexOf(const OperatorAddress& op) const {
    auto located = state_->locate(op);
    if (!located) return std::nullopt;
    return located->projectIndex;
}

Expected<EditResult, Error> EditModel::setParameter(const OperatorAddress& op, std::string_view parameter,
                                                    std::string_view value) {
    State& state = *state_;
    auto located = state.locate(op);
    if (!located) return unexpected(std::move(located.error()));
    const OperatorNode& node = *located->node;
    auto field = state.fieldIndex(node, parameter);
    if (!field) return unexpected(std::move(field.error()));
    // Surrounding blanks are dropped; a value of only blanks is refused below.
    std::string valueText(trimmed(value));
    if (valueText.empty()) {
        return refused(ErrorKind::BadUsage, "no value given for '" + std::string(parameter) + "'",
                       state.placeOf(node.pos));
    }
    // The parameter's block is searched in the file that holds the operator.
    size_t file = state.fileOf[size_t(node.pos.file)];
    std::string_view text = state.files[file].text;
    const OutlineOperator* block = state.outlineOf(state.outlines[file], node);
    if (!block) {
        return refused(ErrorKind::BadSyntax, describeNode(node) + " could not be found in the text",
                       state.placeOf(node.pos));
    }
    const OutlineParameter* written = nullptr;
    for (const OutlineParameter& candidate : block->parameters) {
        // If the name is written more than once, the last entry is the one replaced.
        if (candidate.name == parameter) written = &candidate;
    }

    State::Splice splice{file, 0, 0, {}};
    size_t valueBegin = 0;
    if (written) {
        // An existing entry keeps its name and layout; only the value's text is replaced.
        splice.begin = written->value.begin;
        splice.end = written->value.end;
        splice.text = valueText;
        valueBegin = splice.begin;
    } else {
        // Written in after the last parameter, or first in the block, in the
        // block's own layout: on a line of its own where the neighbour
        // stands on one, else on the same line.
        std::string entry = std::string(parameter) + " = " + valueText;
        std::string newline = newlineOf(text);
        std::string prefix;
        std::string suffix;
        if (!block->parameters.empty()) {
            const OutlineParameter& last = block->parameters.back();
            // When the last parameter begins its line and only blanks, semicolons or a comment
            // follow it, the new entry gets a line of its own after that comment, at the same
            // indent.
            if (startsLine(text, last.nameSpan.begin) && restOfLineIsFree(text, last.value.end)) {
                splice.begin = lineEnd(text, last.value.end);
                prefix = newline + indentOf(text, last.nameSpan.begin);
            } else {
                // Otherwise it joins the last parameter's line, one blank after its value.
                splice.begin = last.value.end;
                prefix = " ";
            }
            splice.end = splice.begin;
        } else if (restOfLineIsFree(text, block->open.end) && lineEnd(text, block->open.end) < block->firstItem) {
            splice.begin = splice.end = lineEnd(text, block->open.end);
            bool empty = block->firstItem == block->close.begin;
            // The indent unit is a tab when any line of the file starts with one, else four
            // spaces; it is only added for an empty block, one level inside the closing brace's
            // indent.
            std::string unit = text.find("\n\t") != std::string_view::npos ? "\t" : "    ";
            prefix = newline + (empty ? indentOf(text, block->close.begin) + unit : indentOf(text, block->firstItem));
        } else if (block->firstItem == block->close.begin) {
            splice.begin = block->open.end;
            splice.end = block->close.begin;
            prefix = " ";
            suffix = " ";
        } else {
            // Items on the brace's own line: the entry goes just after the brace, with a blank
            // after it unless one is already there.
            splice.begin = splice.end = block->open.end;
            prefix = " ";
            suffix = text[splice.begin] == ' ' ? "" : " ";
        }
        splice.text = prefix + entry + suffix;
        // The value starts after the prefix, the name and " = ": prefix " " and name "size" put it
        // 8 bytes after splice.begin.
        valueBegin = splice.begin + prefix.size() + parameter.size() + 3;
    }

    TextPlace place{node.pos.line, node.pos.column};
    std::string name(parameter);
    std::string fileName = state.files[file].name;
    // The edited outline must show, at the operator's place, an entry of that name whose value
    // spans exactly the value given; text such as "1, b = 2" that reads as more than one value
    // fails this.
    auto check = [&](std::string_view edited, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineOperator* after = outline.operatorAt(place);
        for (const OutlineParameter& candidate : after ? after->parameters : std::vector<OutlineParameter>{}) {
            if (candidate.name == name && sameSpan(candidate.value, {valueBegin, valueBegin + valueText.size()})) {
                return std::nullopt;
            }
        }
        TextPlace at = tarnwick::placeOf(edited, valueBegin);
        return Error{ErrorKind::BadSyntax, ErrorPlace::inText(fileName, at.line, at.column),
                     "'" + valueText + "' is not one value for '" + name + "'"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));

    // A constant that replaces a constant or a default reaches the loaded
    // project directly; anything else changes its structure.
    EditResult done;
    // A live change is only reported while the tag stays simple: constant or default to constant
    // for done, constant to constant or default for undone. Constant to constant gives both, each
    // with its own units; constant to curve gives neither.
    EditResult undone;
    // Stored data fields have no parameter index and never give a live change.
    std::optional<int32_t> parameterIndex = parameterIndexOf(*node.type, *field);
    const ParameterValue* before = parameterValue(node, *field);
    // The operator is found again in the trial's show to read its new value.
    auto relocated = State::locateIn(trial->compiled.show, op, state.files[0].name);
    const ParameterValue* after = relocated ? parameterValue(*relocated->node, *field) : nullptr;
    if (parameterIndex && before && after) {
        LiveChange change{located->projectIndex, *parameterIndex, {}};
        if (after->tag == CONSTANT_TAG && (before->tag == CONSTANT_TAG || before->tag == KEEP_TAG)) {
            done = {true, change};
            done.change.units = after->constant;
        }
        if (before->tag == CONSTANT_TAG && (after->tag == CONSTANT_TAG || after->tag == KEEP_TAG)) {
            undone = {true, change};
            undone.change.units = before->constant;
        }
    }
    return state.record(std::move(*trial), splice, done, undone);
}

Expected<EditResult, Error> EditModel::addKey(const CurveAddress& curve, const KeyText& key) {
    State& state = *state_;
    auto place = state.locateCurve(curve);
    if (!place) return unexpected(std::move(place.error()));
    if (!key.time || !key.value) {
        return refused(ErrorKind::BadUsage, "a new key needs its time and its value", state.placeOf(place->curve->pos));
    }
    // The key is written as "time -> value", followed by its three tcb parts in tcb(...) when
    // given.
    std::string keyText = std::string(trimmed(*key.time)) + " -> " + std::string(trimmed(*key.value));
    if (key.tcb) keyText += " tcb(" + (*key.tcb)[0] + ", " + (*key.tcb)[1] + ", " + (*key.tcb)[2] + ")";

    const std::vector<KeyRecord>& records = place->curve->keys;
    const std::vector<OutlineKey>& keys = place->outline->keys;
    // The key's index comes from its time in units; a time that cannot be reckoned here puts it
    // last, and the compiler or the order check then judges it.
    std::optional<int32_t> units = timeUnits(*key.time, state.tempo());
    size_t index = records.size();
    if (units) {
        index = 0;
        while (index < records.size() && records[index].time < *units) ++index;
        // Two keys at one time are refused, with a pointer to setting the existing key.
        if (index < records.size() && records[index].time == *units) {
            return refused(ErrorKind::BadValue,
                           "the curve has a key at " + formatFixed(*units) + " s already; set that key instead",
                           state.placeOf(place->curve->pos));
        }
    }
    size_t file = place->file;
    std::string_view text = state.files[file].text;
    // The new key follows the curve's own layout: keys on lines of their
    // own get a line, keys in a row a place in the row with the separator
    // the row uses.
    auto separatorAfter = [&](size_t key) {
        // Whether the key's text is followed, after blanks, by a semicolon; new keys copy that
        // habit.
        size_t at = keys[key].whole.end;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        return at < text.size() && text[at] == ';';
    };
    // sample picks the pair of neighbouring keys nearest the insertion point, whose gap shows the
    // layout: with 5 keys, index 3 uses keys 2 and 3, index 0 uses 0 and 1, index 5 uses 3 and 4.
    size_t sample = keys.size() < 2 ? 0 : std::min(index == 0 ? 0 : index - 1, keys.size() - 2);
    std::string_view between =
        keys.size() < 2 ? std::string_view()
                        : text.substr(keys[sample].whole.end, keys[sample + 1].whole.begin - keys[sample].whole.end);
    // With fewer than two keys there is no gap to read, so a lone key standing at the start of its
    // line decides.
    bool ownLines = keys.size() < 2 ? !keys.empty() && startsLine(text, keys[0].whole.begin)
                                    : between.find('\n') != std::string_view::npos;
    // The gap is copied as the row separator unless it holds a comment; with fewer than two keys
    // "; " is used.
    std::string row = keys.size() < 2 || between.find('#') != std::string_view::npos ? "; " : std::string(between);
    State::Splice splice{file, 0, 0, {}};
    std::string prefix;
    std::string suffix;
    // A curve with no keys gets its key between the body's first and last characters, framed by
    // blanks.
    if (keys.empty()) {
        splice.begin = place->outline->body.begin + 1;
        splice.end = place->outline->body.end - 1;
        prefix = suffix = " ";
    } else if (index == 0 && ownLines) {
        // First key, keys on their own lines: a new line before the old first key, at its indent,
        // ending in a semicolon when the old first key has one.
        splice.begin = splice.end = lineStart(text, keys[0].whole.begin);
        prefix = indentOf(text, keys[0].whole.begin);
        suffix = (separatorAfter(0) ? ";" : "") + newlineOf(text);
    } else if (index == 0) {
        // First key in a row: just before the old first key, with the row separator after.
        splice.begin = splice.end = keys[0].whole.begin;
        suffix = row;
    } else if (ownLines && restOfLineIsFree(text, keys[index - 1].whole.end)) {
        // After the previous key on a new line of its own, when only blanks, semicolons or a
        // comment follow that key.
        splice.begin = splice.end = lineEnd(text, keys[index - 1].whole.end);
        prefix = newlineOf(text) + indentOf(text, keys[index - 1].whole.begin);
        suffix = separatorAfter(index - 1) ? ";" : "";
    } else {
        // Otherwise right after the previous key, separated by the row separator.
        splice.begin = splice.end = keys[index - 1].whole.end;
        prefix = row;
    }
    splice.text = prefix + keyText + suffix;
    size_t keyBegin = splice.begin + prefix.size();
    State::CurvePlace where = *place;
    // The outline must hold exactly one more key, with the new one at index spanning exactly
    // keyText.
    auto check = [&](std::string_view edited, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineCurve* after = state.curveIn(outline, where);
        if (after && after->keys.size() == keys.size() + 1 &&
            sameSpan(after->keys[index].whole, {keyBegin, keyBegin + keyText.size()})) {
            return std::nullopt;
        }
        TextPlace at = tarnwick::placeOf(edited, keyBegin);
        return Error{ErrorKind::BadSyntax, ErrorPlace::inText(state.files[file].name, at.line, at.column),
                     "'" + keyText + "' is not one key"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));
    // Order is checked on the compiled times, so even a key whose time only the compiler could
    // reckon must lie strictly between its neighbours.
    if (auto objection = state.keyOrderObjection(trial->compiled.show, where, index)) {
        return unexpected(std::move(*objection));
    }
    // Key edits report no live change in either direction.
    return state.record(std::move(*trial), splice, {}, {});
}

Expected<EditResult, Error> EditModel::setKey(const CurveAddress& curve, int32_t key, const KeyText& change) {
    State& state = *state_;
    auto place = state.locateCurve(curve);
    if (!place) return unexpected(std::move(place.error()));
    const std::vector<OutlineKey>& keys = place->outline->keys;
    if (key < 0 || size_t(key) >= keys.size()) {
        return refused(ErrorKind::BadUsage,
                       "the curve has " + std::to_string(keys.size()) + " keys, not a key " + std::to_string(key),
                       state.placeOf(place->curve->pos));
    }
    size_t file = place->file;
    std::string_view text = state.files[file].text;
    const OutlineKey& old = keys[size_t(key)];
    // Parts not given are copied from the old key's text, as are the gaps between them, so the key
    // keeps its spacing.
    std::string keyText = change.time ? std::string(trimmed(*change.time)) : std::string(spanText(text, old.time));
    keyText += spanText(text, {old.time.end, old.value.begin});
    keyText += change.value ? std::string(trimmed(*change.value)) : std::string(spanText(text, old.value));
    if (change.tcb) {
        // A key gaining tcb gets one blank before it; one that had tcb keeps its own gap.
        keyText += (old.tcb ? std::string(spanText(text, {old.value.end, old.tcb->begin})) : " ") + "tcb(" +
                   (*change.tcb)[0] + ", " + (*change.tcb)[1] + ", " + (*change.tcb)[2] + ")";
    } else if (old.tcb) {
        // Without a new tcb, an old one is carried over with its gap.
        keyText += spanText(text, {old.value.end, old.tcb->end});
    }
    State::Splice splice{file, old.whole.begin, old.whole.end, keyText};
    State::CurvePlace where = *place;
    auto check = [&](std::string_view edited, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineCurve* after = state.curveIn(outline, where);
        if (after && after->keys.size() == keys.size() &&
            sameSpan(after->keys[size_t(key)].whole, {splice.begin, splice.begin + keyText.size()})) {
            return std::nullopt;
        }
        TextPlace at = tarnwick::placeOf(edited, splice.begin);
        return Error{ErrorKind::BadSyntax, ErrorPlace::inText(state.files[file].name, at.line, at.column),
                     "'" + keyText + "' is not one key"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));
    // The key keeps its index, so only its new neighbours need checking.
    if (auto objection = state.keyOrderObjection(trial->compiled.show, where, size_t(key))) {
        return unexpected(std::move(*objection));
    }
    return state.record(std::move(*trial), splice, {}, {});
}

Expected<int32_t, Error> EditModel::keyAt(const CurveAddress& curve, std::string_view time) const {
    const State& state = *state_;
    auto place = state.locateCurve(curve);
    if (!place) return unexpected(std::move(place.error()));
    std::optional<int32_t> units = timeUnits(time, state.tempo());
    if (!units) {
        return refused(ErrorKind::BadSyntax,
                       "'" + std::string(time) + "' is no time: seconds, or bars and beats after a tempo",
                       state.placeOf(place->curve->pos));
    }
    std::string times;
    for (size_t i = 0; i < place->curve->keys.size(); ++i) {
        // Only an exact match in units counts; the refusal lists every key time so the user can
        // pick one.
        if (place->curve->keys[i].time == *units) return int32_t(i);
        times += (i ? ", " : "") + formatFixed(place->curve->keys[i].time);
    }
    return refused(ErrorKind::BadValue,
                   "the curve has no key at " + formatFixed(*units) + " s (its keys are at " + times + " s)",
                   state.placeOf(place->curve->pos));
}

Expected<EditResult, Error> EditModel::deleteKey(const CurveAddress& curve, int32_t key) {
    State& state = *state_;
    auto place = state.locateCurve(curve);
    if (!place) return unexpected(std::move(place.error()));
    const std::vector<OutlineKey>& keys = place->outline->keys;
    if (key < 0 || size_t(key) >= keys.size()) {
        return refused(ErrorKind::BadUsage,
                       "the curve has " + std::to_string(keys.size()) + " keys, not a key " + std::to_string(key),
                       state.placeOf(place->curve->pos));
    }
    // The last key cannot go, since a curve keeps at least one.
    if (keys.size() == 1) {
        return refused(ErrorKind::BadUsage, "a curve keeps at least one key; set the parameter to a constant instead",
                       state.placeOf(place->curve->pos));
    }
    size_t file = place->file;
    std::string_view text = state.files[file].text;
    const OutlineKey& old = keys[size_t(key)];
    State::Splice splice{file, old.whole.begin, old.whole.end, ""};
    // A key alone on its line, with the closing brace on a later line, is removed with its whole
    // line.
    if (startsLine(text, old.whole.begin) && restOfLineIsFree(text, old.whole.end) &&
        text.find('}', old.whole.end) > lineEnd(text, old.whole.end)) {
        // A key on a line of its own goes with its line.
        splice.begin = lineStart(text, old.whole.begin);
        // Through the line's newline, or to the end of the text when that line has none.
        splice.end = std::min(text.find('\n', old.whole.end), text.size() - 1) + 1;
    } else {
        // Among others on a line: the key, then its semicolon and blanks.
        while (splice.end < text.size() && (text[splice.end] == ' ' || text[splice.end] == '\t')) ++splice.end;
        if (splice.end < text.size() && text[splice.end] == ';') ++splice.end;
        while (splice.end < text.size() && (text[splice.end] == ' ' || text[splice.end] == '\t')) ++splice.end;
    }
    State::CurvePlace where = *place;
    auto check = [&](std::string_view, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineCurve* after = state.curveIn(outline, where);
        // Only the key count is checked here; what remains is judged by the compile.
        if (after && after->keys.size() + 1 == keys.size()) return std::nullopt;
        return Error{ErrorKind::BadSyntax, state.placeOf(where.curve->pos), "the key could not be taken out"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));
    return state.record(std::move(*trial), splice, {}, {});
}

Expected<EditResult, Error> EditModel::setCurveModes(const CurveAddress& curve, const CurveModes& modes) {
    State& state = *state_;
    auto place = state.locateCurve(curve);
    if (!place) return unexpected(std::move(place.error()));
    size_t file = place->file;
    std::string_view text = state.files[file].text;
    const OutlineCurve& old = *place->outline;
    auto kind = [&](const std::optional<std::string>& given, TextSpan span) {
        // A given mode is trimmed; a missing one keeps its old text.
        return given ? std::string(trimmed(*given)) : std::string(spanText(text, span));
    };
    std::string interpolation = kind(modes.interpolation, old.interpolation);
    std::string before = kind(modes.before, old.before);
    std::string after = kind(modes.after, old.after);
    // The gaps between the three words are kept from the old text.
    std::string kinds = interpolation + std::string(spanText(text, {old.interpolation.end, old.before.begin})) +
                        before + std::string(spanText(text, {old.before.end, old.after.begin})) + after;
    State::Splice splice{file, old.kinds.begin, old.kinds.end, kinds};
    State::CurvePlace where = *place;
    auto check = [&](std::string_view edited, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineCurve* changed = state.curveIn(outline, where);
        size_t b = splice.begin;
        // Each new mode must read as one word: same key count, interpolation at the splice start
        // with its given length, the kinds span exactly as long as the new text, and the after
        // word ending it.
        if (changed && changed->keys.size() == old.keys.size() &&
            sameSpan(changed->interpolation, {b, b + interpolation.size()}) &&
            sameSpan(changed->kinds, {b, b + kinds.size()}) &&
            changed->after.begin + after.size() == changed->kinds.end) {
            return std::nullopt;
        }
        TextPlace at = tarnwick::placeOf(edited, b);
        return Error{ErrorKind::BadSyntax, ErrorPlace::inText(state.files[file].name, at.line, at.column),
                     "a curve's interpolation and mappings are one word or number each"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));
    return state.record(std::move(*trial), splice, {}, {});
}

Expected<EditResult, Error> EditModel::setClipTimes(const ClipAddress& clip, std::optional<std::string> start,
                                                    std::optional<std::string> end) {
    State& state = *state_;
    // Clips are addressed by track and clip index in the last committed show.
    const std::vector<TrackRecord>& tracks = state.show.tracks;
    if (clip.track < 0 || size_t(clip.track) >= tracks.size() || clip.clip < 0 ||
        size_t(clip.clip) >= tracks[size_t(clip.track)].clips.size()) {
        return refused(ErrorKind::BadUsage,
                       "the show has no clip " + std::to_string(clip.clip) + " on track " + std::to_string(clip.track),
                       ErrorPlace::inFile(state.files[0].name));
    }
    const ClipRecord& record = tracks[size_t(clip.track)].clips[size_t(clip.clip)];
    size_t file = state.fileOf[size_t(record.pos.file)];
    std::string_view text = state.files[file].text;
    TextPlace place{record.pos.line, record.pos.column};
    const OutlineClip* old = state.outlines[file].clipAt(place);
    if (!old) {
        return refused(ErrorKind::BadSyntax, "the clip could not be found in the text", state.placeOf(record.pos));
    }
    std::string startText = start ? std::string(trimmed(*start)) : std::string(spanText(text, old->start));
    std::string endText = end ? std::string(trimmed(*end)) : std::string(spanText(text, old->end));
    // The splice runs from the start time to the end time, keeping the text between them.
    State::Splice splice{file, old->start.begin, old->end.end,
                  startText + std::string(spanText(text, {old->start.end, old->end.begin})) + endText};
    auto check = [&](std::string_view edited, const SourceOutline& outline) -> std::optional<Error> {
        const OutlineClip* changed = outline.clipAt(place);
        size_t b = splice.begin;
        // start must span exactly startText, and end must close the splice with endText's length.
        if (changed && sameSpan(changed->start, {b, b + startText.size()}) &&
            changed->end.end == b + splice.text.size() && changed->end.begin + endText.size() == changed->end.end) {
            return std::nullopt;
        }
        TextPlace at = tarnwick::placeOf(edited, b);
        return Error{ErrorKind::BadSyntax, ErrorPlace::inText(state.files[file].name, at.line, at.column),
                     "a clip's start and end are one time each"};
    };
    auto trial = state.attempt(splice, check);
    if (!trial) return unexpected(std::move(trial.error()));
    const ClipRecord& edited = trial->compiled.show.tracks[size_t(clip.track)].clips[size_t(clip.clip)];
    // A clip may start and end at the same time; only an end before its start is refused.
    if (edited.end < edited.start) {
        return refused(ErrorKind::BadValue,
                       "the clip would end at " + formatFixed(edited.end) + " s, before it starts at " +
                           formatFixed(edited.start) + " s",
                       state.placeOf(record.pos));
    }
    return state.record(std::move(*trial), splice, {}, {});
}

bool EditModel::canUndo() const { return !state_->undo.empty(); }
bool EditModel::canRedo() const { return !state_->redo.empty(); }

Expected<EditResult, Error> EditModel::undo() {
    State& state = *state_;
    if (state.undo.empty()) return refused(ErrorKind::BadUsage, "nothing to undo", ErrorPlace::inFile(state.files[0].name));
    return state.travel(state.undo, state.redo, true);
}

Expected<EditResult, Error> EditModel::redo() {
    State& state = *state_;
    if (state.redo.empty()) return refused(ErrorKind::BadUsage, "nothing to redo", ErrorPlace::inFile(state.files[0].name));
    return state.travel(state.redo, state.undo, false);
}

Expected<DiskReport, Error> EditModel::save() {
    State& state = *state_;
    DiskReport report;
    for (size_t i = 0; i < state.files.size(); ++i) {
        EditedFile& file = state.files[i];
        // Only files with unsaved edits are written.
        if (!file.changed) continue;
        auto onDisk = readFileBytes(file.path);
        // Disk bytes that differ from the baseline changed behind the model; they go to
        // <path>.theirs before ours replace them. A file missing on disk is no conflict.
        if (onDisk && textOf(*onDisk) != state.disk[i]) {
            std::filesystem::path theirs = file.path.string() + ".theirs";
            if (auto kept = writeAtomically(theirs, textOf(*onDisk)); !kept) return unexpected(std::move(kept.error()));
            report.conflicts.push_back(file.name);
            report.keptBeside.push_back(theirs.string());
        }
        // A failure stops the save; files already written stay written and marked unchanged.
        if (auto written = writeAtomically(file.path, file.text); !written) {
            return unexpected(std::move(written.error()));
        }
        // The written text becomes the new baseline.
        state.disk[i] = file.text;
        file.changed = false;
        report.written.push_back(file.name);
    }
    return report;
}

Expected<DiskReport, Error> EditModel::checkDisk() {
    State& state = *state_;
    DiskReport report;
    std::vector<State::KeptFile> keep;
    for (size_t i = 0; i < state.files.size(); ++i) {
        const EditedFile& file = state.files[i];
        // An unreadable file counts as changed on disk.
        auto onDisk = readFileBytes(file.path);
        std::string_view now = onDisk ? textOf(*onDisk) : std::string_view();
        if (onDisk && now == state.disk[i]) continue;
        // A file the model has edited is only reported; its edits stay, and save will keep the
        // disk's version beside it.
        if (file.changed) {
            report.conflicts.push_back(file.name);
        } else {
            report.reloaded.push_back(file.name);
        }
    }
    // Conflicts alone leave the model as it is; a reread only happens when an unedited file
    // changed.
    if (report.reloaded.empty()) return report;
    // The model's own changes stay; everything else is read again.
    for (size_t i = 0; i < state.files.size(); ++i) {
        // Edited files carry their old baseline into the new state, so a later save still finds
        // the disk changed and keeps its version.
        if (state.files[i].changed) keep.push_back({state.files[i], state.disk[i]});
    }
    auto reread = State::read(state.mainPath, keep);
    if (!reread) return unexpected(std::move(reread.error()));
    // The new state replaces everything, undo and redo history included.
    state_ = std::move(*reread);
    return report;
}

}  // namespace tarnwick
