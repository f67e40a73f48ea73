// File-name pieces as the export and the lists use them: only the last extension counts,
// and a dot that starts or ends the name does not begin one ("Report.final.pdf" has the
// base "Report.final"; "noext", ".hidden" and "a." have no extension and stay whole). The
// same rules apply to a name's text and to its bytes in the file system (which keep names
// that are not valid UTF-8 as they are).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace session::FileNames {

// The extension after the last dot, as written ("x.PDF" gives "PDF"); "" when none.
QString extension(const QString& fileName);
std::string extension(std::string_view fileName);

// The name without its last extension and the dot before it.
QString baseName(const QString& fileName);
std::string baseName(std::string_view fileName);

}  // namespace session::FileNames
