/*
 * Checks a file, tells PDF from image by its extension, and turns it into page factories that each
 * open one page on demand. convert runs DocumentConversion::run on a new thread, with a Converter
 * over the shared model set, and bridges a std::stop_token into the pipeline's cancel check.
 * convertBatch runs several such conversions under a concurrency limit and hands each finished
 * item to the caller on the calling thread. Problems with the whole file become ConversionError
 * (unsupported, unreadable, password protected), while failures of single PDF pages or of frames
 * in a multi-frame image are left for run to record per page.
 */
#include "pipeline/DocumentConverter.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "core/CancelFlag.h"
#include "core/ConversionError.h"
#include "core/EngineError.h"
#include "core/Log.h"
#include "models/ModelSet.h"
#include "pipeline/Converter.h"
#include "pipeline/ImagePage.h"
#include "pipeline/PDFPageSource.h"
#include "pipeline/PlatformServices.h"
#include "pipeline/SupportedFiles.h"
#include "platform/PDFDocument.h"

namespace ce {

namespace fs = std::filesystem;

namespace {
// The extension is checked first, so an unsupported name reports unsupportedFile even when the
// file is missing. After that, a status error, a non-regular file or a failed read-access check
// each report unreadable.
void validate(const fs::path& url) {
    if (!SupportedFiles::isSupported(url)) throw ConversionError(ConversionError::Kind::unsupportedFile, url);
    std::error_code ec;
    const auto status = fs::status(url, ec);
    if (ec || !fs::is_regular_file(status) || ::access(url.c_str(), R_OK) != 0) {
        throw ConversionError(ConversionError::Kind::unreadable, url);
    }
}

bool isPDF(const fs::path& url) { return SupportedFiles::lowercasedExtension(url) == "pdf"; }

// Any exception from opening becomes unreadable, and its own reason is dropped; a locked document
// is reported as password protected.
std::shared_ptr<PDFDocument> openPDF(const fs::path& url) {
    std::shared_ptr<PDFDocument> document;
    try {
        document = PDFDocument::open(url);
    } catch (const std::exception&) {
        throw ConversionError(ConversionError::Kind::unreadable, url);
    }
    if (document->isLocked()) throw ConversionError(ConversionError::Kind::passwordProtected, url);
    return document;
}

// A repaired file in which no page was found is damaged, not empty: its error says so.
int pdfPageCount(const PDFDocument& document, const fs::path& url) {
    int count = 0;
    try {
        count = document.pageCount();
    } catch (const std::exception&) {
        throw ConversionError(ConversionError::Kind::unreadable, url);
    }
    // Zero pages count as unreadable only when damage is reported. An undamaged file with no pages
    // returns 0, and run then fails it with noPages.
    if (count == 0 && document.damage())
        throw ConversionError(ConversionError::Kind::unreadable, url, "the file is damaged (" + *document.damage() + ")");
    return count;
}

int imageFrameCount(const fs::path& url) {
    try {
        // A file reporting zero frames is treated as having one, so the single-frame path decodes
        // it and fails there if it cannot. An EngineError keeps its reason; other exceptions lose
        // theirs.
        return std::max(1, ImagePage::frameCount(url));
    } catch (const EngineError& error) {
        throw ConversionError(ConversionError::Kind::unreadable, url, error.reason());
    } catch (const std::exception&) {
        throw ConversionError(ConversionError::Kind::unreadable, url);
    }
}
DocumentConversion::OpenedPage openedImage(std::shared_ptr<const ImagePage> page) {
    const int width = static_cast<int>(page->pixelWidth());
    const int height = static_cast<int>(page->pixelHeight());
    return DocumentConversion::OpenedPage{std::move(page), width, height};
}
}  // namespace

DocumentConverter::DocumentConverter(std::shared_ptr<ModelSet> models) : models_(std::move(models)) {
    // Constructing a converter installs the system log as a side effect.
    PlatformServices::installSystemLog();
}

bool DocumentConverter::isSupported(const fs::path& url) { return SupportedFiles::isSupported(url); }

std::vector<fs::path> DocumentConverter::supportedFiles(const fs::path& folder, bool recursive) {
    return SupportedFiles::supportedFiles(folder, recursive);
}

// Counts pages without decoding them; for an image this is its frame count, never below 1.
int DocumentConverter::pageCount(const fs::path& url) {
    validate(url);
    if (isPDF(url)) {
        const auto document = openPDF(url);
        return pdfPageCount(*document, url);
    }
    return imageFrameCount(url);
}

std::vector<DocumentConversion::PageFactory> DocumentConverter::pageSources(const fs::path& url) {
    validate(url);
    std::vector<DocumentConversion::PageFactory> factories;
    if (!isPDF(url)) {
        const int frames = imageFrameCount(url);
        // A lone frame is decoded eagerly, so its failure fails the document as a ConversionError.
        // The factory then hands out that same decoded page every time it is called.
        if (frames == 1) {
            // A file of one frame that cannot be decoded has nothing to convert: the document fails.
            std::shared_ptr<const ImagePage> page;
            try {
                page = std::make_shared<const ImagePage>(url, 0);
            } catch (const EngineError& error) {
                // "cannot read scan.png: <why>", the path not said twice.
                const bool tooLarge = error.kind() == EngineError::Kind::inputTooLarge;
                // The message is the engine's reason. For inputTooLarge it is a fixed sentence
                // instead, with the reason added in parentheses when there is one.
                throw ConversionError(ConversionError::Kind::unreadable, url,
                                      tooLarge ? "the image is too large to convert" +
                                                     (error.reason().empty() ? "" : " (" + error.reason() + ")")
                                               : error.reason());
            }
            factories.push_back([page] { return openedImage(page); });
            return factories;
        }
        for (int i = 0; i < frames; ++i) {
            // Each factory captures the path and index by value and decodes the frame again on
            // every call, so a bad frame throws only when its page is opened.
            factories.push_back([url, i] {
                // An unreadable frame of several fails its own page (EngineError), not the document.
                return openedImage(std::make_shared<const ImagePage>(url, i));
            });
        }
        return factories;
    }
    // Every factory shares this open document, which stays alive as long as any factory does.
    std::shared_ptr<const PDFDocument> document = openPDF(url);
    const int count = pdfPageCount(*document, url);
    for (int i = 0; i < count; ++i) {
        // Pages are loaded when they are converted and released after, so that a long
        // document holds one page at a time. Every declared page keeps its index: one
        // that cannot be loaded fails on its own (PDFError).
        factories.push_back([document, i] {
            return DocumentConversion::OpenedPage{std::make_shared<const PDFPageSource>(document->loadPage(i)),
                                                  std::nullopt, std::nullopt};
        });
    }
    return factories;
}

std::future<ConversionResult> DocumentConverter::convert(const fs::path& url, const ConversionOptions& options,
                                                         ProgressFn progress, std::stop_token stop) const {
    // A stop requested beforehand throws here, synchronously, before any thread starts; errors
    // after this point come out of the future.
    if (stop.stop_requested()) throw CancellationError();
    // The task captures the model set, options and progress by value and no `this`, so it does not
    // depend on this converter object staying alive.
    return std::async(std::launch::async, [models = models_, url, options, progress = std::move(progress), stop] {
        CancelFlag flag;
        // The flag is declared before the callback, so the callback is deregistered before the
        // flag is destroyed. A stop requested from any thread sets the flag.
        const std::stop_callback onStop(stop, [&flag] { flag.set(); });
        const DocumentConversion::IsCancelled isCancelled = [&flag] { return flag.isSet(); };
        // Errors from validating or opening the file are thrown inside the task and come out of
        // future.get().
        const auto pages = pageSources(url);
        const Converter converter(models, DocumentConversion::pipelineOptions(options));
        ConversionResult result = DocumentConversion::run(
            url, pages, options, progress, isCancelled,
            [&converter](const std::shared_ptr<const PageSource>& page, const std::vector<std::string>& languages,
                         const DocumentConversion::IsCancelled& cancelled, const DocumentPlace& place) {
                return converter.convert(page, languages, cancelled, place);
            });
        int failed = 0;
        for (const ConvertedPage& page : result.pages) {
            if (page.failure) {
                ++failed;
                // Page numbers are logged 1-based, and the failure text is logged as a private
                // value.
                Log::error(Log::Category::engine,
                           {"page ", page.index + 1, " of ", url.filename().string(), " failed: ", Log::privateValue(*page.failure)});
            }
        }
        Log::info(Log::Category::engine, {"converted ", url.filename().string(), ": ", static_cast<int>(result.pages.size()),
                                          " pages, ", failed, " failed, ", result.seconds, " s"});
        return result;
    });
}

void DocumentConverter::convertBatch(const std::vector<fs::path>& urls, const ConversionOptions& options,
                                     int maxConcurrentDocuments, const ProgressFn& progress,
                                     const std::function<void(BatchItem)>& onItem, std::stop_token stop) const {
    // A limit of zero or less runs one document at a time.
    const std::size_t limit = static_cast<std::size_t>(std::max(1, maxConcurrentDocuments));
    std::mutex lock;  // guards finished
    std::condition_variable changed;
    std::deque<BatchItem> finished;
    // Workers by list index, each joined as soon as its item is taken, so that a long
    // batch holds no more threads (and stacks) than run at once.
    std::map<std::size_t, std::jthread> running;
    std::size_t next = 0, active = 0;

    // Only the calling thread touches running, next and active; workers touch only `finished`, and
    // only under the lock.
    auto start = [&](std::size_t k) {
        ++active;
        // Each worker blocks on the future of its own async conversion, so a running document
        // occupies two threads. Cancellation reaches it through the batch's stop token, not
        // through the jthread's token.
        running.emplace(k, [&, k](std::stop_token) {
            BatchItem item{static_cast<int>(k), urls[k], std::exception_ptr{}};
            try {
                // Every error, including a CancellationError thrown before the task starts,
                // becomes the item's result as an exception_ptr.
                item.result = convert(urls[k], options, progress, stop).get();
            } catch (...) {
                item.result = std::current_exception();
            }
            std::lock_guard guard(lock);
            finished.push_back(std::move(item));
            changed.notify_all();
        });
    };
    while (next < urls.size() && active < limit && !stop.stop_requested()) start(next++);
    while (active > 0) {
        std::unique_lock guard(lock);
        // Items arrive in completion order, not list order; their index tells them apart.
        changed.wait(guard, [&] { return !finished.empty(); });
        BatchItem item = std::move(finished.front());
        finished.pop_front();
        --active;
        guard.unlock();
        // The join happens outside the lock so that other workers can report meanwhile. It returns
        // promptly because this worker has already queued its item.
        running.erase(static_cast<std::size_t>(item.index));  // joins the finished worker
        // onItem runs on the calling thread, one item at a time, outside the lock.
        onItem(std::move(item));
        while (next < urls.size() && active < limit && !stop.stop_requested()) start(next++);
    }
}

}  // namespace ce
