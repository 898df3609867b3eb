/*
 * Locates the byte ranges of one source file's editable pieces without decoding values or checking
 * them against operator classes. SpanLexer cuts the text into tokens that carry byte spans and the
 * line and column of their start. OutlineReader walks those tokens along the source grammar,
 * appending operators with their parameters and curves, and clips, to a SourceOutline, and steps
 * over includes, links and settings without recording them. An unexpected token is thrown as
 * OutlineFailure and becomes a BadSyntax error in outlineSource, while a lexing error is returned
 * as the lexer made it. Pieces are later found by the place of their first word, which placeOf
 * counts the same way as the lexer.
 */
#include "authoring/SourceOutline.h"

#include <cctype>

namespace tarnwick {

namespace {

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

enum class SpanKind { Word, Number, String, Color, Symbol, End };

struct SpanToken {
    SpanKind kind = SpanKind::End;
    TextSpan span;
    TextPlace place;
    std::string_view text;

    bool isSymbol(std::string_view s) const { return kind == SpanKind::Symbol && text == s; }
    bool isWord(std::string_view w) const { return kind == SpanKind::Word && text == w; }
};

// The lexer's token boundaries with their byte ranges; token contents are
// not decoded, since the outline only needs to know where things stand.
class SpanLexer {
public:
    explicit SpanLexer(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    }

    // Each token's text views its raw bytes in place. The list always ends with one End token
    // whose empty span sits at the text's end, and an error carries only line and column, with the
    // file name left empty.
    Expected<std::vector<SpanToken>, Error> run() {
        std::vector<SpanToken> tokens;
        while (true) {
            skipSpaceAndComments();
            SpanToken token;
            token.place = place_;
            token.span = {at_, at_};
            if (at_ >= text_.size()) {
                tokens.push_back(token);
                return tokens;
            }
            if (!lexToken(token)) {
                return unexpectedError(ErrorKind::BadToken, "unexpected character",
                                       ErrorPlace::inText({}, token.place.line, token.place.column));
            }
            token.span.end = at_;
            token.text = text_.substr(token.span.begin, at_ - token.span.begin);
            tokens.push_back(token);
        }
    }

private:
    // Past the end it returns '\0', which none of the character tests match, so lookahead needs no
    // bounds check of its own.
    char peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    void advance() {
        char c = text_[at_++];
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            ++place_.column;
        }
    }

    // Counts the hex digits after the '#' at the cursor. "#ff8800" and "#ff880080" are colours,
    // while "#ff88001" (seven digits) or "#ff8800g" (a name character follows) start comments.
    bool isColorAt() const {
        size_t digits = 0;
        while (isHexDigit(peek(1 + digits))) ++digits;
        return (digits == 6 || digits == 8) && !isIdentifierChar(peek(1 + digits));
    }

    void skipSpaceAndComments() {
        while (at_ < text_.size()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (c == '#' && !isColorAt()) {
                while (at_ < text_.size() && peek() != '\n') advance();
            } else {
                return;
            }
        }
    }

    bool lexToken(SpanToken& token) {
        char c = peek();
        // Only a colour can start with '#' here, because skipSpaceAndComments has already consumed
        // every other '#'.
        if (c == '#') {
            token.kind = SpanKind::Color;
            advance();
            while (isHexDigit(peek())) advance();
            return true;
        }
        if (isIdentifierStart(c)) {
            token.kind = SpanKind::Word;
            while (isIdentifierChar(peek())) advance();
            return true;
        }
        // A minus starts a number only before a digit, so "->" still reaches the symbol branch.
        if (isDigit(c) || (c == '-' && isDigit(peek(1)))) {
            token.kind = SpanKind::Number;
            lexNumber();
            return true;
        }
        if (c == '"') {
            token.kind = SpanKind::String;
            advance();
            while (at_ < text_.size() && peek() != '"' && peek() != '\n') {
                // A backslash takes the following byte with it, so an escaped quote does not end
                // the string; a newline or the end of the text before the closing quote makes the
                // token fail.
                if (peek() == '\\') advance();
                if (at_ < text_.size()) advance();
            }
            if (peek() != '"') return false;
            advance();
            return true;
        }
        token.kind = SpanKind::Symbol;
        // The two-character arrows are tried before the single symbols; a '<' on its own is not a
        // symbol.
        if ((c == '-' && peek(1) == '>') || (c == '<' && peek(1) == '-')) {
            advance();
            advance();
            return true;
        }
        if (std::string_view("{}(),;=@").find(c) != std::string_view::npos) {
            advance();
            return true;
        }
        return false;
    }

