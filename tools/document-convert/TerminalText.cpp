/*
 * Escapes control characters and malformed UTF-8 byte by byte, decoding with ICU's U8_NEXT so
 * multibyte characters pass through whole.
 */
#include "TerminalText.h"

#include <cstdio>

#include <unicode/utf8.h>

namespace TerminalText {

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    // U8_NEXT moves at past one code point, or past a malformed sequence while setting c negative.
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);  // a malformed sequence reads as c < 0
        if (!control) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // Every byte of the sequence is escaped, so U+0085 (bytes C2 85) becomes \xC2\x85; hex
            // holds \x, two digits and the terminator.
            for (std::int32_t k = start; k < at; ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", bytes[k]);
                out += hex;
            }
        }
    }
    return out;
}

}  // namespace TerminalText
