/*
 * Parses show source into a ShowModel by recursive descent over tokenize's tokens. It checks each
 * operator class and parameter against the TypeCatalogue and turns numbers, times, colours, images
 * and meshes into stored values. An include splices another file's tokens in place: spliceInclude
 * pushes a TokenStream, the included file's End token pops it, and each token's SourcePos names
 * its file by index into sources_, so errors point into the right file. Files are read through
 * SourceFiles, relative to the file that names them. Every error is thrown as ParseFailure and
 * turned into an Error by parseShowSource, which also applies text defaults to a show that parsed.
 */
#include "authoring/SourceParser.h"

#include "authoring/Base64.h"
#include "authoring/ObjImport.h"
#include "authoring/OperatorReference.h"
#include "authoring/PngEmbedding.h"
#include "authoring/SourceLexer.h"
#include "authoring/SourceNumbers.h"
#include "authoring/SourceVocabulary.h"
#include "authoring/TextDefaults.h"
#include "base/FileBytes.h"
#include "project/ProjectReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include <sys/stat.h>

namespace tarnwick {

namespace {

// Unwinds the recursive descent to parseShowSource, which turns it into the
// error value; it never leaves this file.
struct ParseFailure {
    // pos.file indexes the parser's sources_, so only the parser can turn it into a file name.
    SourcePos pos;
    std::string message;
    ErrorKind kind;
};

std::string inQuotes(std::string_view text) { return quotedName(text); }

std::string describeShape(ParameterShape shape) {
    // AXES is indexed by count - 1, so a multi-component shape needs a count of 2 to 4; a Fixed
    // shape of count 3 reads "3 numbers (x, y, z)".
    static constexpr std::string_view AXES[] = {"(x)", "(x, y)", "(x, y, z)", "(x, y, z, w)"};
    switch (shape.unit) {
    case ComponentUnit::Byte:
        return "a colour (#rrggbbaa or rgba(r, g, b, a))";
    case ComponentUnit::Int:
        return shape.count == 1 ? "an integer"
                                : std::to_string(shape.count) + " integers " + std::string(AXES[shape.count - 1]);
    case ComponentUnit::Fixed:
        break;
    }
    return shape.count == 1 ? "a number"
                            : std::to_string(shape.count) + " numbers " + std::string(AXES[shape.count - 1]);
}

class Parser {
public:
    // The source is file 0. It is known by its bare file name relative to SourceFiles' folder and
    // named in errors as given. Its identity is open from the start, so a file that includes the
    // source is reported as a circle.
    Parser(std::vector<Token> tokens, SourceFiles& files, TypeCatalogue types, const std::string& fileName)
        : files_(files), types_(types) {
        std::filesystem::path path = std::filesystem::path(fileName).filename();
        sources_.push_back({path, 0, fileName, identityOf(path)});
        openFiles_.insert(sources_[0].identity);
        streams_.push_back({std::move(tokens), 0});
    }

    // The file a position lies in, as errors name it.
    const std::string& fileName(SourcePos pos) const { return sources_[size_t(pos.file)].name; }

    // tempo, length, loader and settings may each appear once, while links and timeline sections
    // may repeat and add to the main section and the tracks. length takes only an integer token;
    // tempo takes any number.
    ShowModel parseShow() {
        ShowModel show;
        bool settingsGiven = false;
        // An included file's tokens end with an End token of their own,
        // which closes any block left open in that file; past it the
        // including file goes on.
        while (peek().kind != TokenKind::End || streams_.size() > 1) {
            const Token& token = peek();
            if (token.kind == TokenKind::End) {
                closeInclude();
            } else if (token.isWord("include")) {
                spliceInclude(show);
            } else if (token.isWord("tempo") && peek(1).isNumber()) {
                // tempo_ is kept across files, so a tempo in an included file clashes with one in
                // the source and serves every time read after it.
                if (tempo_) fail(token.pos, "the tempo is given twice");
                next();
                parseTempo();
            } else if (token.isWord("length") && peek(1).kind == TokenKind::Integer) {
                if (show.length) fail(token.pos, "the length is given twice");
                show.lengthPos = next().pos;
                show.length = parseInt32();
            } else if (startsSection("loader")) {
                if (show.loader) fail(token.pos, "a show has only one loader section");
                show.loader = parseLoader();
            } else if (startsSection("links")) {
                parseLinks(show.main);
            } else if (startsSection("timeline")) {
                parseTimeline(show);
            } else if (startsSection("settings")) {
                if (settingsGiven) fail(token.pos, "the settings are given twice");
                settingsGiven = true;
                show.settingsPos = token.pos;
                parseSettings(show);
            } else if (token.kind == TokenKind::Identifier) {
                // Top-level operators and links belong to the main section; those inside the
                // loader go to show.loader.
                show.main.roots.push_back(parseOperator());
            } else if (token.isSymbol(";")) {
                next();
            } else {
                fail(token.pos,
                     "expected an operator, an include or a section (length, loader, links, timeline, settings)");
            }
        }
        return show;
    }

private:
    // One entry per file read, in include order; a file included twice one after the other gets
    // two entries.
    struct SourceFile {
        // Relative to the source's folder, as SourceFiles reads it.
        std::filesystem::path path;
        // The index of the file that included it; the source itself has 0.
        int32_t includedFrom = 0;
        std::string name;
        // What tells two names of one file apart from two files.
        std::string identity;
    };

