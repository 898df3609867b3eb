// SourceLexer: splits show source text into tokens with their positions;
// comments and white space go, string escapes are decoded.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include "authoring/ShowModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class TokenKind {
    End,
    Identifier,
    // Decimal or 0x hexadecimal, optionally negative.
    Integer,
    // A number with a fraction or an exponent.
    Decimal,
    // text holds the decoded bytes.
    String,
    // #rrggbb or #rrggbbaa; text holds the hex digits.
    Color,
    // { } ( ) , ; = @ -> <-
    Symbol,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    SourcePos pos;

    bool is(TokenKind k, std::string_view t) const { return kind == k && text == t; }
    bool isSymbol(std::string_view t) const { return is(TokenKind::Symbol, t); }
    bool isWord(std::string_view t) const { return is(TokenKind::Identifier, t); }
    bool isNumber() const { return kind == TokenKind::Integer || kind == TokenKind::Decimal; }
};

// The tokens, ending with an End token. A # followed directly by six or
// eight hex digits is a colour; any other # starts a comment that runs to the
// end of the line. An error is a BadToken placed by line and column; the
// caller names the file.
Expected<std::vector<Token>, Error> tokenize(std::string_view text);

// Text in UTF-16: ASCII characters each with a zero byte beside it, after
// any byte-order mark, in the first 8 bytes. No project stream starts so:
// its second field, an operator count below 65536, has zeros at bytes 6
// and 7.
bool looksLikeUtf16(std::span<const uint8_t> bytes);

}  // namespace tarnwick
