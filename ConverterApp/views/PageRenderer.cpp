/*
 * Turns a file and page index into a preview image and schedules that work. render picks the PDF
 * or image route by extension and turns any exception into a null image; both routes end in
 * toQImage. request looks up the page's current key in the shared cache, and on a miss queues a
 * pool task that checks the ticket, renders, stores and delivers. keyPath takes keys apart again
 * so that keepOnlyFiles can prune them.
 */
#include "PageRenderer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "session/FileStamp.h"
#include "pipeline/ImagePage.h"
#include "pipeline/PDFPageSource.h"
#include "platform/ImageFile.h"
#include "platform/PDFDocument.h"

namespace {

QImage toQImage(const ce::RGBImage& rgb) {
    if (rgb.width < 1 || rgb.height < 1) return {};
    QImage image(rgb.width, rgb.height, QImage::Format_RGB888);
    if (image.isNull()) return {};
    // Rows are copied one at a time because a QImage scan line may be padded past width*3 bytes,
    // while the source rows are packed.
    const auto rowBytes = static_cast<std::size_t>(rgb.width) * 3;
    for (int y = 0; y < rgb.height; ++y)
        std::memcpy(image.scanLine(y), rgb.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return image;
}

QImage renderPDF(const std::filesystem::path& path, int page) {
    auto document = ce::PDFDocument::open(path);
    if (document->isLocked()) return {};
    if (page < 0 || page >= document->pageCount()) return {};
    auto pdfPage = document->page(page);
    if (!pdfPage) return {};
    const ce::PDFPageSource source(pdfPage);
    const double scale = PageRenderer::pdfScale(std::max(source.width(), source.height()));
    return toQImage(source.render(scale));
}

// Image frames go through the engine's reader, which reduces a frame while it reads
// it, so that a scan of hundreds of millions of pixels is never held whole; it also
// reads HEIC and HEIF, which Qt cannot on Debian. Frames of formats that are only
// decoded whole are refused above the engine's limit for them.
QImage renderImage(const std::filesystem::path& file, int page) {
    const ce::ImageFile::FrameInfo info = ce::ImageFile::frameInfo(file, page);
    const double pixels = static_cast<double>(info.pixelWidth) * static_cast<double>(info.pixelHeight);
    if (info.decodedWhole && pixels > ce::ImagePage::maxWholeFramePixels) return {};
    // A frame is reduced while decoding only when its longer side passes maxPixelSide; a smaller
    // frame is asked for with 0.
    const bool reduce = std::max(info.pixelWidth, info.pixelHeight) > PageRenderer::maxPixelSide;
    const ce::RGBImage decoded = ce::ImageFile::decode(file, page, reduce ? PageRenderer::maxPixelSide : 0);
    return toQImage(ce::ImagePage::upright(decoded, info.orientation.value_or(1)));
}

QString shortestDouble(double value) {
    char buffer[64];
    // to_chars without a precision gives the shortest round-tripping text, and the fixed format
    // avoids exponents. For example, 1.5e9 becomes "1500000000", which then gets ".0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return QString::number(value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

}  // namespace

PageRenderer::PageRenderer() : cache_(totalCostLimit) { pool_.setMaxThreadCount(renderThreads); }

PageRenderer& PageRenderer::shared() {
    static PageRenderer* instance = new PageRenderer();  // lives until the process ends
    return *instance;
}

QString PageRenderer::cacheKey(const QString& path, int page, qint64 size, double modified) {
    return path + u'#' + QString::number(page) + u'#' + QString::number(size) + u'#' + shortestDouble(modified);
}

QString PageRenderer::cacheKey(const std::filesystem::path& path, int page) {
    const session::FileStamp stamp = session::FileStamp::of(path);
    return cacheKey(keyText(path), page, stamp.size, secondsSinceReferenceDate(stamp.modified));
}

QString PageRenderer::keyText(const std::filesystem::path& path) {
    const QByteArray bytes = QByteArray::fromStdString(path.string());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes.toPercentEncoding("/")) : text;
}

QString PageRenderer::keyPath(const QString& key) {
    // The path may hold "#" itself: the page and the stamp are the last three fields.
    qsizetype end = key.size();
    // Walks back over three "#". For example, "a#b.pdf#2#1000#7.5" stops at the "#" before "2" and
    // gives "a#b.pdf". If a search finds no further "#", the whole key is returned.
    for (int field = 0; field < 3 && end > 0; ++field) end = key.lastIndexOf(u'#', end - 1);
    return end < 0 ? key : key.left(end);
}

qsizetype PageRenderer::keepOnlyFiles(const QSet<QString>& kept) {
    return cache_.removeIf([&kept](const QString& key) { return !kept.contains(keyPath(key)); });
}

double PageRenderer::secondsSinceReferenceDate(const QDateTime& time) {
    // The unknown-time sentinel maps straight to distantPast. Other times convert from Unix
    // milliseconds; for example, 978307260000 ms gives 60.
    if (time == session::FileStamp::distantPast()) return distantPast;
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0 - referenceDateUnixSeconds;
}

// For example, a 612x792-point page gets 2200 / 792 ≈ 2.78, so its long side renders at 2200
// pixels. A 400-point side would need 5.5 and is capped at 3. A side of 1 point or less, including
// zero, gets 3 without dividing.
double PageRenderer::pdfScale(double longerSide) {
    if (longerSide <= 1.0) return 3.0;
    return std::min(maxPixelSide / longerSide, 3.0);
}

QImage PageRenderer::render(const std::filesystem::path& path, int page) {
    if (page < 0) return {};
    try {
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".pdf") return renderPDF(path, page);
        return renderImage(path, page);
    } catch (const std::exception&) {
        return {};
    }
}

PageRenderer::Ticket PageRenderer::request(const std::filesystem::path& path, int page, QObject* context, Done done) {
    auto ticket = std::make_shared<std::atomic<bool>>(false);
    const QString key = cacheKey(path, page);
    QPointer<QObject> receiver(context);
    // Delivery is always a queued call on the application object's thread, so done runs in a later
    // event-loop turn. The QPointer check there drops the call if the context has been destroyed
    // by then.
    auto deliver = [receiver, done](const QString& key, const QImage& image) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, done, key, image] {
                if (receiver) done(key, image);
            },
            Qt::QueuedConnection);
    };
    if (auto hit = cache_.find(key)) {
        deliver(key, *hit);
        return ticket;
    }
    pool_.start([this, ticket, key, path, page, deliver] {
        if (ticket->load()) return;
        const QImage image = render(path, page);
        cache_.insert(key, image);
        deliver(key, image);
    });
    return ticket;
}
