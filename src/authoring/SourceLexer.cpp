/*
 * Turns show source text into tokens (identifiers, integers, decimals, strings, colours and
 * symbols), ending with an empty token at the end position. A Lexer walks the text once with a
 * byte cursor and a line and column position that counts UTF-8 characters rather than bytes. Each
 * step skips blanks and # comments, then lexes one token. The first failure is stored by fail and
 * returned by run as a BadToken Error. Whether the previous token is a symbol after which a value
 * comes decides how a # word with the wrong number of digits is read.
 */
#include "authoring/SourceLexer.h"

#include "authoring/SourceVocabulary.h"

#include <cctype>
#include <cstdio>
#include <optional>

namespace tarnwick {

namespace {

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

class Lexer {
public:
    // A UTF-8 byte-order mark, which some editors write, is no part of the
    // source.
    explicit Lexer(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    }

    Expected<std::vector<Token>, Error> run() {
        std::vector<Token> tokens;
        while (true) {
            // A value is expected right after =, a comma or (.
            const bool valueExpected = !tokens.empty() && tokens.back().kind == TokenKind::Symbol &&
                                       (tokens.back().text == "=" || tokens.back().text == "," ||
                                        tokens.back().text == "(");
            if (!skipSpaceAndComments(valueExpected)) return error();
            Token token;
            token.pos = pos_;
            // The end token keeps its default kind and empty text, and its position is where the
            // text ends.
            if (at_ >= text_.size()) {
                tokens.push_back(token);
                return tokens;
            }
            if (!lexToken(token)) return error();
            tokens.push_back(std::move(token));
        }
    }

private:
    // Returns '\0' past the end, so lookahead never reads outside the text; a real zero byte in
    // the text looks the same.
    char peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    void advance() {
        char c = text_[at_++];
        if (c == '\n') {
            ++pos_.line;
            pos_.column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            // UTF-8 continuation bytes belong to the character before them.
            ++pos_.column;
        }
    }

    size_t hexRun(size_t from) const {
        size_t n = 0;
        while (from + n < text_.size() && isHexDigit(text_[from + n])) ++n;
        return n;
    }

    bool isColorAt() const {
        // "#ff8800" gives 6 digits followed by a non-identifier character, so it is a colour.
        // "#ff8800x" and "#ff880" are not.
        size_t digits = hexRun(at_ + 1);
        char after = at_ + 1 + digits < text_.size() ? text_[at_ + 1 + digits] : '\0';
        return (digits == 6 || digits == 8) && !isIdentifierChar(after);
    }

    // A # directly followed by a word of hex digits only is meant as a
    // colour when the word has a digit or stands where a value goes; with
    // the wrong number of digits it is an error, not a comment that would
    // silently drop the value.
    bool isMalformedColorAt(bool valueExpected) const {
        size_t digits = hexRun(at_ + 1);
        // "# note" (no digits) and "#deadbeefs" (a letter follows) are comments. "#12" is an
        // error, and "#abc" is an error only where a value is expected.
        if (digits == 0 || isIdentifierChar(peek(1 + digits))) return false;
        bool hasDigit = false;
        for (size_t i = 0; i < digits; ++i) hasDigit = hasDigit || isDigit(peek(1 + i));
        return hasDigit || valueExpected;
    }

    // False at a malformed colour literal.
    bool skipSpaceAndComments(bool valueExpected) {
        while (at_ < text_.size()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                advance();
            } else if (c == '#' && !isColorAt()) {
                if (isMalformedColorAt(valueExpected)) {
                    return fail("a colour is # and 6 or 8 hex digits (#rrggbb or #rrggbbaa), not " +
                                    std::to_string(hexRun(at_ + 1)),
                                pos_);
                }
                while (at_ < text_.size() && peek() != '\n') advance();
            } else {
                return true;
            }
        }
        return true;
    }

    bool fail(std::string message, SourcePos where) {
        error_ = std::move(message);
        errorPos_ = where;
        return false;
    }

