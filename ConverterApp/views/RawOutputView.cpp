/*
 * A read-only, unwrapped, monospaced text view that shows the text RawOutputText builds for one
 * converted page, selectable by mouse and keyboard, on the text background with a focus frame.
 */
#include "RawOutputView.h"

#include "FocusFrame.h"
#include "RawOutputText.h"
#include "ViewStyle.h"

RawOutputView::RawOutputView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Without wrapping each exported row stays on one line, and wide rows scroll sideways.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(ViewStyle::monospaced(ViewStyle::TextStyle::callout));
    setFrameShape(QFrame::NoFrame);
    FocusFrame::install(this);
    document()->setDocumentMargin(16);
    QPalette p = palette();
    p.setColor(QPalette::Base, ViewStyle::textBackground());
    setPalette(p);
}

void RawOutputView::showPage(const ce::ConversionResult& result, const std::string& baseName,
                         const ce::ConvertedPage& page, ce::OutputFormat format, char delimiter) {
    // CR LF row ends stay in the text; the view shows each as one line break.
    setPlainText(RawOutputText::text(result, baseName, page, format, delimiter));
}
