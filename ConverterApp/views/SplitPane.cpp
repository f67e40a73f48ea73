/*
 * Lays out a leading and a trailing widget with a one-pixel divider between them, placed at a
 * share of the width that SplitLayout clamps on every layout, so the stored fraction_ may differ
 * from what is shown. A handle widget over the divider turns drags into dragMoved and dragEnded
 * calls and arrow keys into adjust calls. Each of these goes through write, which stores, lays out
 * again and emits fractionChanged; setFraction from outside emits nothing.
 */
#include "SplitPane.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ViewStyle.h"

// The transparent grab area over the divider: 9 points wide, resize cursor, drags
// measured from where they began in global coordinates.
class SplitPaneHandle : public QWidget {
public:
    explicit SplitPaneHandle(SplitPane* pane) : QWidget(pane), pane_(pane) {
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(tr("Divider between page and output"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Global coordinates, because the handle itself moves under the pointer during a drag and
        // local positions would shift with it.
        if (e->button() == Qt::LeftButton) pressX_ = e->globalPosition().x();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!pressX_) return;
        const double translation = e->globalPosition().x() - *pressX_;
        // A click that moves less than a point leaves the divider alone; once moving, the drag
        // continues even back within that point.
        if (!moved_ && std::abs(translation) < 1) return;  // a drag starts after 1 point
        moved_ = true;
        pane_->dragMoved(translation);
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        pressX_.reset();
        moved_ = false;
        // Called on every release, even without a drag, where it only resets the start.
        pane_->dragEnded();
    }
    // While the handle has the focus the arrow keys move the divider the way they point
    // (Right and Up widen the page, Left and Down narrow it), one accessibility step at a
    // time; elsewhere Left and Right turn pages.
    static std::optional<bool> stepOf(int key) {
        if (key == Qt::Key_Right || key == Qt::Key_Up) return true;
        if (key == Qt::Key_Left || key == Qt::Key_Down) return false;
        return std::nullopt;
    }
    bool event(QEvent* e) override {
        // Accepting the override makes the four arrow keys arrive here as key presses instead of
        // firing a window shortcut bound to them.
        if (e->type() == QEvent::ShortcutOverride && stepOf(static_cast<QKeyEvent*>(e)->key())) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (const std::optional<bool> increment = stepOf(e->key())) return pane_->adjust(*increment);
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    // A focused handle shows an accent bar over the divider.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.fillRect(QRect(width() / 2 - 1, 0, 3, height()), palette().color(QPalette::Highlight));
    }

private:
    SplitPane* pane_;
    std::optional<double> pressX_;
    bool moved_ = false;
};

SplitPane::SplitPane(QWidget* leading, QWidget* trailing, double minWidth, QWidget* parent)
    : QWidget(parent), leading_(leading), trailing_(trailing), handle_(new SplitPaneHandle(this)), minWidth_(minWidth) {
    leading_->setParent(this);
    trailing_->setParent(this);
    // The handle is created before the two children are reparented, so raising it keeps them from
    // covering it and taking its clicks.
    handle_->raise();
    setMinimumSize(1, 1);
}

void SplitPane::setFraction(double stored) {
    // Unlike write, this normalises the stored value and emits no fractionChanged.
    fraction_ = SplitLayout::storedShare(stored);
    relayout();
}

SplitLayout::Bounds SplitPane::bounds() const { return SplitLayout::bounds(width(), minWidth_); }

double SplitPane::shownFraction() const { return SplitLayout::clamped(bounds(), fraction_); }

QWidget* SplitPane::handle() const { return handle_; }

// Steps from the shown share, so a stored value outside the bounds moves from where the divider is
// seen.
void SplitPane::adjust(bool increment) { write(SplitLayout::adjusted(bounds(), shownFraction(), increment)); }

void SplitPane::dragMoved(double translation) {
    // The start is taken on the first move and kept until dragEnded, so each translation counts
    // from the press, not from the last move.
    if (!dragStart_) dragStart_ = shownFraction();
    write(SplitLayout::dragged(bounds(), *dragStart_, translation));
}

void SplitPane::dragEnded() { dragStart_.reset(); }

void SplitPane::write(double fraction) {
    fraction_ = fraction;
    relayout();
    emit fractionChanged(fraction);
}

void SplitPane::resizeEvent(QResizeEvent*) { relayout(); }

// With width 800 and a leading width rounding to 400, the leading side spans x 0–399, the divider
// line is x 400, the trailing side starts at 401 with width 399, and the handle is centred on x
// 400.
void SplitPane::relayout() {
    const SplitLayout::Bounds b = bounds();
    const double shown = SplitLayout::clamped(b, fraction_);
    const SplitLayout::Widths w = SplitLayout::widths(b, shown);
    const int leadingWidth = static_cast<int>(std::lround(w.leading));
    const int dividerX = leadingWidth;
    leading_->setGeometry(0, 0, leadingWidth, height());
    trailing_->setGeometry(dividerX + 1, 0, std::max(0, width() - dividerX - 1), height());
    const int half = static_cast<int>(SplitLayout::handleWidth) / 2;
    handle_->setGeometry(dividerX - half, 0, static_cast<int>(SplitLayout::handleWidth), height());
    // A shown share of 0.4 reads as 40 with the locale's percent sign.
    handle_->setAccessibleDescription(QLocale().toString(shown * 100, 'f', 0) + QLocale().percent());
    update();
}

void SplitPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // right() + 1 is the column left free between the two children.
    const int x = leading_->geometry().right() + 1;
    p.fillRect(QRect(x, 0, 1, height()), ViewStyle::separator());
}
