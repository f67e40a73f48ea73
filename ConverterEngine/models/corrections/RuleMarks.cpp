/*
 * Strips rule marks from recognised cell text in two passes. First a bracket-matching scan marks
 * each bracket or brace that has no partner of its kind. Then a word-by-word pass drops words made
 * only of marks, trims pipes and unpaired brackets from the ends of words, and rejoins the words
 * with single spaces.
 */
#include "models/corrections/RuleMarks.h"

#include <vector>

namespace ce::RuleMarks {

namespace {

bool isRuleMark(char c) { return c == '|' || c == '[' || c == ']' || c == '{' || c == '}'; }
bool opens(char c) { return c == '[' || c == '{'; }
bool closes(char c) { return c == ']' || c == '}'; }
char partner(char c) { return c == ']' ? '[' : '{'; }

}  // namespace

std::string stripped(std::string_view text) {
    if (text.find_first_of("|[]{}") == std::string_view::npos) return std::string(text);
    // Brackets and braces that have no partner of their kind anywhere in the text, by
    // byte offset.
    std::vector<bool> unpaired(text.size(), false);
    // This is a stack of opener positions. A closer of the wrong kind, as in "[}", is marked
    // unpaired and leaves the opener on the stack.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (opens(text[i])) {
            open.push_back(i);
        } else if (closes(text[i])) {
            if (open.empty() || text[open.back()] != partner(text[i]))
                unpaired[i] = true;
            else
                open.pop_back();
        }
    }
    // Openers still on the stack at the end were never closed.
    for (const std::size_t i : open) unpaired[i] = true;

    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t begin = i;
        while (i < text.size() && text[i] != ' ') ++i;
        std::size_t end = i;
        bool allMarks = begin < end;
        for (std::size_t k = begin; k < end; ++k) allMarks = allMarks && isRuleMark(text[k]);
        // For example, "|" or "]|" vanish whole, while "[x]" stays because x is not a mark.
        if (allMarks) continue;
        while (begin < end && (text[begin] == '|' || (opens(text[begin]) && unpaired[begin]))) ++begin;
        while (begin < end && (text[end - 1] == '|' || (closes(text[end - 1]) && unpaired[end - 1]))) --end;
        // A word such as "||x" where the mark trimming eats every character is dropped rather than
        // leaving a double space.
        if (begin == end) continue;
        if (!result.empty()) result += ' ';
        result.append(text.substr(begin, end - begin));
    }
    return result;
}

TableStructure withCellsStripped(TableStructure table) {
    for (TableCellItem& cell : table.cells) cell.text = stripped(cell.text);
    return table;
}

}  // namespace ce::RuleMarks
