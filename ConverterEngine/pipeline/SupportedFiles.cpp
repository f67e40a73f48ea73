/*
 * Decides which files the engine accepts by their lower-cased extension alone, and lists the
 * accepted files of a folder. `list` hands the walk to `listInto`, which reads one folder's
 * entries, then descends into the sub-folders it collected. Along the way it skips hidden entries,
 * bundle folders and links to folders, and records unreadable folders and non-regular supported
 * entries in `unread`. Once the walk ends, `list` sorts the files with an ICU collator and the
 * unread entries by path. `supportedExtensions` is built once from `supportedTypes`, and
 * `isSupported` checks a path against it.
 */
#include "pipeline/SupportedFiles.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <system_error>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/Unicode.h"

namespace ce::SupportedFiles {

namespace fs = std::filesystem;

namespace {
// Folders that are one item to the user (application and model bundles): their
// contents are never listed.
bool isBundleFolder(const fs::path& path) {
    // Matched after `lowercasedExtension`, so "Tool.APP" counts as a bundle too.
    static const std::set<std::string> bundleExtensions = {"app", "bundle", "framework",
                                                           "mlpackage", "mlmodelc", "plugin"};
    return bundleExtensions.count(lowercasedExtension(path)) > 0;
}

bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    // Only a leading dot hides: ".cache" is hidden, "a.pdf" is not, and an empty name never is.
    return !name.empty() && name.front() == '.';
}
}  // namespace

const std::vector<FileType>& supportedTypes() {
    static const std::vector<FileType> types = {
        {"PDF", {"pdf"}},   {"PNG", {"png"}},   {"JPEG", {"jpg", "jpeg", "jpe"}},
        {"TIFF", {"tif", "tiff"}}, {"HEIC", {"heic"}}, {"HEIF", {"heif"}},
        {"BMP", {"bmp"}},   {"GIF", {"gif"}},   {"WebP", {"webp"}},
    };
    return types;
}

const std::set<std::string>& supportedExtensions() {
    static const std::set<std::string> extensions = [] {
        std::set<std::string> all;
        // The set merges the extensions of all types, e.g. "jpg", "jpeg" and "jpe" become three
        // separate entries.
        for (const FileType& type : supportedTypes()) all.insert(type.extensions.begin(), type.extensions.end());
        return all;
    }();
    return extensions;
}

std::string lowercasedExtension(const fs::path& url) {
    std::string ext = url.extension().string();
    // `extension()` keeps the dot, so "scan.PDF" gives ".PDF", then "PDF", then "pdf"; lowering in
    // the root locale keeps the result independent of the user's language.
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return toUtf8(toUnicode(ext).toLower(icu::Locale::getRoot()));
}

bool isSupported(const fs::path& url) { return supportedExtensions().count(lowercasedExtension(url)) > 0; }

void sortLikeFileManager(std::vector<fs::path>& paths) {
    // The POSIX locale (LANG=C) collates in code-point order, upper case first; a file
    // manager's order is the language-neutral one, so fall back to the root collation.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX") locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    // Without a collator, plain path comparison is used, so "page10" sorts before "page2".
    if (U_FAILURE(status) || !collator) {
        std::sort(paths.begin(), paths.end());
        return;
    }
    // Compares runs of digits by value, so "page2" comes before "page10"; a failure here leaves
    // ordinary collation.
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    std::vector<std::pair<icu::UnicodeString, fs::path>> keyed;
    keyed.reserve(paths.size());
    // Each key is built once, not on every comparison; the paths are moved out here and moved back
    // afterwards.
    for (auto& p : paths) keyed.emplace_back(toUnicode(p.string()), std::move(p));
    // Paths the collator rates equal keep their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        UErrorCode s = U_ZERO_ERROR;
        // A comparison that fails counts as "not less".
        return collator->compare(a.first, b.first, s) == UCOL_LESS;
    });
    paths.clear();
    for (auto& k : keyed) paths.push_back(std::move(k.second));
}

// Drops the unread entries, so a folder that cannot be listed gives just an empty list.
std::vector<fs::path> supportedFiles(const fs::path& folder, bool recursive) { return list(folder, recursive).files; }

namespace {

// Why an entry with a supported extension is not read as a document, or "" when it is a
// regular file (or a link to one).
std::string notARegularFile(const fs::directory_entry& entry) {
    std::error_code error;
    // `status` follows links, so a link to a missing target fails here; `symlink_status` then
    // tells such a link from other failures.
    const fs::file_status status = entry.status(error);
    if (error) {
        std::error_code linkError;
        const bool link = fs::is_symlink(entry.symlink_status(linkError));
        return link ? "a link to nothing" : "cannot be read: " + error.message();
    }
    switch (status.type()) {
        case fs::file_type::regular: return "";
        case fs::file_type::fifo: return "not a regular file (a FIFO)";
        case fs::file_type::socket: return "not a regular file (a socket)";
        case fs::file_type::block:
        case fs::file_type::character: return "not a regular file (a device)";
        default: return "not a regular file";
    }
}

void listInto(const fs::path& folder, bool recursive, Listing& listing) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::vector<fs::path> folders;
    // A read error ends this folder's loop; entries already taken are kept, and the error is
    // reported below.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const fs::path& path = entry.path();
        if (isHidden(path)) continue;
        std::error_code typeError;
        // An entry whose type cannot be read is treated as no folder and goes on to the extension
        // check.
        if (entry.is_directory(typeError)) {
            // Links to folders are not followed, so a listing never loops.
            if (recursive && !isBundleFolder(path) && !entry.is_symlink(typeError)) folders.push_back(path);
            continue;
        }
        if (!isSupported(path)) continue;
        std::string reason = notARegularFile(entry);
        if (reason.empty()) listing.files.push_back(path);
        else listing.unread.push_back({path, std::move(reason)});
    }
    if (error) listing.unread.push_back({folder, "the folder cannot be read: " + error.message()});
    // Sub-folders are walked after all of this folder's entries; their order does not matter,
    // since files are sorted at the end.
    for (const fs::path& sub : folders) listInto(sub, recursive, listing);
}

}  // namespace

Listing list(const fs::path& folder, bool recursive) {
    Listing listing;
    listInto(folder, recursive, listing);
    sortLikeFileManager(listing.files);
    std::sort(listing.unread.begin(), listing.unread.end(),
              [](const Unlisted& a, const Unlisted& b) { return a.path < b.path; });
    return listing;
}

}  // namespace ce::SupportedFiles
