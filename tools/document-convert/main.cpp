// document-convert: converts files and folders with the real engine and writes the
// outputs the way export does; prints per-step timings and pages per second, split
// into text-layer pages and recognised pages. A developer tool for trying the engine
// and for benchmarks; --without-correction NAME (repeatable) converts without that
// correction of the models' output, for measuring what it mends.
//
//   document-convert [--format markdown|docx|csv] [--language auto|en|es] [--out DIR]
//                    [--models DIR] [--documents N] [--pages FIRST-LAST] [--force-ocr]
//                    [--no-pictures] [--without-correction NAME]... FILE|FOLDER...
//
// Documents of the same base name are named apart as export does (OutputPlan.h), files
// found in folders keep their sub-folders. A path that cannot be read (also a folder or
// sub-folder that cannot be listed, a FIFO, a link to nothing), a document that cannot
// be converted or written, and a document whose every page failed are reported, each
// input counted once; names are printed with control characters escaped;
// a document written without any text or picture counts as converted and is named.
// The exit status is 1 when any of those failures happened or no document gave text or
// pictures, 2 for bad arguments.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "OutputPlan.h"
#include "TerminalText.h"

#include "core/ConversionError.h"
#include "core/ErrorDescription.h"
#include "models/ModelLocation.h"
#include "models/ModelSet.h"
#include "models/corrections/ModelCorrections.h"
#include "output/ResultExport.h"
#include "pipeline/DocumentConverter.h"
#include "pipeline/PlatformServices.h"
#include "pipeline/SupportedFiles.h"
#include "platform/OpenMPRuntime.h"
#include "platform/ProcessMemory.h"

namespace fs = std::filesystem;
using namespace ce;

namespace {
struct Arguments {
    OutputFormat format = OutputFormat::markdown;
    ConversionOptions options;
    fs::path out = "converted";
    std::optional<fs::path> models;
    int documents = 2;
    std::vector<fs::path> inputs;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "document-convert: %s\n"
                 "usage: document-convert [--format markdown|docx|csv] [--language auto|en|es] [--out DIR]\n"
                 "                        [--models DIR] [--documents N] [--pages FIRST-LAST] [--force-ocr]\n"
                 "                        [--no-pictures] [--without-correction NAME]... FILE|FOLDER...\n",
                 problem);
    std::exit(2);
}

// A whole positive decimal number that fits an int, or nothing.
std::optional<int> positiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

Arguments parse(int argc, char** argv) {
    Arguments a;
    std::vector<std::string> withoutCorrections;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--format") {
            const auto f = OutputFormats::fromRawValue(value());
            if (!f) usage("unknown format");
            a.format = *f;
        } else if (arg == "--language") {
            const auto l = Languages::fromRawValue(value());
            if (!l) usage("unknown language");
            a.options.language = *l;
        } else if (arg == "--out") {
            a.out = value();
        } else if (arg == "--models") {
            a.models = fs::path(value());
        } else if (arg == "--documents") {
            const auto documents = positiveNumber(value());
            if (!documents) usage("--documents takes a whole number of 1 or more");
            a.documents = *documents;
        } else if (arg == "--pages") {
            const std::string range = value();
            const auto dash = range.find('-');
            const auto first = positiveNumber(std::string_view(range).substr(0, dash));
            const auto last = dash == std::string::npos ? std::nullopt
                                                        : positiveNumber(std::string_view(range).substr(dash + 1));
            if (!first || !last || *first > *last)
                usage("--pages takes FIRST-LAST, whole numbers from 1 with FIRST at most LAST");
            a.options.pageRange = PageRange{*first - 1, *last - 1};
        } else if (arg == "--force-ocr") {
            a.options.forceOCR = true;
        } else if (arg == "--no-pictures") {
            a.options.extractImages = false;
        } else if (arg == "--without-correction") {
            withoutCorrections.push_back(value());
        } else if (!arg.empty() && arg[0] == '-') {
            usage(("unknown option " + arg).c_str());
        } else {
            a.inputs.emplace_back(arg);
        }
    }
    if (a.inputs.empty()) usage("no input files");
    try {
        a.options.pipeline.skippedCorrections = ModelCorrections::checkedNames(withoutCorrections);
    } catch (const ModelCorrections::UnknownCorrection& error) {
        usage(error.what());
    }
    return a;
}

