/*
 * Classifies scalars that carry no readable text, and tests whether a UTF-8 text holds nothing
 * else.
 */
#include "core/UnmappedText.h"

#include <unicode/uchar.h>

#include "core/Utf8.h"
#include "core/Whitespace.h"

namespace ce {

bool isUnmapped(UChar32 scalar) {
    return scalar == 0xFFFD || u_charType(scalar) == U_PRIVATE_USE_CHAR || isStrayControl(scalar);
}

bool isStrayControl(UChar32 scalar) {
    return u_charType(scalar) == U_CONTROL_CHAR && scalar != '\t' && scalar != '\n' && scalar != '\r';
}

bool holdsOnlyUnmapped(std::string_view text) {
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        const UChar32 c = nextScalar(text, i);
        if (isWhitespace(c)) continue;
        if (!isUnmapped(c)) return false;
        any = true;
    }
    // Empty or whitespace-only text gives false, because any is never set.
    return any;
}

}  // namespace ce
