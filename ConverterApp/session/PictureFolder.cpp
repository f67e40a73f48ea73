/*
 * Recognises, lists and prunes the PNG pictures an export writes into a Markdown document's
 * "-images" folder. pictures collects only regular files whose names pass isPictureName, sorted by
 * path. clearStale removes those not in the written list, then the folder if it is left empty.
 * Every filesystem error is absorbed through an error_code rather than thrown.
 */
#include "session/PictureFolder.h"

#include <algorithm>
#include <set>

namespace session::PictureFolder {

namespace {
// Consumes one or more decimal digits at the front of `text`.
bool takeDigits(std::string_view& text) {
    // The search stops at the first non-digit; when there is no leading digit, nothing is consumed
    // and false is returned.
    const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
    if (end == text.begin()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.begin()));
    return true;
}
}  // namespace

std::filesystem::path of(const std::filesystem::path& directory, const std::string& baseName) {
    return directory / (baseName + "-images");
}

bool isPictureName(std::string_view name) {
    // "p3-12.png" is trimmed to "3-12", then digits "3", a dash and digits "12" leave nothing, so
    // it passes; "p3--5.png" passes with a negative id, while "p3-.png" and "p3-12x.png" fail.
    if (!name.starts_with('p') || !name.ends_with(".png")) return false;
    name.remove_prefix(1);
    name.remove_suffix(4);
    if (!takeDigits(name) || !name.starts_with('-')) return false;
    name.remove_prefix(1);
    if (name.starts_with('-')) name.remove_prefix(1);  // a negative region id
    return takeDigits(name) && name.empty();
}

std::vector<std::filesystem::path> pictures(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // An error while opening or advancing ends the loop quietly, so an unreadable folder yields
    // whatever was found before it.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error) && isPictureName(entry->path().filename().string())) found.push_back(entry->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void clearStale(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& written) {
    // Written paths are kept only when they are exactly equal to the paths pictures() builds from
    // the folder and file name.
    const std::set<std::filesystem::path> kept(written.begin(), written.end());
    std::error_code error;
    for (const std::filesystem::path& picture : pictures(folder)) {
        if (!kept.contains(picture)) std::filesystem::remove(picture, error);
    }
    // is_empty sets error for a missing folder, so only an existing folder with nothing at all
    // left in it is removed; other files keep it in place.
    if (std::filesystem::is_empty(folder, error) && !error) std::filesystem::remove(folder, error);
}

}  // namespace session::PictureFolder
