// Collects the warnings Qt prints while it is alive, so a test can say that making a window
// warned about nothing. One at a time.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace app::test {

class QtWarnings {
public:
    QtWarnings() {
        current() = &messages_;
        previous_ = qInstallMessageHandler(&QtWarnings::collect);
    }
    ~QtWarnings() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    const QStringList& messages() const { return messages_; }

private:
    static QStringList*& current() {
        static QStringList* list = nullptr;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg && current()) current()->append(message);
    }
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace app::test
