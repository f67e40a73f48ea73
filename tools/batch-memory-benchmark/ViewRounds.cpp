/*
 * Drives the application's real window through repeated rounds of a batch and prints resident
 * memory at each stage. run starts an offscreen QApplication with a throwaway settings folder,
 * builds the application root around an engine converter and shows its window. Each round adds the
 * files, waits until they are listed, converts them, pages the preview through every document and
 * then removes every item. A wait that runs out ends the program with exit code 1.
 */
#include "ViewRounds.h"

#include "Resident.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "PreviewView.h"
#include "SourcePageView.h"
#include "ViewStyle.h"
#include "app/ApplicationRoot.h"
#include "session/EngineConverter.h"
#include "session/Paths.h"

namespace ViewRounds {

namespace {


// Lets the event loop run until `done` holds; false when it never does within `seconds`.
template <class Done>
bool waitFor(Done done, int seconds) {
    return QTest::qWaitFor(done, seconds * 1000);
}

}  // namespace

int run(int argc, char** argv, const std::vector<std::filesystem::path>& files, const Options& options) {
    // Both environment variables must be set before QApplication is constructed, since it reads
    // them when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's stored settings go to a folder of their own, not the user's.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ConverterBenchmarks"));
    QApplication::setApplicationName(QStringLiteral("batch-memory-benchmark"));
    ViewStyle::applyTo(application);

    // With a models folder the converter loads from it; otherwise the converter's default
    // constructor is used.
    auto converter = options.models ? std::make_shared<session::EngineConverter>(*options.models)
                                    : std::make_shared<session::EngineConverter>();
    app::ApplicationRoot root({shell::ResourceBundle{}, converter, std::nullopt, nullptr});
    session::ConversionSession& session = root.session();
    windows::MainView& window = root.window();
    window.show();
    QList<QUrl> urls;
    for (const auto& file : files) urls.append(session::Paths::toUrl(std::filesystem::absolute(file)));
    std::printf("%zu files, the window viewing every page of each before Clear\n", files.size());

    for (int round = 1; round <= options.rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        session.addFiles(urls);
        // Listing and page counting happen asynchronously, so the event loop runs until every URL
        // has an item and each item has pages or has failed, for up to 120 s.
        if (!waitFor([&] {
                if (session.items().size() != static_cast<std::size_t>(urls.size())) return false;
                for (const auto& item : session.items()) {
                    // A file that cannot be read (a locked PDF, say) fails instead of being counted.
                    if (!item->pageCount() && !item->state().is(session::DocumentItem::State::Kind::failed)) return false;
                }
                return true;
            }, 120)) {
            std::fprintf(stderr, "round %d: the files were not all listed and counted\n", round);
            return 1;
        }
        session.startConversion(ce::ConversionOptions::Language::automatic);
        // A conversion of a large batch may take long, so the limit here is an hour.
        if (!waitFor([&] { return !session.isConverting(); }, 3600)) {
            std::fprintf(stderr, "round %d: the conversion did not end\n", round);
            return 1;
        }
        const Resident converted = Resident::now();

        int pages = 0;
        for (const auto& item : session.items()) {
            // Selecting a single item is what makes the window's preview show that document; a
            // preview of another type is skipped.
            session.setSelection({item->id()});
            auto* preview = qobject_cast<PreviewView*>(window.preview());
            if (!preview) continue;
            // count is read again on each pass, from the preview of the document just selected.
            for (int page = 0; page < preview->navigation().count; ++page) {
                preview->setPageIndex(page);
                // The wait's result is ignored, so a page still loading after 60 s is counted
                // anyway.
                waitFor([&] { return !preview->sourcePage()->isLoading(); }, 60);
                ++pages;
            }
        }
        const Resident viewed = Resident::now();

        QSet<QUuid> all;
        for (const auto& item : session.items()) all.insert(item->id());
        session.removeItems(all);
        // Memory is sampled 100 ms after removal and again a second later, to show how much is
        // given back with a delay.
        QTest::qWait(100);
        const Resident cleared = Resident::now();
        QTest::qWait(1000);
        const Resident later = Resident::now();
        // The elapsed time covers the whole round, from adding the files until Clear, including
        // both waits after it.
        std::printf("round %2d: %6.1f s, %d pages viewed; converted %7.1f MB; viewed %7.1f MB (anonymous %7.1f); after "
                    "Clear %7.1f MB (anonymous %7.1f), a second later %7.1f MB\n",
                    round, clock.elapsed() / 1000.0, pages, converted.total, viewed.total, viewed.anonymous,
                    cleared.total, cleared.anonymous, later.total);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace ViewRounds
