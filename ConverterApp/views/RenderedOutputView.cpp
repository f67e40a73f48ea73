/*
 * Shows one converted page as a scrolled column of row widgets, one per shown element, and swaps
 * to an empty-state message through a stacked layout when nothing is shown. Every row shares the
 * RegionLink: it reports pointer entry and exit by its cluster id and takes its highlight from the
 * link's active id. The link's hover and selection signals repaint all rows, and a selection
 * change also scrolls to the first row holding the selected region. setPage rebuilds all rows for
 * each page.
 */
#include "RenderedOutputView.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "EmptyStateView.h"
#include "ElementView.h"
#include "FocusFrame.h"
#include "RegionLabels.h"
#include "RegionLink.h"
#include "ViewStyle.h"
#include "output/MarkdownExporter.h"

// One element with its highlight: a rounded background in the label's colour at 0.16
// while the active region id belongs to the element.
class RenderedOutputRow : public QWidget {
public:
    RenderedOutputRow(const ce::DocElement& element, const ce::ConvertedPage& page,
                      const std::optional<std::string>& listLabel, RegionLink* link, QWidget* parent)
        : QWidget(parent), link_(link), clusterID_(element.clusterID), label_(element.label),
          ids_(RegionLabels::regionIDs(element)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(ElementView::make(element, page, listLabel, this));
        setAttribute(Qt::WA_Hover);
    }

    const std::set<int>& regionIDs() const { return ids_; }

    // Transparent unless the link's active id is one of this row's region ids: ids {3, 7} with
    // active 7 give the label colour at 0.16 of its own alpha, while active 5 gives transparent.
    QColor highlight() const {
        const std::optional<int> active = link_->active();
        if (!active || !ids_.count(*active)) return Qt::transparent;
        return ViewStyle::withOpacity(RegionLabels::color(label_), 0.16);
    }

protected:
    // Hover is reported by cluster id, while highlight() matches the active id against region ids.
    void enterEvent(QEnterEvent*) override { link_->enter(clusterID_); }
    void leaveEvent(QEvent*) override { link_->leave(clusterID_); }
    void paintEvent(QPaintEvent*) override {
        const QColor c = highlight();
        // A transparent colour paints nothing, so rows without the highlight draw no background.
        if (c.alpha() == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, c);
    }

private:
    RegionLink* link_;
    int clusterID_;
    ce::DocLabel label_;
    std::set<int> ids_;
};

RenderedOutputView::RenderedOutputView(RegionLink* link, QWidget* parent)
    : QWidget(parent), link_(link), stack_(new QStackedLayout(this)), empty_(new EmptyStateView(this)),
      scroll_(new QScrollArea(this)) {
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page scrolls with the keyboard once the pane has the focus, which a frame shows.
    FocusFrame::install(scroll_);
    stack_->addWidget(empty_);
    stack_->addWidget(scroll_);
    // Each change repaints every row, since any row may gain or lose the highlight.
    auto repaint = [this] {
        for (RenderedOutputRow* row : rows_) row->update();
    };
    connect(link_, &RegionLink::hoveredChanged, this, repaint);
    connect(link_, &RegionLink::selectedChanged, this, [this, repaint] {
        repaint();
        scrollToSelected();
    });
}

// Under CSV only body elements that carry a table are shown; every other format shows all body
// elements in page order. A page with a paragraph, a table and a caption gives one row for CSV and
// three otherwise.
std::vector<const ce::DocElement*> RenderedOutputView::shownElements(const ce::ConvertedPage& page,
                                                                     ce::OutputFormat format) {
    std::vector<const ce::DocElement*> shown;
    for (const ce::DocElement& e : page.content.body)
        if (format != ce::OutputFormat::csv || e.table) shown.push_back(&e);
    return shown;
}