    // The tokens of one file, read from at; an include pushes the included
    // file's, and its End token pops them, so no token is ever moved.
    struct TokenStream {
        std::vector<Token> tokens;
        size_t at = 0;
    };

    // include "file.tws": the file's tokens are read in place of the
    // directive, so its operators and sections join the show as if written
    // here.
    void spliceInclude(ShowModel& show) {
        // The order of steps matters. The cycle check runs before any read, the new file's index
        // is fixed before lexing so that a lexing error names it, and its identity joins the open
        // set only once its tokens are ready.
        SourcePos at = next().pos;
        SourcePos pathPos = peek().pos;
        if (peek().kind != TokenKind::String) {
            fail(pathPos, "expected include \"file.tws\" but found " + describeToken(peek()));
        }
        std::filesystem::path path = pathFrom(at, parseStrings());
        std::string name = files_.resolve(path.string()).lexically_normal().string();
        std::string identity = identityOf(path);
        if (openFiles_.contains(identity)) {
            std::string chain = name;
            // Walks from the including file up the includedFrom chain until it reaches the file
            // being included again, or the source. For a.tws including b.tws that includes a.tws
            // again, the chain reads "a.tws includes b.tws includes a.tws".
            for (int32_t file = at.file;; file = sources_[size_t(file)].includedFrom) {
                chain = sources_[size_t(file)].name + " includes " + chain;
                if (sources_[size_t(file)].identity == identity || file == 0) break;
            }
            fail(pathPos, "the includes run in a circle: " + chain);
        }
        auto bytes = files_.read(path.string());
        // A file that cannot be read fails at the path string, with the error kind SourceFiles
        // reported.
        if (!bytes) fail(pathPos, "the included file " + name + ": " + bytes.error().message, bytes.error().kind);
        auto file = int32_t(sources_.size());
        sources_.push_back({path, at.file, name, identity});
        show.includedFiles.push_back(name);
        auto lexed = tokenize(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!lexed) {
            const ErrorPlace& place = lexed.error().place;
            fail(SourcePos{place.line, place.column, file}, lexed.error().message, ErrorKind::BadToken);
        }
        // Tokens are retagged with the new index, so their positions, and with them any errors,
        // name the included file.
        for (Token& token : *lexed) token.pos.file = file;
        openFiles_.insert(std::move(identity));
        streams_.push_back({std::move(*lexed), 0});
    }

    // At the End token of an included file.
    void closeInclude() {
        // Runs at an included file's End token, whose file index names the file being closed; the
        // same file may be included again later, only not inside itself.
        openFiles_.erase(sources_[size_t(peek().pos.file)].identity);
        streams_.pop_back();
    }

    // The file's device and inode, so that two paths to one file (a link, a
    // detour through ..) are one; the normal path for a file not there.
    std::string identityOf(const std::filesystem::path& path) const {
        // POSIX stat: device and inode make "b.tws", "./b.tws" and a symbolic link to it the same
        // identity.
        std::filesystem::path resolved = files_.resolve(path.string());
        struct stat status {};
        if (::stat(resolved.c_str(), &status) == 0) {
            return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
        }
        return resolved.lexically_normal().string();
    }

    // A path written in the file at pos is relative to that file's folder;
    // the source's own paths stay as written.
    std::filesystem::path pathFrom(SourcePos pos, const std::string& written) const {
        // A file included as "parts/a.tws" that writes "b.tws" gets "parts/b.tws".
        if (pos.file == 0) return written;
        return (sources_[size_t(pos.file)].path.parent_path() / written).lexically_normal();
    }

    // Within the file being read: a look ahead stops at its End token.
    const Token& peek(size_t ahead = 0) const {
        // The clamp keeps a lookahead inside the current file, so peek(1) at an included file's
        // last token sees its End and not the includer's next token.
        const TokenStream& stream = streams_.back();
        return stream.tokens[std::min(stream.at + ahead, stream.tokens.size() - 1)];
    }
    const Token& next() {
        TokenStream& stream = streams_.back();
        const Token& token = stream.tokens[stream.at];
        // Like peek, next never leaves the current stream; only closeInclude pops it.
        if (stream.at + 1 < stream.tokens.size()) ++stream.at;
        return token;
    }

    [[noreturn]] void fail(SourcePos pos, std::string message, ErrorKind kind = ErrorKind::BadSyntax) {
        // fail throws instead of returning, so callers need no result after it; parseShowSource
        // catches the throw.
        throw ParseFailure{pos, std::move(message), kind};
    }

    std::string describeToken(const Token& token) const {
        switch (token.kind) {
        case TokenKind::End:
            return "the end of the file";
        case TokenKind::String:
            return "a string";
        case TokenKind::Color:
            return "#" + token.text;
        default:
            return inQuotes(token.text);
        }
    }

