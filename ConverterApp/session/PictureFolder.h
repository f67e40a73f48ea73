// The pictures an export keeps in a Markdown file's "-images" folder. Only files named as an
// export names its pictures ("p", the page number, "-", the region's id, ".png") belong to
// it: a later export of the document replaces them, clears those its Markdown no longer
// links, and leaves every other file in the folder alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace session::PictureFolder {

// The folder beside the Markdown file of `baseName` in `directory`.
std::filesystem::path of(const std::filesystem::path& directory, const std::string& baseName);

// Whether a file name is one an export gives a picture.
bool isPictureName(std::string_view fileName);

// The pictures in `folder`, in name order; none when the folder is missing or unreadable.
std::vector<std::filesystem::path> pictures(const std::filesystem::path& folder);

// Removes the pictures in `folder` that are not among `written`, and the folder itself when
// nothing is left in it. A file that cannot be removed stays.
void clearStale(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& written);

}  // namespace session::PictureFolder