    // As the lexer reads numbers; what would make it refuse one is left
    // to the compiler.
    void lexNumber() {
        // "0x" switches to hex digits and ends the number. A fraction needs a digit after the
        // point and an exponent needs a digit after its optional sign; otherwise the '.' or 'e' is
        // left for the next token.
        if (peek() == '-') advance();
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            advance();
            advance();
            while (isHexDigit(peek())) advance();
            return;
        }
        while (isDigit(peek())) advance();
        if (peek() == '.' && isDigit(peek(1))) {
            advance();
            while (isDigit(peek())) advance();
        }
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
            // Consumes the 'e' and then either the sign or the first exponent digit; the loop
            // takes the rest.
            advance();
            advance();
            while (isDigit(peek())) advance();
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    TextPlace place_{1, 1};
};

struct OutlineFailure {
    TextPlace place;
    std::string message;
};

class OutlineReader {
public:
    // The tokens must end with an End token, as run() makes them; peek and next rely on it.
    explicit OutlineReader(std::vector<SpanToken> tokens) : tokens_(std::move(tokens)) {}

    // A top-level tempo's number is kept as written. Length and included file names are consumed
    // but not recorded, because an included file is outlined on its own.
    SourceOutline read() {
        while (peek().kind != SpanKind::End) {
            if (peek().isWord("include")) {
                next();
                expectKind(SpanKind::String, "a file name");
                while (peek().kind == SpanKind::String) next();
            } else if (peek().isWord("tempo") && peek(1).kind == SpanKind::Number) {
                next();
                outline_.tempo = std::string(next().text);
            } else if (peek().isWord("length") && peek(1).kind == SpanKind::Number) {
                next();
                next();
            } else if (startsSection("loader")) {
                readLoader();
            } else if (startsSection("links") || startsSection("settings")) {
                next();
                skipBalanced("{", "}");
            } else if (startsSection("timeline")) {
                readTimeline();
            } else if (peek().isSymbol(";")) {
                next();
            } else if (peek().kind == SpanKind::Word) {
                readOperator();
            } else {
                fail("an operator, an include or a section");
            }
        }
        return std::move(outline_);
    }

private:
    const SpanToken& peek(size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
    const SpanToken& next() {
        const SpanToken& token = tokens_[at_];
        // The cursor never moves past End, so reading at the end keeps returning End.
        if (at_ + 1 < tokens_.size()) ++at_;
        return token;
    }
    // The end of the token before the next one.
    size_t lastEnd() const { return at_ > 0 ? tokens_[at_ - 1].span.end : 0; }

    [[noreturn]] void fail(std::string_view expected) const {
        // The place is that of the token that was not expected; outlineSource catches the throw.
        throw OutlineFailure{peek().place, "expected " + std::string(expected)};
    }
    const SpanToken& expectSymbol(std::string_view symbol) {
        if (!peek().isSymbol(symbol)) fail("'" + std::string(symbol) + "'");
        return next();
    }
    const SpanToken& expectKind(SpanKind kind, std::string_view what) {
        if (peek().kind != kind) fail(what);
        return next();
    }
    void expectWord(std::string_view word) {
        if (!peek().isWord(word)) fail("'" + std::string(word) + "'");
        next();
    }
    bool startsSection(std::string_view word) const { return peek().isWord(word) && peek(1).isSymbol("{"); }

    // From an opening symbol to its closing one, nested pairs inside.
    void skipBalanced(std::string_view open, std::string_view close) {
        // Only the given pair changes the depth, so "{ a ( b { c } ) }" is skipped as one block;
        // reaching End inside fails and names the missing closer.
        expectSymbol(open);
        int depth = 1;
        while (depth > 0) {
            if (peek().kind == SpanKind::End) fail("'" + std::string(close) + "'");
            const SpanToken& token = next();
            if (token.isSymbol(open)) ++depth;
            if (token.isSymbol(close)) --depth;
        }
    }

    void readLoader() {
        // Operators inside the loader are appended like those of the main section, and its links
        // block is skipped.
        next();
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            if (startsSection("links")) {
                next();
                skipBalanced("{", "}");
            } else if (peek().isSymbol(";")) {
                next();
            } else if (peek().kind == SpanKind::Word) {
                readOperator();
            } else {
                fail("an operator or links");
            }
        }
        next();
    }