    void expectSymbol(std::string_view symbol) {
        if (!peek().isSymbol(symbol)) {
            fail(peek().pos, "expected " + inQuotes(symbol) + " but found " + describeToken(peek()));
        }
        next();
    }

    void expectWord(std::string_view word) {
        if (!peek().isWord(word))
            fail(peek().pos, "expected " + inQuotes(word) + " but found " + describeToken(peek()));
        next();
    }

    bool startsSection(std::string_view word) const { return peek().isWord(word) && peek(1).isSymbol("{"); }

    // Reports a block that the file ends inside of at the block's opening.
    void expectNotEnd(SourcePos opened, std::string_view what) {
        // Called at the top of each block loop, because the loop's own test looks only for '}'.
        if (peek().kind == TokenKind::End) fail(opened, std::string(what) + " is not closed with '}'");
    }

    // "-0x1F" is negative with digits "0x1F", read as hex with magnitude 31, giving -31. A
    // magnitude above 2^40 counts as overflow, which keeps the negation and the range check inside
    // int64, and a Decimal token gets its own message.
    int64_t parseInteger(int64_t lo, int64_t hi, std::string_view rangeText) {
        const Token& token = peek();
        if (token.kind == TokenKind::Decimal) fail(token.pos, "an integer is expected here, not " + shownText(token.text));
        if (token.kind != TokenKind::Integer) fail(token.pos, "expected an integer but found " + describeToken(token));
        bool negative = token.text[0] == '-';
        std::string digits = token.text.substr(negative ? 1 : 0);
        bool hex = digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X');
        errno = 0;
        unsigned long long magnitude = std::strtoull(digits.c_str() + (hex ? 2 : 0), nullptr, hex ? 16 : 10);
        bool overflow = errno == ERANGE || magnitude > (1ULL << 40);
        int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
        if (overflow || value < lo || value > hi) fail(token.pos, shownText(token.text) + " is outside " + std::string(rangeText));
        next();
        return value;
    }

    int32_t parseInt32() { return int32_t(parseInteger(INT32_MIN, INT32_MAX, "what a 32-bit integer can hold")); }

    // Integers and decimals both go through parseFixed, so "2" and "2.0" give 2048 units and
    // "0.001" (1.024 units) rounds to 1.
    int32_t parseFixedValue() {
        const Token& token = peek();
        if (!token.isNumber()) fail(token.pos, "expected a number but found " + describeToken(token));
        std::optional<int32_t> units = parseFixed(token.text);
        if (!units) fail(token.pos, shownText(token.text) + " is outside what a fixed can hold (-8192 to 8191.999)");
        next();
        return *units;
    }

    void parseTempo() {
        // The caller has already checked that this token is a number; fractional tempos such as
        // 128.5 are allowed.
        const Token& token = next();
        std::optional<double> bpm = parseDecimal(token.text);
        if (!bpm || *bpm < 1.0 || *bpm > 1000.0) fail(token.pos, "a tempo is 1 to 1000 beats per minute");
        tempo_ = *bpm;
    }

    // A time in seconds, or in bars and beats of 4/4 at the source's tempo
    // ("bar 16", "beat 3.5", "bar 16 beat 2"), counted from zero like
    // seconds. Bars and beats become the fixed value of the exact seconds,
    // rounded as a written decimal would be, so cuts land on the beat.
    int32_t parseTimeValue() { return parseExactTime().units; }

    // A time as parseTimeValue reads it, with the seconds it stands for
    // before rounding.
    struct ExactTime {
        int32_t units = 0;
        double seconds = 0.0;
        bool inBeats = false;
    };

    // The seconds are kept beside the rounded units; a plain number keeps its written value, or
    // units / 1024 if that does not parse. At tempo 120, "bar 16 beat 2" is 4 * 16 + 2 = 66 beats,
    // 66 * 60 / 120 = 33 seconds, or 33792 units. At tempo 90, "beat 1" is 0.667 seconds and
    // rounds to 683 units.
    ExactTime parseExactTime() {
        if (!peek().isWord("bar") && !peek().isWord("beat")) {
            std::string written = peek().text;
            int32_t units = parseFixedValue();
            return {units, parseDecimal(written).value_or(units / 1024.0), false};
        }
        const Token& start = peek();
        if (!tempo_) fail(start.pos, "bars and beats need a tempo; write 'tempo BPM' before them");
        double beats = 0.0;
        if (peek().isWord("bar")) {
            next();
            beats += 4.0 * parseCount("bars");
        }
        if (peek().isWord("beat")) {
            next();
            beats += parseCount("beats");
        }
        double units = std::round(beats * 60.0 * 1024.0 / *tempo_);
        // The bound is checked on the double, so the cast below always fits.
        if (units < FIXED_MIN_UNITS || units > FIXED_MAX_UNITS) {
            fail(start.pos, "this time is outside what a fixed can hold (-8192 to 8191.999 seconds)");
        }
        return {int32_t(units), beats * 60.0 / *tempo_, true};
    }