std::string shown(const fs::path& path) { return TerminalText::escaped(path.string()); }

// The documents to convert, each with its sub-folder: files given directly, then the
// supported files below each given folder, labelled with their folder's path relative
// to the given folder's parent. A path given twice is converted once. Paths that
// cannot be read (a given path, a folder or sub-folder that cannot be listed, a FIFO or
// a link to nothing among the files) are reported and counted in `unreadable`.
std::vector<OutputPlan::Source> gather(const std::vector<fs::path>& inputs, int& unreadable) {
    std::vector<OutputPlan::Source> sources;
    std::set<fs::path> seen;
    auto add = [&](const fs::path& file, std::string folder) {
        std::error_code ec;
        fs::path key = fs::weakly_canonical(fs::absolute(file, ec), ec);
        if (ec) key = file.lexically_normal();
        if (seen.insert(key).second) sources.push_back({file, std::move(folder)});
    };
    for (const fs::path& input : inputs) {
        std::error_code ec;
        const fs::file_status status = fs::status(input, ec);
        if (ec) {
            ++unreadable;
            std::printf("FAILED %s: %s\n", shown(input).c_str(), ec.message().c_str());
            continue;
        }
        if (!fs::is_directory(status)) {
            if (fs::is_regular_file(status)) {
                add(input, "");
            } else {
                // Opening a FIFO would wait for a writer.
                ++unreadable;
                std::printf("FAILED %s: not a regular file\n", shown(input).c_str());
            }
            continue;
        }
        const SupportedFiles::Listing listing = SupportedFiles::list(input, true);
        for (const SupportedFiles::Unlisted& skipped : listing.unread) {
            ++unreadable;
            std::printf("FAILED %s: %s\n", shown(skipped.path).c_str(), skipped.reason.c_str());
        }
        const std::vector<fs::path>& found = listing.files;
        if (found.empty() && listing.unread.empty()) std::printf("no PDFs or images in %s\n", shown(input).c_str());
        fs::path folder = input.lexically_normal();
        if (folder.filename().empty()) folder = folder.parent_path();  // "in/" names the folder "in"
        const fs::path parent = folder.parent_path();
        for (const fs::path& file : found) {
            const fs::path relative = file.parent_path().lexically_normal().lexically_relative(parent);
            add(file, relative.empty() || relative == "." ? std::string() : relative.string());
        }
    }
    return sources;
}

}  // namespace

