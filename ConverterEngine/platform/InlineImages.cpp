#include "platform/InlineImages.h"

#include "platform/PDFSyntax.h"

namespace ce::InlineImages {

namespace {

using PDFSyntax::isDelimiter;
using PDFSyntax::isWhite;

bool endsToken(std::string_view s, std::size_t at) { return at >= s.size() || isWhite(s[at]) || isDelimiter(s[at]); }

// Whether the operator `name` stands at `at`: a token of its own.
bool operatorAt(std::string_view s, std::size_t at, std::string_view name) {
    return s.substr(at, name.size()) == name && (at == 0 || isWhite(s[at - 1]) || isDelimiter(s[at - 1])) &&
           endsToken(s, at + name.size());
}

// The position after the inline image whose BI stands at `at`: after the EI that ends
// its data (a token with white space before it), or the end.
std::size_t imageEnd(std::string_view s, std::size_t at) {
    std::size_t p = at + 2;
    while (p < s.size() && !operatorAt(s, p, "ID"))
        p = s[p] != '%' && PDFSyntax::startsStringOrComment(s, p) ? PDFSyntax::skipStringOrComment(s, p) : p + 1;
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
        if (PDFSyntax::startsStringOrComment(content, p)) {
            p = PDFSyntax::skipStringOrComment(content, p);
        } else if (content[p] == 'B' && operatorAt(content, p, "BI")) {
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