    Unexpected<Error> error() const {
        return unexpected(Error{ErrorKind::BadToken, ErrorPlace::inText({}, errorPos_.line, errorPos_.column), error_});
    }

    bool lexToken(Token& token) {
        char c = peek();
        // A # reaches this point only when isColorAt held, so the text is exactly 6 or 8 hex
        // digits, without the #.
        if (c == '#') {
            advance();
            token.kind = TokenKind::Color;
            while (isHexDigit(peek())) {
                token.text += peek();
                advance();
            }
            return true;
        }
        if (isIdentifierStart(c)) {
            token.kind = TokenKind::Identifier;
            while (isIdentifierChar(peek())) {
                token.text += peek();
                advance();
            }
            return true;
        }
        // A minus sign starts a number only when a digit follows; otherwise it can only begin ->.
        if (isDigit(c) || (c == '-' && isDigit(peek(1)))) return lexNumber(token);
        if (c == '"') return lexString(token);
        token.kind = TokenKind::Symbol;
        if ((c == '-' && peek(1) == '>') || (c == '<' && peek(1) == '-')) {
            token.text = {c, peek(1)};
            advance();
            advance();
            return true;
        }
        if (std::string_view("{}(),;=@").find(c) != std::string_view::npos) {
            token.text = std::string(1, c);
            advance();
            return true;
        }
        return fail("unexpected " + describeCharacterAt(), pos_);
    }

    // What stands at the cursor, in the words an author can act on.
    std::string describeCharacterAt() const {
        auto byte = static_cast<unsigned char>(peek());
        std::string_view rest = text_.substr(at_);
        std::span<const uint8_t> whole(reinterpret_cast<const uint8_t*>(text_.data()), text_.size());
        // This checks the very start of the text, whatever the cursor position, since UTF-16 text
        // is wrong as a whole.
        if (whole.size() >= 2 && ((whole[0] == 0xff && whole[1] == 0xfe) || (whole[0] == 0xfe && whole[1] == 0xff))) {
            return "UTF-16 text (save the file as UTF-8)";
        }
        if (looksLikeUtf16(whole)) return "UTF-16 text (save the file as UTF-8)";
        if (rest.starts_with("\xEF\xBB\xBF")) return "a second byte-order mark";
        if (byte == 0) return "a zero byte (only a comment may hold one)";
        if (byte < 0x20 || byte == 0x7f) return "the control byte " + hexByte(byte);
        if (byte < 0x80) return "character '" + std::string(1, char(byte)) + "'";
        std::optional<char32_t> code = utf8CodePoint(rest);
        if (!code) return "the byte " + hexByte(byte) + ", which is not UTF-8 (save the file as UTF-8)";
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", unsigned(*code));
        return "the non-ASCII character " + std::string(number) + " '" +
               std::string(rest.substr(0, utf8Length(byte))) + "' outside a string";
    }

    static std::string hexByte(unsigned char byte) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", byte);
        return text;
    }

    static size_t utf8Length(unsigned char lead) {
        // Sorts lead bytes into lengths. Continuation and other invalid leads also get 2, but
        // utf8CodePoint rejects leads below 0xc2 before using this.
        if (lead >= 0xf0) return 4;
        if (lead >= 0xe0) return 3;
        return 2;
    }