    double parseCount(std::string_view what) {
        const Token& token = peek();
        // Counts may be fractional or negative, because any number token is accepted.
        std::optional<double> count = token.isNumber() ? parseDecimal(token.text) : std::nullopt;
        if (!count) fail(token.pos, "expected a number of " + std::string(what) + " but found " + describeToken(token));
        next();
        return *count;
    }

    static std::optional<double> parseDecimal(const std::string& text) {
        char* end = nullptr;
        // Trailing characters and infinite or NaN results make the text count as no decimal.
        double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    }

    int32_t parseComponent(ComponentUnit unit) {
        switch (unit) {
        case ComponentUnit::Fixed:
            return parseFixedValue();
        case ComponentUnit::Int:
            return parseInt32();
        case ComponentUnit::Byte:
            return int32_t(parseInteger(0, 255, "0 to 255, the range of a colour component"));
        }
        return 0;
    }

    Reference parseReference() {
        Reference reference;
        // The reference keeps the position of its first token, so later errors about it can point
        // here.
        reference.pos = peek().pos;
        if (peek().kind == TokenKind::Identifier) {
            reference.name = next().text;
        } else if (peek().isSymbol("@")) {
            next();
            reference.index = parseInt32();
        } else {
            fail(peek().pos, "expected an operator name or @index but found " + describeToken(peek()));
        }
        return reference;
    }

    SectionModel parseLoader() {
        SectionModel section;
        section.pos = next().pos;
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectNotEnd(section.pos, "the loader section");
            if (startsSection("links")) {
                parseLinks(section);
            } else if (peek().isSymbol(";")) {
                next();
            } else if (peek().kind == TokenKind::Identifier) {
                section.roots.push_back(parseOperator());
            } else {
                fail(peek().pos, "expected an operator or links but found " + describeToken(peek()));
            }
        }
        next();
        return section;
    }

    void parseLinks(SectionModel& section) {
        // Each link reads "consumer <- producer at position"; both ends are a name or @index, and
        // the position token's place is kept.
        SourcePos opened = next().pos;
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectNotEnd(opened, "links");
            if (peek().isSymbol(";")) {
                next();
                continue;
            }
            ExtraLinkRecord link;
            link.consumer = parseReference();
            expectSymbol("<-");
            link.producer = parseReference();
            expectWord("at");
            link.positionPos = peek().pos;
            link.position = parseInt32();
            section.links.push_back(std::move(link));
        }
        next();
    }