int main(int argc, char** argv) {
    OpenMPRuntime::ensurePassiveWait(argv);
    ProcessMemory::boundArenas();
    const Arguments args = parse(argc, argv);
    int unreadable = 0;
    const std::vector<OutputPlan::Source> sources = gather(args.inputs, unreadable);
    int failedDocuments = unreadable;
    const std::vector<OutputPlan::Target> targets = OutputPlan::plan(sources, args.out);
    std::vector<fs::path> files;
    for (const OutputPlan::Source& source : sources) files.push_back(source.file);

    const ModelLocation location = args.models ? ModelLocation::directory(*args.models) : ModelLocation::automatic();
    std::printf("models: %s\n", location.url().c_str());
    const DocumentConverter converter(std::make_shared<ModelSet>(location, ComputeUnits::all, PlatformServices::modelRuntime()));

    std::map<std::string, double> stepSeconds;
    int textPages = 0, ocrPages = 0, failedPages = 0, convertedDocuments = 0, emptyDocuments = 0;
    double textSeconds = 0, ocrSeconds = 0;
    const auto start = std::chrono::steady_clock::now();
    converter.convertBatch(files, args.options, args.documents, {}, [&](BatchItem item) {
        if (auto* error = std::get_if<std::exception_ptr>(&item.result)) {
            ++failedDocuments;
            std::printf("FAILED %s: %s\n", shown(item.url).c_str(), TerminalText::escaped(describeError(*error)).c_str());
            return;
        }
        const ConversionResult& result = std::get<ConversionResult>(item.result);
        int failedHere = 0;
        bool hasContent = false;
        for (const ConvertedPage& page : result.pages) {
            double seconds = 0;
            for (const auto& [step, s] : page.timings) {
                stepSeconds[step] += s;
                seconds += s;
            }
            if (page.failure) {
                ++failedPages;
                ++failedHere;
                std::printf("  page %d of %s failed: %s\n", page.index + 1, shown(item.url.filename()).c_str(),
                            TerminalText::escaped(*page.failure).c_str());
            } else if (page.usedOCR) {
                ++ocrPages;
                ocrSeconds += seconds;
            } else {
                ++textPages;
                textSeconds += seconds;
            }
            hasContent = hasContent || !page.content.body.empty();
        }
        const int pageCount = static_cast<int>(result.pages.size());
        if (failedHere == pageCount) {
            // Nothing of the document converted: no output that would pass for a result.
            ++failedDocuments;
            std::printf("FAILED %s: all %d pages failed\n", shown(item.url).c_str(), pageCount);
            return;
        }
        const OutputPlan::Target& target = targets[static_cast<std::size_t>(item.index)];
        try {
            const auto written = ResultExport::write(result, args.format, target.directory, target.baseName, {});
            ++convertedDocuments;
            if (!hasContent) ++emptyDocuments;
            std::printf("%s: %d pages", shown(item.url).c_str(), pageCount);
            if (failedHere > 0) std::printf(" (%d failed)", failedHere);
            std::printf(" in %.2f s -> %zu files in %s as %s\n", result.seconds, written.size(),
                        shown(target.directory).c_str(), TerminalText::escaped(target.baseName).c_str());
            if (!hasContent) std::printf("  %s: no text or pictures found\n", shown(item.url.filename()).c_str());
        } catch (const fs::filesystem_error& e) {
            // One sentence: where and why, not the library's "filesystem error: ..." text.
            ++failedDocuments;
            std::printf("FAILED writing %s: cannot write %s: %s\n", shown(item.url).c_str(), shown(e.path1()).c_str(),
                        e.code().message().c_str());
        } catch (const std::exception& e) {
            ++failedDocuments;
            std::printf("FAILED writing %s: %s\n", shown(item.url).c_str(), TerminalText::escaped(e.what()).c_str());
        }
    });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every input counts once: those that could not be read are not among the sources.
    std::printf("\n%zu documents, %d converted", sources.size() + static_cast<std::size_t>(unreadable),
                convertedDocuments);
    if (emptyDocuments > 0) std::printf(" (%d with no text or pictures)", emptyDocuments);
    std::printf(", %d failed; %d text-layer pages, %d recognised pages, %d failed pages; %.2f s\n", failedDocuments,
                textPages, ocrPages, failedPages, wall);
    for (const auto& [step, s] : stepSeconds) std::printf("  %-9s %8.2f s\n", step.c_str(), s);
    if (textPages > 0) std::printf("text-layer pages: %.2f pages/s of pipeline time\n", textPages / textSeconds);
    if (ocrPages > 0) std::printf("recognised pages: %.2f pages/s of pipeline time\n", ocrPages / ocrSeconds);
    const int pages = textPages + ocrPages + failedPages;
    if (wall > 0) std::printf("overall: %.2f pages/s\n", pages / wall);
    return failedDocuments == 0 && convertedDocuments > emptyDocuments ? 0 : 1;
}
