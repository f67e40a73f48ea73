/*
 * Draws a rounded blue frame over a pane while the pane has keyboard focus. It is a child widget
 * that lets mouse events pass through and never takes focus. It filters the events of the pane and
 * of the pane's widget children. The pane's resizes, focus changes and added children make the
 * frame match the pane's rect and focus again. A child's z-order change raises the frame back
 * above scroll bars.
 */
#include "FocusFrame.h"

#include <QEvent>
#include <QPainter>

#include "ViewStyle.h"

FocusFrame* FocusFrame::install(QWidget* pane) { return new FocusFrame(pane); }

FocusFrame::FocusFrame(QWidget* pane) : QWidget(pane) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    pane->installEventFilter(this);
    for (QObject* child : pane->children()) {
        if (child != this && child->isWidgetType()) child->installEventFilter(this);
    }
    follow();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != this && child->isWidgetType()) {
                child->installEventFilter(this);
            }
            follow();
            break;
        case QEvent::Resize:
        case QEvent::FocusIn:
        case QEvent::FocusOut: follow(); break;
        default: break;
        }
    } else if (event->type() == QEvent::ZOrderChange && isVisible()) {
        // A scroll area raises its scroll bars whenever it lays them out.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::follow() {
    QWidget* pane = parentWidget();
    setGeometry(pane->rect());
    setVisible(pane->hasFocus());
    // Above the pane's viewport and anything added to it later.
    if (isVisible()) raise();
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by 1 plus half the line width keeps the whole stroke inside the frame's rect.
    const double inset = 1 + lineWidth / 2;
    p.setPen(QPen(ViewStyle::withOpacity(ViewStyle::color(ViewStyle::SystemColor::blue), 0.8), lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}
