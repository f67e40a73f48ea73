/*
 * Counts grapheme clusters across text cells with ICU's root-locale character break iterator,
 * where a cluster counts when its first scalar passes a predicate. The whitespace and unmapped
 * counts both use this counter, and mostlyUnmapped compares the two.
 */
#include "input/PageText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include "core/Unicode.h"
#include "core/UnmappedText.h"

namespace ce {

namespace {

// The number of grapheme clusters of the cells' texts whose first scalar passes `counts`.
template <typename Counts>
int graphemeCount(const std::vector<TextCell>& cells, Counts counts) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    int count = 0;
    for (const TextCell& cell : cells) {
        const icu::UnicodeString text = toUnicode(cell.text);
        // If the break iterator could not be created, each code point is tested on its own, so a
        // combining mark counts apart from its base.
        if (U_FAILURE(status)) {
            for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
                if (counts(text.char32At(i))) ++count;
            continue;
        }
        graphemes->setText(text);
        for (int32_t start = graphemes->first(), end = graphemes->next(); end != icu::BreakIterator::DONE;
             start = end, end = graphemes->next())
            if (counts(text.char32At(start))) ++count;
    }
    return count;
}

}  // namespace

int nonWhitespaceCharacterCount(const std::vector<TextCell>& cells) {
    return graphemeCount(cells, [](UChar32 c) { return !u_isUWhiteSpace(c); });
}

int unmappedCharacterCount(const std::vector<TextCell>& cells) { return graphemeCount(cells, isUnmapped); }

bool mostlyUnmapped(const std::vector<TextCell>& cells) {
    // Strictly more than half: 6 unmapped of 10 gives 12 > 10, true; 5 of 10 gives 10 > 10, false;
    // no cells give 0 > 0, false.
    return 2 * unmappedCharacterCount(cells) > nonWhitespaceCharacterCount(cells);
}

}  // namespace ce
