// Base64 (RFC 4648, with padding): how the text format holds PNG bytes that
// must go into the stream exactly as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

std::string encodeBase64(std::span<const uint8_t> bytes);
// Nothing when text is not well-formed base64.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text);

}  // namespace tarnwick
