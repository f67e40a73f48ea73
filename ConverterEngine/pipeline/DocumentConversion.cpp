/*
 * Turns a list of page factories into one ConversionResult. The pages the range selects are opened
 * and converted one at a time, in ascending order, and each pipeline result is flattened into a
 * ConvertedPage. A page that fails keeps its place in the list with its described error. Running
 * furniture is then removed across all pages at once. placeOf gives page 0 a lookup of the top
 * lines of pages 1 and 2, which opens those pages only if the pipeline calls it. CancellationError
 * and ConversionError end the run; any other error stays inside its page.
 */
#include "pipeline/DocumentConversion.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/ConversionError.h"
#include "core/ErrorDescription.h"
#include "core/RunningFurniture.h"
#include "input/PageSource.h"

namespace ce::DocumentConversion {

namespace {
// Each region keeps only the id, label, box and confidence of its cluster. The pixel sizes come
// from the opened page and are set only for image frames.
ConvertedPage convertedPage(int index, const OpenedPage& opened, const PageResult& result) {
    ConvertedPage page;
    page.index = index;
    page.width = result.pageWidth;
    page.height = result.pageHeight;
    page.pixelWidth = opened.pixelWidth;
    page.pixelHeight = opened.pixelHeight;
    page.usedOCR = result.usedOCR;
    page.deskewDegrees = result.deskewDegrees;
    page.content = result.page;
    for (const Cluster& cluster : result.clusters) {
        page.regions.push_back({cluster.id, cluster.label, cluster.bbox, cluster.confidence});
    }
    page.images = result.crops;
    page.timings = result.timings;
    return page;
}
}  // namespace

ConverterOptions pipelineOptions(const ConversionOptions& options) {
    ConverterOptions pipeline = options.pipeline;
    // With extraction off, the crop scale is zeroed so that no pictures are cut out.
    if (!options.extractImages) pipeline.pictureScale = 0;
    // Either flag forces recognition; the document-level flag can only add to the pipeline's own
    // flag, never clear it.
    pipeline.forceOCR = options.pipeline.forceOCR || options.forceOCR;
    return pipeline;
}

std::vector<std::string> ocrLanguages(const ConversionOptions& options) {
    // An explicit list takes precedence over the language preset, even when that list is empty.
    return options.ocrLanguages ? *options.ocrLanguages : Languages::ocrLanguages(options.language);
}

std::vector<int> selectedPages(int pageCount, const std::optional<PageRange>& range) {
    std::vector<int> selected;
    for (int i = 0; i < pageCount; ++i) {
        // Bounds are zero-based and inclusive: first 1 and last 3 on 5 pages give {1, 2, 3}. A
        // range with first > last selects nothing, and a range reaching past the document is
        // clipped to it.
        if (!range || (range->first <= i && i <= range->last)) selected.push_back(i);
    }
    return selected;
}

DocumentPlace placeOf(int index, const std::vector<PageFactory>& pages) {
    DocumentPlace place;
    place.opensDocument = index == 0;
    // Only page 0 of a document of two or more pages gets the lookup; every other place only
    // records whether it opens the document.
    if (index != 0 || pages.size() < 2) return place;
    // The lookup captures `pages` by reference, so it may only be called while that vector lives;
    // run calls it inside convertPage, while the vector is still alive.
    place.otherPagesTopLines = [&pages] {
        std::vector<std::string> texts;
        // Looks at indices 1 and 2 only, or just 1 in a two-page document. Each factory is called
        // anew, so those pages are opened a second time.
        for (std::size_t other = 1; other < std::min<std::size_t>(pages.size(), 3); ++other) {
            try {
                const OpenedPage opened = pages[other]();
                if (!opened.source) continue;
                const std::optional<PageText> layer = opened.source->textLayer();
                if (!layer) continue;
                for (const TextCell& line : layer->lines) {
                    // A line is kept when its box's b edge lies within the band. For example, a
                    // band of 0.1 on a 792-point page keeps lines whose b is at most 79.2.
                    if (line.bbox.b <= RunningFurniture::band * opened.source->height()) texts.push_back(line.text);
                }
            } catch (const std::exception&) {
                // A page that cannot be read says nothing about the first page's header.
            }
        }
        return texts;
    };
    return place;
}

ConversionResult run(const std::filesystem::path& url, const std::vector<PageFactory>& pages,
                     const ConversionOptions& options, const ProgressFn& progress,
                     const IsCancelled& isCancelled, const PageConverter& convertPage) {
    // The timing covers opening, converting and furniture removal for every selected page.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> selected = selectedPages(static_cast<int>(pages.size()), options.pageRange);
    // A range that selects nothing fails the document instead of returning an empty result.
    if (selected.empty()) throw ConversionError(ConversionError::Kind::noPages, url);

    const std::vector<std::string> languages = ocrLanguages(options);
    const int total = static_cast<int>(selected.size());
    // Progress counts selected pages only. It starts at 0 before the first page and ticks once
    // after each page, failed pages included.
    if (progress) progress({0, total});

    std::vector<ConvertedPage> converted;
    converted.reserve(selected.size());
    for (int index : selected) {
        // This check runs only between pages; stopping inside a page depends on the converter
        // checking isCancelled itself.
        if (isCancelled()) throw CancellationError();
        ConvertedPage page;
        page.index = index;
        OpenedPage opened;
        try {
            opened = pages[static_cast<std::size_t>(index)]();
        } catch (const CancellationError&) {
            throw;
        } catch (const ConversionError&) {
            throw;
        } catch (...) {
            // A frame that cannot be opened fails its own page, not the document.
            page.failure = describeError(std::current_exception());
        }
        // A page without a source is pushed with its index only, plus the failure when opening
        // threw.
        if (opened.source) {
            try {
                page = convertedPage(index, opened,
                                     convertPage(opened.source, languages, isCancelled, placeOf(index, pages)));
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                // The reset drops any partial result, but the record keeps the page's point and
                // pixel sizes so the failed page still has its dimensions in the output.
                page = ConvertedPage{};
                page.index = index;
                page.width = opened.source->width();
                page.height = opened.source->height();
                page.pixelWidth = opened.pixelWidth;
                page.pixelHeight = opened.pixelHeight;
                page.failure = describeError(std::current_exception());
            }
        }
        converted.push_back(std::move(page));
        if (progress) progress({static_cast<int>(converted.size()), total});
    }

    // Runs once over all converted pages, failed ones included, after the loop has finished.
    RunningFurniture::remove(converted);

    ConversionResult result;
    result.source = url;
    result.sourcePageCount = static_cast<int>(pages.size());
    result.pages = std::move(converted);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace ce::DocumentConversion
