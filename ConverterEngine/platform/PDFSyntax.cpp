/*
 * Recognises PDF whitespace, delimiters and the spans of literal strings, hex strings and
 * comments. withArraysNoDeeperThan copies those spans whole while it drops the brackets of arrays
 * nested past a limit, writing a space in place of each.
 */
#include "platform/PDFSyntax.h"

namespace ce::PDFSyntax {

bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

bool startsStringOrComment(std::string_view s, std::size_t at) {
    return s[at] == '%' || s[at] == '(' ||
           (s[at] == '<' && (at + 1 >= s.size() || s[at + 1] != '<') && (at == 0 || s[at - 1] != '<'));
}

std::size_t skipStringOrComment(std::string_view s, std::size_t at) {
    if (s[at] == '%') {
        while (at < s.size() && s[at] != '\n' && s[at] != '\r') ++at;
        return at;
    }
    if (s[at] == '<') {
        while (at < s.size() && s[at] != '>') ++at;
        return at + 1;
    }
    int depth = 0;
    for (; at < s.size(); ++at) {
        // A backslash skips the next character, so an escaped parenthesis does not change the
        // depth.
        if (s[at] == '\\') {
            ++at;
        } else if (s[at] == '(') {
            ++depth;
        } else if (s[at] == ')' && --depth == 0) {
            return at + 1;
        }
    }
    // An unbalanced literal string runs to the end of the text.
    return at;
}

std::optional<std::string> withArraysNoDeeperThan(std::string_view text, int depth) {
    std::string out;
    out.reserve(text.size());
    int level = 0;
    bool deep = false;
    for (std::size_t p = 0; p < text.size();) {
        if (startsStringOrComment(text, p)) {
            const std::size_t end = skipStringOrComment(text, p);
            out.append(text.substr(p, end - p));
            p = end;
            continue;
        }
        const char c = text[p++];
        // With depth 1, "[[a]]" becomes "[ a ]": the inner '[' reaches level 2 and is replaced by
        // a space. Its ']' is also replaced and brings the level back to 1, so the outer ']' is
        // kept.
        if (c == '[' && ++level > depth) {
            deep = true;
            out.push_back(' ');
        } else if (c == ']' && level > 0 && level-- > depth) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    if (!deep) return std::nullopt;
    return out;
}

}  // namespace ce::PDFSyntax
