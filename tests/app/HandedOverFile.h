// A PDF handed to the application from outside (an empty file that the session suite's scripted
// converter reports as one page), and the application's options over the shipped resources with
// that converter, for tests that start the application with a file to open.
#pragma once

#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "SessionTestSupport.h"
#include "app/ApplicationRoot.h"

namespace app::test {

struct HandedOverFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("handed over.pdf"));
    std::shared_ptr<sessiontest::FakeConverter> converter = std::make_shared<sessiontest::FakeConverter>();

    HandedOverFile() {
        QFile(path).open(QIODevice::WriteOnly);
        converter->setPageCount("handed over.pdf", 1);
    }

    ApplicationRoot::Options rootOptions() const {
        return {shell::ResourceBundle::load(QStringLiteral(CE_SOURCE_DIR "/Resources"), {}), converter, std::nullopt,
                nullptr};
    }
};

}  // namespace app::test