void RenderedOutputView::setPage(const ce::ConvertedPage* page, ce::OutputFormat format) {
    // The old pointers refer to widgets inside the old backdrop, which is deleted below by
    // takeWidget or replaced by setWidget; clearing first keeps the link's repaint from reaching
    // them.
    rows_.clear();
    const std::vector<const ce::DocElement*> shown = page ? shownElements(*page, format) : std::vector<const ce::DocElement*>{};
    // A null page and a page with nothing shown both get the message, worded for tables under CSV.
    if (shown.empty()) {
        const bool csv = format == ce::OutputFormat::csv;
        empty_->showMessage(ViewStyle::standardIcon(csv ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileIcon),
                            csv ? tr("No tables on this page") : tr("No content on this page"));
        // takeWidget hands back the old backdrop, or null, and deleting it removes its rows.
        delete scroll_->takeWidget();
        stack_->setCurrentWidget(empty_);
        return;
    }
    // listLabels is keyed by position in the list it is given, so it gets only the shown elements,
    // and the loop below looks each row up by its index in `shown`.
    std::vector<ce::DocElement> copies;
    for (const ce::DocElement* e : shown) copies.push_back(*e);
    const std::map<int, std::string> labels = ce::MarkdownExporter::listLabels(copies);

    // DOCX draws a white sheet with a shadow on a grey backdrop, with a 16 margin and 36 padding;
    // other formats fill the view in white with 20 padding.
    const bool docx = format == ce::OutputFormat::docx;
    auto* backdrop = new QWidget;
    backdrop->setAutoFillBackground(true);
    QPalette bp = backdrop->palette();
    bp.setColor(QPalette::Window, docx ? ViewStyle::underPageBackground() : ViewStyle::textBackground());
    backdrop->setPalette(bp);
    auto* outer = new QVBoxLayout(backdrop);
    const int margin = docx ? 16 : 0;
    outer->setContentsMargins(margin, margin, margin, margin);

    auto* sheet = new QWidget(backdrop);
    sheet->setAutoFillBackground(true);
    QPalette sp = sheet->palette();
    sp.setColor(QPalette::Window, ViewStyle::textBackground());
    sheet->setPalette(sp);
    if (docx) {
        auto* shadow = new QGraphicsDropShadowEffect(sheet);
        shadow->setColor(QColor(0, 0, 0, 38));
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 1);
        sheet->setGraphicsEffect(shadow);
    }
    auto* list = new QVBoxLayout(sheet);
    const int padding = docx ? 36 : 20;
    list->setContentsMargins(padding, padding, padding, padding);
    list->setSpacing(12);
    // rows_ keeps the order of `shown`, which highlightOf's index and scrollToSelected's first
    // match rely on.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto label = labels.find(static_cast<int>(i));
        auto* row = new RenderedOutputRow(*shown[i], *page,
                                          label == labels.end() ? std::nullopt : std::optional(label->second), link_, sheet);
        rows_.push_back(row);
        list->addWidget(row);
    }
    // The stretch keeps the rows at the top when they are shorter than the view.
    list->addStretch(1);
    outer->addWidget(sheet);
    scroll_->setWidget(backdrop);
    stack_->setCurrentWidget(scroll_);
}

std::vector<QWidget*> RenderedOutputView::rows() const { return {rows_.begin(), rows_.end()}; }

// at() throws std::out_of_range for an index outside the rows.
QColor RenderedOutputView::highlightOf(int index) const { return rows_.at(static_cast<std::size_t>(index))->highlight(); }

void RenderedOutputView::scrollToSelected() {
    const std::optional<int> selected = link_->selected();
    if (!selected) return;
    // The first row that holds the region, even where several rows share a cluster id.
    for (RenderedOutputRow* row : rows_) {
        if (!row->regionIDs().count(*selected)) continue;
        // The row's top in backdrop coordinates is its offset in the scrolled content, so it is
        // used directly as the scroll-bar value.
        const QPoint top = row->mapTo(scroll_->widget(), QPoint(0, 0));
        scroll_->verticalScrollBar()->setValue(top.y());
        return;
    }
}