    void readTimeline() {
        // Every entry of the timeline must be a track block; empty statements are allowed between
        // clips but not between tracks.
        next();
        expectSymbol("{");
        while (!peek().isSymbol("}")) {
            expectWord("track");
            expectSymbol("{");
            while (!peek().isSymbol("}")) {
                if (peek().isSymbol(";")) {
                    next();
                    continue;
                }
                readClip();
            }
            next();
        }
        next();
    }

    void readReference() {
        if (peek().isSymbol("@")) {
            next();
            expectKind(SpanKind::Number, "a table index");
        } else {
            expectKind(SpanKind::Word, "an operator name or @index");
        }
    }

    void readClip() {
        OutlineClip clip;
        clip.place = peek().place;
        expectWord("clip");
        readReference();
        expectWord("from");
        clip.start = readTime();
        expectWord("to");
        clip.end = readTime();
        // offset and scale may follow in any order and any number of times; their spans are not
        // kept.
        while (peek().isWord("offset") || peek().isWord("scale")) {
            bool offset = next().text == "offset";
            if (offset) {
                readTime();
            } else {
                expectKind(SpanKind::Number, "a number");
            }
        }
        outline_.clips.push_back(clip);
    }

    TextSpan readTime() {
        // The span runs from the first word or number to the last number read, so in "bar 16 beat
        // 2" it covers all four tokens.
        size_t begin = peek().span.begin;
        if (peek().isWord("bar") || peek().isWord("beat")) {
            if (peek().isWord("bar")) {
                next();
                expectKind(SpanKind::Number, "a number of bars");
            }
            if (peek().isWord("beat")) {
                next();
                expectKind(SpanKind::Number, "a number of beats");
            }
        } else {
            expectKind(SpanKind::Number, "a time");
        }
        return {begin, lastEnd()};
    }

    void readOperator() {
        // The operator is appended before its body is read, so a parent precedes its children. It
        // is then reached by index, because nested readOperator calls append to the same vector
        // and can move its elements.
        size_t index = outline_.operators.size();
        outline_.operators.emplace_back();
        outline_.operators[index].place = next().place;
        if (peek().kind == SpanKind::Word) next();
        outline_.operators[index].open = expectSymbol("{").span;
        // The start of the token after '{': the first parameter or child, or the '}' when the
        // block is empty.
        outline_.operators[index].firstItem = peek().span.begin;
        while (!peek().isSymbol("}")) {
            if (peek().kind == SpanKind::End) fail("'}'");
            if (peek().isSymbol(";")) {
                next();
            } else if (peek().kind == SpanKind::Word && peek(1).isSymbol("=")) {
                OutlineParameter parameter;
                parameter.name = std::string(peek().text);
                parameter.nameSpan = next().span;
                next();
                parameter.value = readValue(parameter.curves);
                outline_.operators[index].parameters.push_back(std::move(parameter));
            } else if (peek().kind == SpanKind::Word) {
                readOperator();
            } else {
                fail("a parameter, a child operator or '}'");
            }
        }
        outline_.operators[index].close = next().span;
    }

    // Whether each component of the parenthesised value at the cursor is a
    // curve. Numbers may stand among curves (they hold their value), but then
    // the components have no keys of their own here and the value is taken
    // whole, like a constant.
    bool everyComponentIsACurve() const {
        // Scans ahead from the '(' at the cursor without moving it, and counts parentheses and
        // braces together. At depth 1, each component after the '(' or a ',' must start with
        // curve. "(curve ..., curve ...)" gives true when the depth falls back to 0, and "(curve
        // ..., 2)" gives false at ", 2"; running out of tokens also gives false.
        int depth = 0;
        for (size_t i = at_; i + 1 < tokens_.size(); ++i) {
            const SpanToken& token = tokens_[i];
            if (token.isSymbol("(") || token.isSymbol("{")) {
                if (++depth == 1 && !tokens_[i + 1].isWord("curve")) return false;
            } else if (token.isSymbol(")") || token.isSymbol("}")) {
                if (--depth == 0) return true;
            } else if (depth == 1 && token.isSymbol(",") && !tokens_[i + 1].isWord("curve")) {
                return false;
            }
        }
        return false;
    }

