#include "platform/InlineImages.h"

namespace ce::InlineImages {

namespace {

bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}
bool endsToken(std::string_view s, std::size_t at) { return at >= s.size() || isWhite(s[at]) || isDelimiter(s[at]); }

// Whether the operator `name` stands at `at`: a token of its own.
bool operatorAt(std::string_view s, std::size_t at, std::string_view name) {
    return s.substr(at, name.size()) == name && (at == 0 || isWhite(s[at - 1]) || isDelimiter(s[at - 1])) &&
           endsToken(s, at + name.size());
}

// The position after the literal string, hex string or comment that starts at `at`.
std::size_t skipStringOrComment(std::string_view s, std::size_t at) {
    if (s[at] == '%') {
        while (at < s.size() && s[at] != '\n' && s[at] != '\r') ++at;
        return at;
    }
    if (s[at] == '<' && at + 1 < s.size() && s[at + 1] != '<') {
        while (at < s.size() && s[at] != '>') ++at;
        return at + 1;
    }
    int depth = 0;
    for (; at < s.size(); ++at) {
        if (s[at] == '\\') {
            ++at;
        } else if (s[at] == '(') {
            ++depth;
        } else if (s[at] == ')' && --depth == 0) {
            return at + 1;
        }
    }
    return at;
}

// The position after the inline image whose BI stands at `at`: after the EI that ends
// its data (a token with white space before it), or the end.
std::size_t imageEnd(std::string_view s, std::size_t at) {
    std::size_t p = at + 2;
    while (p < s.size() && !operatorAt(s, p, "ID")) p = s[p] == '(' || s[p] == '<' ? skipStringOrComment(s, p) : p + 1;
    for (p += 3; p + 1 < s.size(); ++p)
        if (isWhite(s[p - 1]) && operatorAt(s, p, "EI")) return p + 2;
    return s.size();
}

}  // namespace

std::optional<std::string> withoutInlineImages(std::string_view content) {
    std::string out;
    bool found = false;
    std::size_t kept = 0;
    for (std::size_t p = 0; p < content.size();) {
        const char c = content[p];
        if (c == '%' || c == '(' || (c == '<' && p + 1 < content.size() && content[p + 1] != '<')) {
            p = skipStringOrComment(content, p);
        } else if (c == 'B' && operatorAt(content, p, "BI")) {
            out.append(content.substr(kept, p - kept));
            p = kept = imageEnd(content, p);
            found = true;
        } else {
            ++p;
        }
    }
    if (!found) return std::nullopt;
    out.append(content.substr(kept));
    return out;
}

}  // namespace ce::InlineImages