    void parseTimeline(ShowModel& show) {
        SourcePos opened = next().pos;
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectNotEnd(opened, "the timeline");
            TrackRecord track;
            track.pos = peek().pos;
            expectWord("track");
            expectSymbol("{");
            while (!peek().isSymbol("}")) {
                expectNotEnd(track.pos, "the track");
                if (peek().isSymbol(";")) {
                    next();
                    continue;
                }
                track.clips.push_back(parseClip());
            }
            next();
            // The emptiness check runs after the closing brace and points at the word track.
            if (track.clips.empty()) fail(track.pos, "a track needs at least one clip");
            show.tracks.push_back(std::move(track));
        }
        next();
    }

    ClipRecord parseClip() {
        ClipRecord clip;
        clip.pos = peek().pos;
        expectWord("clip");
        clip.op = parseReference();
        expectWord("from");
        clip.start = parseTimeValue();
        expectWord("to");
        clip.end = parseTimeValue();
        bool offsetGiven = false;
        bool scaleGiven = false;
        while (peek().isWord("offset") || peek().isWord("scale")) {
            const Token& word = next();
            // given refers to the flag that matches the word, so offset and scale may come in
            // either order but each only once.
            bool& given = word.text == "offset" ? offsetGiven : scaleGiven;
            if (given) fail(word.pos, inQuotes(word.text) + " is given twice");
            given = true;
            if (word.text == "offset") {
                // offset is a time and so accepts bars and beats; scale is a plain fixed number.
                clip.localOffset = parseTimeValue();
            } else {
                clip.timeScale = parseFixedValue();
            }
        }
        return clip;
    }

    void parseSettings(ShowModel& show) {
        SourcePos opened = next().pos;
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectNotEnd(opened, "the settings");
            // Settings hold only references, by name or @index.
            show.settings.push_back(parseReference());
        }
        next();
    }

    OperatorNode parseOperator() {
        OperatorNode node;
        const Token& classToken = next();
        node.pos = classToken.pos;
        // An unknown class name fails and adds nearestClassName's suggestion when it has one.
        node.type = findType(types_, classToken.text);
        if (!node.type) {
            std::optional<std::string_view> near = nearestClassName(classToken.text, types_);
            fail(classToken.pos, "unknown operator class " + inQuotes(classToken.text) +
                                     (near ? " (did you mean " + std::string(*near) + "?)" : ""));
        }
        std::string className(node.type->name);
        if (peek().kind == TokenKind::Identifier) node.name = next().text;
        expectSymbol("{");

        // fields gets one entry per payload field, in payload order, before any is read. Untagged
        // fields start as integer 0, and each field's position starts at the operator's until the
        // field is written.
        std::vector<bool> given(node.type->payload.size(), false);
        for (const PayloadField& field : node.type->payload) {
            FieldValue& value = node.fields.emplace_back();
            if (!isTagged(field.type)) value.content.emplace<int32_t>(0);
            value.pos = node.pos;
        }
        while (!peek().isSymbol("}")) {
            expectNotEnd(node.pos, className);
            const Token& token = peek();
            if (token.isSymbol(";")) {
                next();
            } else if (token.kind == TokenKind::Identifier && peek(1).isSymbol("=")) {
                size_t index = findField(node, token);
                if (given[index]) fail(token.pos, inQuotes(token.text) + " is given twice");
                given[index] = true;
                next();
                next();
                node.fields[index].pos = token.pos;
                node.fields[index].given = true;
                parseField(node.type->payload[index], node.fields[index].content);
            } else if (token.kind == TokenKind::Identifier) {
                // Each level is one call here, so the player's depth limit
                // also keeps this recursion shallow.
                if (depth_ >= ProjectReader::MAX_DEPTH) {
                    fail(token.pos, "operators nest more than " + std::to_string(ProjectReader::MAX_DEPTH) +
                                        " levels deep");
                }
                // depth_ counts the operators open around the child, with a root at 1, so when
                // MAX_DEPTH is D an operator at level D cannot have children.
                ++depth_;
                node.children.push_back(parseOperator());
                --depth_;
            } else {
                fail(token.pos, "expected a parameter, a child operator or '}' but found " + describeToken(token));
            }
        }
        next();
        // Tagged fields may be left out, but stored raw data must be written.
        for (size_t i = 0; i < given.size(); ++i) {
            const PayloadField& field = node.type->payload[i];
            if (!given[i] && !isTagged(field.type)) {
                fail(node.pos, className + " needs " + inQuotes(field.name) + ": stored data has no default");
            }
        }
        return node;
    }

    // The list of known names is built during the search and is used only when no name matches.
    size_t findField(const OperatorNode& node, const Token& name) {
        std::string known;
        for (size_t i = 0; i < node.type->payload.size(); ++i) {
            if (node.type->payload[i].name == name.text) return i;
            known += (i ? ", " : "") + std::string(node.type->payload[i].name);
        }
        std::string className(node.type->name);
        fail(name.pos, className + " has no parameter " + inQuotes(name.text) +
                           (known.empty() ? " (it has none)" : " (it has " + known + ")"));
    }

    void parseField(const PayloadField& field, FieldContent& content) {
        // Each raw field type has its own spelling; every other field type is a tagged parameter
        // read by parseParameter.
        switch (field.type) {
        case FieldType::RawInt32:
            content.emplace<int32_t>(parseInt32());
            break;
        case FieldType::RawString:
            content.emplace<std::string>(parseString());
            break;
        case FieldType::RawPng:
            content.emplace<PngImage>(parsePng());
            break;
        case FieldType::RawMesh:
            content.emplace<MeshRecord>(parseMesh());
            break;
        default:
            content.emplace<ParameterValue>(parseParameter(field));
            break;
        }
    }

    ParameterValue parseParameter(const PayloadField& field) {
        ParameterShape shape = shapeOf(field.type);
        ParameterValue value;
        const Token& token = peek();
        // keep on its own uses KEEP_TAG, and keep(n) picks a tag from KEEP_TAG up to 255.
        if (token.isWord("keep")) {
            next();
            value.tag = KEEP_TAG;
            if (peek().isSymbol("(")) {
                next();
                value.tag = uint8_t(parseInteger(KEEP_TAG, 255, "3 to 255, the tags that keep a value"));
                expectSymbol(")");
            }
        } else if (token.isWord("link")) {
            next();
            value.tag = LINKED_TAG;
            value.link = parseReference();
        } else if (token.isWord("curve")) {
            // A lone curve animates only a one-component value; several components need the tuple
            // form.
            if (shape.count != 1) {
                fail(token.pos, inQuotes(field.name) + " has " + std::to_string(shape.count) +
                                    " components: animate it with one curve each, (curve ..., curve ...)");
            }
            value.tag = ANIMATED_TAG;
            value.curves.push_back(parseCurve());
        } else if (token.isWord("rgba") && shape.unit == ComponentUnit::Byte) {
            // rgba is consumed here, and parseTuple reads as many parenthesised components as the
            // shape has.
            next();
            value.tag = CONSTANT_TAG;
            value.constant = parseTuple(field, shape);
        } else if (token.kind == TokenKind::Color && shape.unit == ComponentUnit::Byte) {
            next();
            value.tag = CONSTANT_TAG;
            value.constant = colorBytes(token);
        } else if (token.isSymbol("(")) {
            // A parenthesised value is animated when a curve appears among its components, and
            // constant otherwise.
            if (tupleHasCurve()) {
                value.tag = ANIMATED_TAG;
                value.curves = parseCurves(field, shape);
            } else {
                value.tag = CONSTANT_TAG;
                value.constant = parseTuple(field, shape);
            }
        } else if (token.isNumber() && shape.count == 1) {
            value.tag = CONSTANT_TAG;
            value.constant.push_back(parseComponent(shape.unit));
        } else {
            fail(token.pos, inQuotes(field.name) + " takes " + describeShape(shape) +
                                ", a curve, link NAME or keep; found " + describeToken(token));
        }
        return value;
    }

    std::vector<int32_t> colorBytes(const Token& token) {
        // "ff8000" splits into 255, 128, 0 and gains alpha 255; eight digits give four bytes as
        // written.
        if (token.text.size() != 6 && token.text.size() != 8) {
            fail(token.pos, "a colour has six or eight hex digits");
        }
        std::vector<int32_t> bytes;
        for (size_t i = 0; i < token.text.size(); i += 2)
            bytes.push_back(std::stoi(token.text.substr(i, 2), nullptr, 16));
        if (bytes.size() == 3) bytes.push_back(255);
        return bytes;
    }

    std::vector<int32_t> parseTuple(const PayloadField& field, ParameterShape shape) {
        SourcePos opened = peek().pos;
        expectSymbol("(");
        std::vector<int32_t> components;
        while (!peek().isSymbol(")")) {
            // Commas go only between components, so "(1, 2,)" fails when a component is expected
            // at ')'.
            if (!components.empty()) expectSymbol(",");
            components.push_back(parseComponent(shape.unit));
        }
        next();
        // A wrong count is reported at the opening parenthesis.
        if (int32_t(components.size()) != shape.count) {
            fail(opened, inQuotes(field.name) + " takes " + describeShape(shape) + ", not " +
                             std::to_string(components.size()) + " values");
        }
        return components;
    }

    // Whether the tuple at the cursor animates a component: its components
    // are numbers or curves, so a curve shows at the top of one.
    bool tupleHasCurve() const {
        // Steps over the tuple two tokens at a time, looking at tokens 1, 3, 5 after '('. "(0, 1,
        // curve ...)" finds curve at 5 and gives true, while "(1, 2)" gives false at the ')' after
        // 2. Anything other than a number followed by a comma ends the search with false, and
        // peek's clamp to End also ends it.
        for (size_t ahead = 1;; ahead += 2) {
            const Token& component = peek(ahead);
            if (component.isWord("curve")) return true;
            if (!component.isNumber() || !peek(ahead + 1).isSymbol(",")) return false;
        }
    }

    // Curves, or numbers among them, which hold their value as a curve of
    // one key would (the stream animates all components or none).
    std::vector<CurveRecord> parseCurves(const PayloadField& field, ParameterShape shape) {
        // A number among the curves becomes a held curve, one key at time 0 with that value, so
        // every component is stored as a curve.
        SourcePos opened = next().pos;
        std::vector<CurveRecord> curves;
        while (!peek().isSymbol(")")) {
            if (!curves.empty()) expectSymbol(",");
            if (peek().isWord("curve")) {
                curves.push_back(parseCurve());
            } else {
                CurveRecord held = heldCurve(peek().pos);
                held.keys.push_back(KeyRecord{0, parseFixedValue(), 0, 0, 0});
                // exactTimes gets a 0.0 so that it stays parallel to keys.
                held.exactTimes.push_back(0.0);
                curves.push_back(std::move(held));
            }
        }
        next();
        if (int32_t(curves.size()) != shape.count) {
            fail(opened, inQuotes(field.name) + " has " + std::to_string(shape.count) + " components, so it takes " +
                             std::to_string(shape.count) + " curves, not " + std::to_string(curves.size()));
        }
        return curves;
    }

    int32_t parseKind(std::span<const std::string_view> names, std::string_view what) {
        const Token& token = peek();
        // A kind given as an integer is taken as is, without checking it against the names.
        if (token.kind == TokenKind::Integer) return parseInt32();
        std::optional<int32_t> kind =
            token.kind == TokenKind::Identifier ? kindByName(names, token.text) : std::nullopt;
        if (!kind) {
            std::string choices;
            for (std::string_view name : names) choices += std::string(name) + ", ";
            fail(token.pos,
                 "expected " + std::string(what) + " (" + choices + "or a number) but found " + describeToken(token));
        }
        next();
        return *kind;
    }

    static CurveRecord heldCurve(SourcePos pos) {
        CurveRecord curve;
        curve.pos = pos;
        // Needs "linear" among INTERPOLATOR_NAMES and "hold" among MAPPER_NAMES, because the
        // lookups are dereferenced without a check.
        curve.interpolator = *kindByName(INTERPOLATOR_NAMES, "linear");
        curve.before = curve.after = *kindByName(MAPPER_NAMES, "hold");
        return curve;
    }

    CurveRecord parseCurve() {
        // Keys are kept in written order, each with one exactTimes entry; inBeats is set when any
        // key's time used bars or beats, and tcb, when given, reads three fixed values.
        CurveRecord curve;
        curve.pos = peek().pos;
        expectWord("curve");
        curve.interpolator = parseKind(INTERPOLATOR_NAMES, "an interpolation");
        curve.before = parseKind(MAPPER_NAMES, "a mapping before the first key");
        curve.after = parseKind(MAPPER_NAMES, "a mapping after the last key");
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectNotEnd(curve.pos, "the curve");
            if (peek().isSymbol(";")) {
                next();
                continue;
            }
            KeyRecord key;
            ExactTime time = parseExactTime();
            key.time = time.units;
            curve.exactTimes.push_back(time.seconds);
            curve.inBeats = curve.inBeats || time.inBeats;
            expectSymbol("->");
            key.value = parseFixedValue();
            if (peek().isWord("tcb")) {
                next();
                expectSymbol("(");
                key.tension = parseFixedValue();
                expectSymbol(",");
                key.continuity = parseFixedValue();
                expectSymbol(",");
                key.bias = parseFixedValue();
                expectSymbol(")");
            }
            curve.keys.push_back(key);
        }
        next();
        return curve;
    }

    // Adjacent string literals join, so long texts can span lines.
    std::string parseStrings() {
        // At least one string is required, and the parts are joined with nothing between them.
        if (peek().kind != TokenKind::String) fail(peek().pos, "expected a string but found " + describeToken(peek()));
        std::string text;
        while (peek().kind == TokenKind::String) text += next().text;
        return text;
    }

    std::string parseString() {
        SourcePos pos = peek().pos;
        std::string text = parseStrings();
        // The check covers the joined text, so a zero byte from any part fails.
        if (text.find('\0') != std::string::npos) fail(pos, "a stored string cannot hold a zero byte");
        return text;
    }

    PngImage parsePng() {
        const Token& token = peek();
        // png(...) reads a file relative to the file that names it; png64(...) decodes base64, and
        // the bytes must be exactly one complete PNG with nothing missing or left over.
        if (token.isWord("png")) {
            next();
            expectSymbol("(");
            SourcePos pathPos = peek().pos;
            std::string path = parseStrings();
            expectSymbol(")");
            return PngImage{readImageFile(path, pathPos)};
        }
        if (token.isWord("png64")) {
            next();
            expectSymbol("(");
            SourcePos textPos = peek().pos;
            std::optional<std::vector<uint8_t>> bytes = decodeBase64(parseStrings());
            expectSymbol(")");
            if (!bytes) fail(textPos, "malformed base64");
            if (embeddedPngLength(*bytes) != bytes->size()) {
                fail(textPos, "png64 must hold exactly one complete PNG file");
            }
            return PngImage{std::move(*bytes)};
        }
        // fail does not return, so no value is needed after it.
        fail(token.pos, "expected png(\"file.png\") or png64(\"...\") but found " + describeToken(token));
    }

    std::vector<uint8_t> readImageFile(const std::string& written, SourcePos pos) {
        std::string path = pathFrom(pos, written).string();
        std::filesystem::path resolved = files_.resolve(path);
        auto file = files_.read(path);
        if (!file) fail(pos, "the image file " + resolved.string() + ": " + file.error().message, file.error().kind);
        auto prepared = prepareImageFile(*file);
        // prepareImageFile's failure is reported with the resolved path and keeps its error kind.
        if (!prepared) fail(pos, resolved.string() + ": " + prepared.error().message, prepared.error().kind);
        return std::move(*prepared);
    }

    uint32_t parseFloat32() {
        const Token& token = peek();
        // bits(n) writes a float's raw bit pattern, the spelling formatFloatBits gives NaNs and
        // infinities; anything else must be a number within the float range.
        if (token.isWord("bits")) {
            next();
            expectSymbol("(");
            auto bits = uint32_t(parseInteger(0, UINT32_MAX, "what 32 bits can hold"));
            expectSymbol(")");
            return bits;
        }
        if (!token.isNumber()) fail(token.pos, "expected a number but found " + describeToken(token));
        std::optional<uint32_t> bits = parseFloatBits(token.text);
        if (!bits) fail(token.pos, shownText(token.text) + " is outside what a 32-bit float can hold");
        next();
        return *bits;
    }

    std::vector<int32_t> parseIntTuple() {
        expectSymbol("(");
        std::vector<int32_t> values;
        while (!peek().isSymbol(")")) {
            if (!values.empty()) expectSymbol(",");
            values.push_back(parseInt32());
        }
        next();
        return values;
    }

    void parseFloatTuple(std::vector<uint32_t>& out, size_t count) {
        SourcePos opened = peek().pos;
        expectSymbol("(");
        for (size_t i = 0; i < count; ++i) {
            if (i) expectSymbol(",");
            out.push_back(parseFloat32());
        }
        // Exactly count numbers are read, and an extra one makes this fail at the opening
        // parenthesis.
        if (!peek().isSymbol(")")) fail(opened, "expected " + std::to_string(count) + " numbers in parentheses");
        next();
    }

    MeshRecord parseMesh() {
        SourcePos opened = peek().pos;
        // obj("file") imports a model file relative to the file that names it. Otherwise mesh {
        // ... } holds named lists, each at most once and in any order, whose entries append to the
        // mesh.
        if (peek().isWord("obj")) {
            next();
            expectSymbol("(");
            SourcePos pathPos = peek().pos;
            std::string path = pathFrom(pathPos, parseStrings()).string();
            expectSymbol(")");
            std::filesystem::path resolved = files_.resolve(path);
            auto file = files_.read(path);
            if (!file) {
                fail(pathPos, "the model file " + resolved.string() + ": " + file.error().message, file.error().kind);
            }
            auto imported = importObjText(std::string(file->begin(), file->end()), resolved.string());
            if (!imported) fail(pathPos, "the model file " + describe(imported.error()), imported.error().kind);
            return std::move(*imported);
        }
        if (!peek().isWord("mesh")) {
            fail(opened, "expected mesh { ... } or obj(\"model.obj\") but found " + describeToken(peek()));
        }
        expectWord("mesh");
        expectSymbol("{");
        MeshRecord mesh;
        std::vector<std::string> seen;
        while (!peek().isSymbol("}")) {
            expectNotEnd(opened, "the mesh");
            const Token& list = peek();
            if (list.kind != TokenKind::Identifier || !peek(1).isSymbol("{")) {
                fail(list.pos, "expected a mesh list (positions, normals, colors, uvs, corners, faces, objects)");
            }
            static constexpr std::string_view LISTS[] = {"positions", "normals", "colors", "uvs",
                                                         "corners",   "faces",   "objects"};
            if (std::find(std::begin(LISTS), std::end(LISTS), list.text) == std::end(LISTS)) {
                fail(list.pos, "a mesh has no list " + inQuotes(list.text) +
                                   " (it has positions, normals, colors, uvs, corners, faces, objects)");
            }
            if (std::find(seen.begin(), seen.end(), list.text) != seen.end()) {
                fail(list.pos, inQuotes(list.text) + " is given twice");
            }
            seen.push_back(list.text);
            // Consumes the list name and its '{'.
            next();
            next();
            while (!peek().isSymbol("}")) {
                expectNotEnd(list.pos, list.text);
                parseMeshEntry(mesh, list);
            }
            next();
        }
        next();
        return mesh;
    }

    void parseMeshEntry(MeshRecord& mesh, const Token& list) {
        if (list.text == "positions") {
            parseFloatTuple(mesh.positions, 3);
        } else if (list.text == "normals") {
            parseFloatTuple(mesh.normals, 3);
        } else if (list.text == "uvs") {
            parseFloatTuple(mesh.uvs, 2);
        } else if (list.text == "colors") {
            const Token& token = peek();
            if (token.kind != TokenKind::Color) fail(token.pos, "expected a colour #rrggbbaa");
            std::vector<int32_t> bytes = colorBytes(next());
            // Packed with red in the low byte, so #ff000080 gives 0x800000ff.
            mesh.colors.push_back(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                  uint32_t(bytes[3]) << 24);
        } else if (list.text == "corners") {
            SourcePos pos = peek().pos;
            mesh.corners.push_back(parseIntTuple());
            // A corner needs at least three indices.
            if (mesh.corners.back().size() < 3) {
                fail(pos, "a corner is (position, normal, colour) followed by its texture coordinate indices");
            }
        } else if (list.text == "faces") {
            mesh.faces.push_back(parseIntTuple());
        } else {
            // The only list name left here is objects, because unknown names already failed in
            // parseMesh.
            mesh.objects.push_back(parseIntTuple());
        }
    }

    // The source's tokens, then those of each include open inside it.
    std::vector<TokenStream> streams_;
    // files_ is a reference, so the SourceFiles must outlive the parser.
    SourceFiles& files_;
    TypeCatalogue types_;
    // Operators open around the one being parsed, itself included.
    int32_t depth_ = 1;
    // Beats per minute, once the source has given one.
    std::optional<double> tempo_;
    // The source itself first, then every file it included; SourcePos::file
    // indexes it.
    std::vector<SourceFile> sources_;
    // The identities of the files whose tokens are being read: the source
    // and the chain of includes down to the file at hand.
    std::unordered_set<std::string> openFiles_;
};

}  // namespace

