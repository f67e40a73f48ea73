/*
 * Splits file names at the dot of their last extension, with one template doing the search for
 * both byte strings and QString text, so both forms follow the same rules.
 */
#include "session/FileNames.h"

namespace session::FileNames {

namespace {
// The position of the dot that starts the extension, or -1.
template <class Name>
qsizetype extensionDot(const Name& fileName) {
    const auto found = fileName.rfind('.');
    if (found == Name::npos) return -1;
    const auto dot = static_cast<qsizetype>(found);
    // A dot at position 0 (".hidden") or at the end ("a.") starts no extension; "Report.final.pdf"
    // gives 12.
    if (dot == 0 || dot == static_cast<qsizetype>(fileName.size()) - 1) return -1;
    return dot;
}

qsizetype extensionDot(const QString& fileName) {
    // This views the QString's UTF-16 code units without copying, so the template's rfind and npos
    // work on char16_t.
    return extensionDot(std::u16string_view(reinterpret_cast<const char16_t*>(fileName.utf16()),
                                            static_cast<std::size_t>(fileName.size())));
}
}  // namespace

QString extension(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString baseName(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

std::string extension(std::string_view fileName) {
    const qsizetype dot = extensionDot(fileName);
    // Skipping one past the dot drops it: "x.PDF" has its dot at 1 and gives "PDF".
    return dot < 0 ? std::string() : std::string(fileName.substr(static_cast<std::size_t>(dot) + 1));
}

std::string baseName(std::string_view fileName) {
    const qsizetype dot = extensionDot(fileName);
    return std::string(dot < 0 ? fileName : fileName.substr(0, static_cast<std::size_t>(dot)));
}

}  // namespace session::FileNames
