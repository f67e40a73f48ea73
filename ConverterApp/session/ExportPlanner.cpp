#include "session/ExportPlanner.h"

#include <QStringDecoder>

#include "output/ResultExport.h"
#include "session/FileNames.h"
#include "session/Paths.h"

namespace session::ExportPlanner {

namespace {
// The bytes in lower case: as text when they are UTF-8, else letter by letter in ASCII.
std::string lowered(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes));
    if (!utf8.hasError()) return text.toLower().toStdString();
    std::string lower = bytes;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}
}  // namespace

Target makeTarget(const Source& source, const std::filesystem::path& exportFolder, State& state) {
    const std::filesystem::path directory =
        Paths::clean(source.folder.isEmpty() ? exportFolder : exportFolder / Paths::toPath(source.folder));
    const std::string fileName = Paths::toPath(source.url).filename().string();
    const std::string base = FileNames::baseName(fileName);
    // All targets of one plan share the export folder, so its decoded name keys them apart
    // as well as its bytes would.
    std::set<QString>& taken = state[Paths::fromPath(directory).toLower()];
    // Names compare without regard to case; a name that is not UTF-8 by its bytes.
    const auto key = [](const std::string& name) { return QString::fromLatin1(lowered(name)); };

    // Every candidate is cut to fit the file-name limit before it is compared, so names
    // cut alike still come out distinct.
    const auto fitted = [&](const std::string& suffix) { return ce::ResultExport::fittedBaseName(base, suffix); };
    std::string chosen = fitted({});
    if (taken.contains(key(chosen))) {
        chosen = fitted(" (" + lowered(FileNames::extension(fileName)) + ")");
        for (int n = 2; taken.contains(key(chosen)); ++n) chosen = fitted(" " + std::to_string(n));
    }
    taken.insert(key(chosen));
    return {directory, chosen};
}

std::vector<Target> plan(const std::vector<Source>& sources, const std::filesystem::path& exportFolder) {
    State state;
    std::vector<Target> targets;
    targets.reserve(sources.size());
    for (const Source& source : sources) targets.push_back(makeTarget(source, exportFolder, state));
    return targets;
}

}  // namespace session::ExportPlanner
