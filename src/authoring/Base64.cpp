/*
 * Converts bytes to and from base64 text with the standard alphabet and = padding, three bytes to
 * four digits.
 */
#include "authoring/Base64.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks any character outside the alphabet, which makes decoding fail.
int digitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string encodeBase64(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= uint32_t(bytes[i + 2]);
        // n bytes give n + 1 digits, then = up to four: one byte gives two digits and "==", two
        // give three and "=".
        for (size_t k = 0; k < 4; ++k) text += k <= n ? ALPHABET[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding is read only in the last group, as a final "=" or "=="; an = anywhere else
        // reaches digitValue and fails.
        size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            int value = k < 4 - padding ? digitValue(text[i + k]) : 0;
            if (value < 0) return std::nullopt;
            group = (group << 6) | uint32_t(value);
        }
        // Padded digits count as zero bits and only 3 - padding bytes are kept; an empty text
        // gives an empty vector.
        for (size_t k = 0; k < 3 - padding; ++k) bytes.push_back(uint8_t(group >> (16 - 8 * k)));
    }
    return bytes;
}

}  // namespace tarnwick
