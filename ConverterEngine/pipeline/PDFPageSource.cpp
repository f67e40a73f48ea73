#include "pipeline/PDFPageSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/EngineError.h"
#include "input/PDFTextLayer.h"
#include "platform/PDFStructuredText.h"

namespace ce {

PDFPageSource::PDFPageSource(std::shared_ptr<const PDFPage> page) : page_(std::move(page)), box_(page_->cropBox()) {}

bool PDFPageSource::quarterTurned() const { return page_->rotation() % 180 != 0; }

double PDFPageSource::width() const { return quarterTurned() ? box_.height() : box_.width(); }

double PDFPageSource::height() const { return quarterTurned() ? box_.width() : box_.height(); }

double PDFPageSource::cappedScale(double scale) const {
    const double pixels = scale * scale * width() * height();
    const double withinPixels = pixels > maxRenderPixels ? scale * std::sqrt(maxRenderPixels / pixels) : scale;
    const double side = withinPixels * std::max(width(), height());
    return side > maxRenderSide ? withinPixels * (maxRenderSide / side) : withinPixels;
}

RGBImage PDFPageSource::render(double scale) const {
    const double s = cappedScale(scale);
    if (!std::isfinite(s) || s <= 0) return RGBImage::filled(1, 1, 255, 255, 255);
    // Sizes round half away from zero; the budget keeps them far inside int.
    const int pixelWidth = std::max(1, static_cast<int>(std::round(s * width())));
    const int pixelHeight = std::max(1, static_cast<int>(std::round(s * height())));
    try {
        return page_->render(s, pixelWidth, pixelHeight);
    } catch (const PDFTooComplexError& error) {
        throw EngineError::pageTooComplex(page_->index() + 1, error.drawingBudget());
    } catch (const PDFError&) {
        throw EngineError::unreadableInput(page_->document().path());
    }
}

// A page whose text cannot be read has no text layer of its own and is recognised
// instead; one that draws too much to read fails. So does a page whose layer is mostly
// unmapped characters when it uses a font whose program the file has lost: neither its
// layer nor its drawing, made with a stand-in font that cannot know which glyph a code
// meant, shows its text (recognition read "$QQXDO 5HSRUW" for "Annual Report").
std::optional<PageText> PDFPageSource::textLayer() const {
    try {
        std::optional<PageText> layer = PDFTextLayer::read(PDFStructuredText::read(*page_));
        if (layer && page_->usesLostFonts() && mostlyUnmapped(layer->lines))
            throw EngineError::unreadableInput(page_->document().path(),
                                               "page " + std::to_string(page_->index() + 1) +
                                                   " draws its text in fonts that the file has lost (it is cut short "
                                                   "or damaged)");
        return layer;
    } catch (const PDFTooComplexError& error) {
        throw EngineError::pageTooComplex(page_->index() + 1, error.drawingBudget());
    } catch (const PDFError&) {
        return std::nullopt;
    }
}

RecognitionImage PDFPageSource::ocrImage(double) const { return {render(3), cappedScale(3)}; }

}  // namespace ce