Expected<ShowModel, Error> parseShowSource(std::string_view text, const std::string& fileName,
                                           const std::filesystem::path& baseDirectory, TypeCatalogue types) {
    // Builds a SourceFiles on the base directory for this one parse.
    SourceFiles files(baseDirectory);
    return parseShowSource(text, fileName, files, types);
}

Expected<ShowModel, Error> parseShowSource(std::string_view text, const std::string& fileName, SourceFiles& files,
                                           TypeCatalogue types) {
    auto lexed = tokenize(text);
    if (!lexed) {
        // tokenize leaves the file name out, so it is filled in here.
        lexed.error().place.file = fileName;
        return unexpected(std::move(lexed.error()));
    }
    Parser parser(std::move(*lexed), files, types, fileName);
    try {
        ShowModel show = parser.parseShow();
        // applyTextDefaults runs only on a show that parsed completely.
        applyTextDefaults(show);
        return show;
    } catch (const ParseFailure& failure) {
        // parser is declared outside the try, so its sources_ can still map the failing position's
        // file index to a name.
        ErrorPlace place = ErrorPlace::inText(parser.fileName(failure.pos), failure.pos.line, failure.pos.column);
        return unexpected(Error{failure.kind, std::move(place), failure.message});
    }
}

}  // namespace tarnwick