    // The character of a well-formed UTF-8 sequence at the start of text.
    static std::optional<char32_t> utf8CodePoint(std::string_view text) {
        auto lead = static_cast<unsigned char>(text[0]);
        if (lead < 0xc2 || lead > 0xf4) return std::nullopt;
        size_t length = utf8Length(lead);
        if (text.size() < length) return std::nullopt;
        // Keeps the lead's payload bits: length 2 uses 0xff >> 3 = 0x1f, length 3 uses 0x0f, and
        // length 4 uses 0x07.
        char32_t code = lead & (0xff >> (length + 1));
        for (size_t i = 1; i < length; ++i) {
            auto next = static_cast<unsigned char>(text[i]);
            if ((next & 0xc0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3f);
        }
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values above U+10FFFF and surrogates. E0 80 80 decodes to 0,
        // which is below 0x800, so it is rejected.
        if (code < SMALLEST[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
        return code;
    }

    bool lexNumber(Token& token) {
        auto take = [&] {
            token.text += peek();
            advance();
        };
        if (peek() == '-') take();
        token.kind = TokenKind::Integer;
        // Hex numbers stay integers and take neither a fraction nor an exponent.
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            take();
            take();
            if (!isHexDigit(peek())) return fail("hexadecimal number without digits", token.pos);
            while (isHexDigit(peek())) take();
        } else {
            while (isDigit(peek())) take();
            // Only a dot followed by a digit makes a decimal. "1." lexes 1, and the lone dot then
            // fails as an unexpected character.
            if (peek() == '.' && isDigit(peek(1))) {
                token.kind = TokenKind::Decimal;
                take();
                while (isDigit(peek())) take();
            }
            // An e is part of the number only when a digit, or a sign and a digit, follows it. In
            // "2e" the e stays out and is caught as malformed below.
            if ((peek() == 'e' || peek() == 'E') &&
                (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
                token.kind = TokenKind::Decimal;
                take();
                // Takes the exponent's sign when there is one.
                if (!isDigit(peek())) take();
                while (isDigit(peek())) take();
            }
        }
        // A letter, digit or underscore right after the number is an error. "12ab" is reported as
        // the malformed number "12a".
        if (isIdentifierChar(peek())) return fail("malformed number " + quotedName(token.text + peek()), token.pos);
        return true;
    }

    bool lexString(Token& token) {
        token.kind = TokenKind::String;
        advance();
        while (true) {
            char c = peek();
            // Strings never span lines; a newline before the closing quote is an error at the
            // opening quote.
            if (at_ >= text_.size() || c == '\n') return fail("unterminated string", token.pos);
            if (c == '"') {
                advance();
                return true;
            }
            if (c != '\\') {
                token.text += c;
                advance();
                continue;
            }
            // Escape errors point at the backslash.
            SourcePos escapePos = pos_;
            advance();
            char e = peek();
            switch (e) {
            case '"':
            case '\\':
                token.text += e;
                break;
            case 'n':
                token.text += '\n';
                break;
            case 't':
                token.text += '\t';
                break;
            case 'r':
                token.text += '\r';
                break;
            case 'x': {
                if (!isHexDigit(peek(1)) || !isHexDigit(peek(2))) {
                    return fail("\\x needs two hex digits", escapePos);
                }
                // "\x0a" adds the byte 0x0a. The two advances pass the digits, and the advance
                // after the switch passes the x.
                token.text += char(std::stoi(std::string(text_.substr(at_ + 1, 2)), nullptr, 16));
                advance();
                advance();
                break;
            }
            default:
                return fail("unknown escape in string; use \\\" \\\\ \\n \\t \\r or \\xHH", escapePos);
            }
            // Passes the escape letter, or for \x the x, so the loop resumes after the escape.
            advance();
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    SourcePos pos_{1, 1};
    std::string error_;
    SourcePos errorPos_;
};

}  // namespace

Expected<std::vector<Token>, Error> tokenize(std::string_view text) { return Lexer(text).run(); }

// Only the first 8 bytes are checked; "ab" in little-endian UTF-16 starts 61 00 62 00.
bool looksLikeUtf16(std::span<const uint8_t> bytes) {
    // The first characters of a source are ASCII, so each has a zero byte
    // after it (before it in big-endian order), after any byte-order mark.
    constexpr size_t BYTES = 8;
    if (bytes.size() < BYTES) return false;
    bool marked = (bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff);
    bool littleEndian = true;
    bool bigEndian = true;
    // After a byte-order mark, the bytes from 2 to 7 are tested, three pairs in all.
    for (size_t i = marked ? 2 : 0; i < BYTES; i += 2) {
        littleEndian = littleEndian && bytes[i] != 0 && bytes[i + 1] == 0;
        bigEndian = bigEndian && bytes[i] == 0 && bytes[i + 1] != 0;
    }
    return littleEndian || bigEndian;
}

}  // namespace tarnwick