    TextSpan readValue(std::vector<OutlineCurve>& curves) {
        size_t begin = peek().span.begin;
        const SpanToken& token = peek();
        if (token.isWord("keep")) {
            next();
            // keep may carry a parenthesised tag, which is skipped whole.
            if (peek().isSymbol("(")) skipBalanced("(", ")");
        } else if (token.isWord("link")) {
            next();
            readReference();
        } else if (token.isWord("curve")) {
            curves.push_back(readCurve());
        } else if (token.isWord("mesh")) {
            next();
            skipBalanced("{", "}");
        } else if (token.kind == SpanKind::Word && peek(1).isSymbol("(")) {
            // Any other word followed by '(', such as rgba(...), png(...), png64(...) or obj(...),
            // is skipped as one value.
            next();
            skipBalanced("(", ")");
        } else if (token.isSymbol("(") && everyComponentIsACurve()) {
            // Only a tuple made entirely of curves is opened up so that each curve's keys are
            // outlined; a mixed or plain tuple is taken whole below.
            next();
            curves.push_back(readCurve());
            while (peek().isSymbol(",")) {
                next();
                curves.push_back(readCurve());
            }
            expectSymbol(")");
        } else if (token.isSymbol("(")) {
            skipBalanced("(", ")");
        } else if (token.kind == SpanKind::String) {
            while (peek().kind == SpanKind::String) next();
        } else if (token.kind == SpanKind::Number || token.kind == SpanKind::Color) {
            next();
        } else {
            fail("a value");
        }
        // The value's span runs from its first token to the end of its last, for example across
        // joined strings or a whole tuple.
        return {begin, lastEnd()};
    }

    TextSpan readKind() {
        // A kind is a name or a number, because the parser accepts either.
        if (peek().kind != SpanKind::Word && peek().kind != SpanKind::Number) fail("a curve kind");
        return next().span;
    }

    OutlineCurve readCurve() {
        OutlineCurve curve;
        curve.place = peek().place;
        size_t begin = peek().span.begin;
        expectWord("curve");
        curve.interpolation = readKind();
        curve.before = readKind();
        curve.after = readKind();
        // The three kinds are consecutive tokens, so this span covers all three.
        curve.kinds = {curve.interpolation.begin, curve.after.end};
        size_t open = expectSymbol("{").span.begin;
        while (!peek().isSymbol("}")) {
            if (peek().isSymbol(";")) {
                next();
                continue;
            }
            OutlineKey key;
            key.time = readTime();
            expectSymbol("->");
            key.value = expectKind(SpanKind::Number, "a number").span;
            if (peek().isWord("tcb")) {
                size_t tcbBegin = next().span.begin;
                skipBalanced("(", ")");
                // The tcb span starts at the word and ends at ')', so the whole modifier can be
                // replaced or removed.
                key.tcb = TextSpan{tcbBegin, lastEnd()};
            }
            key.whole = {key.time.begin, lastEnd()};
            curve.keys.push_back(key);
        }
        // The closing brace is consumed here, and its end closes both body and whole.
        curve.body = {open, next().span.end};
        curve.whole = {begin, curve.body.end};
        return curve;
    }

    std::vector<SpanToken> tokens_;
    size_t at_ = 0;
    SourceOutline outline_;
};

}  // namespace

const OutlineOperator* SourceOutline::operatorAt(TextPlace place) const {
    // A linear search that returns the first operator whose class name stands at place, or null;
    // clipAt does the same over the word clip.
    for (const OutlineOperator& op : operators) {
        if (op.place == place) return &op;
    }
    return nullptr;
}

const OutlineClip* SourceOutline::clipAt(TextPlace place) const {
    for (const OutlineClip& clip : clips) {
        if (clip.place == place) return &clip;
    }
    return nullptr;
}

Expected<SourceOutline, Error> outlineSource(std::string_view text) {
    // A lexing error is passed on unchanged; on success the tokens move into the reader.
    auto tokens = SpanLexer(text).run();
    if (!tokens) return unexpected(std::move(tokens.error()));
    try {
        return OutlineReader(std::move(*tokens)).read();
    } catch (const OutlineFailure& failure) {
        // The file name is left empty, as with lexing errors.
        return unexpectedError(ErrorKind::BadSyntax, failure.message,
                               ErrorPlace::inText({}, failure.place.line, failure.place.column));
    }
}

TextPlace placeOf(std::string_view text, size_t offset) {
    TextPlace place{1, 1};
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (; at < offset && at < text.size(); ++at) {
        if (text[at] == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

}  // namespace tarnwick
