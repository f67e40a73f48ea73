/*
 * Exercises the session's export with made-up results and no engine. The SessionExport fixture
 * creates input files under a temporary folder, adds them and hands each a one-page result through
 * giveResult. It then calls exportDocuments and drives the fixture's executor until the writing
 * and its completion have both run. Tests check the returned notice (kind, title, message, reveal
 * list), each item's exported flag, existingExportFiles, exportBaseName and the files on disk. The
 * cases cover pictures beside Markdown, stale files when replacing, CSV without tables, clashes
 * and sub-folders, names that are not UTF-8, write failures, and changes made while an export
 * runs.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <fstream>

#include "SessionTestSupport.h"
#include "session/Paths.h"

using namespace sessiontest;
using Notice = ConversionSession::Notice;
using session::CSVSeparator;
using session::Work;

namespace {

// A one-page result; with `table` its page holds a 2 x 2 table, with `picture` a picture
// whose crop is stored.
ce::ConversionResult documentResult(const std::filesystem::path& source, bool table, bool picture) {
    ce::ConversionResult result = makeResult(source, 1);
    auto& body = result.pages[0].content.body;
    body.emplace_back(ce::DocElementKind::text, "Hello", 0, ce::BBox{10, 10, 100, 20}, std::nullopt, 1, ce::DocLabel::text);
    if (table) {
        ce::TableStructure structure;
        structure.numRows = 2;
        structure.numCols = 2;
        // Each cell spans one row and one column, its end index one past its start, and its text
        // names its place, r0c0 to r1c1, which the CSV test reads back.
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                ce::TableCellItem cell;
                cell.text = "r" + std::to_string(r) + "c" + std::to_string(c);
                cell.startRow = r;
                cell.endRow = r + 1;
                cell.startCol = c;
                cell.endCol = c + 1;
                structure.cells.push_back(cell);
            }
        }
        body.emplace_back(ce::DocElementKind::table, "", 0, ce::BBox{10, 30, 200, 90}, structure, 2, ce::DocLabel::table);
    }
    if (picture) {
        body.emplace_back(ce::DocElementKind::picture, "", 0, ce::BBox{10, 100, 200, 200}, std::nullopt, 3,
                          ce::DocLabel::picture);
        // The image is keyed by 3, the number given to the picture element above. The Markdown
        // export stores it as p1-3.png, from page 1 and that number.
        result.pages[0].images[3] = ce::Data{0x89, 'P', 'N', 'G'};
    }
    return result;
}

class SessionExport : public SessionTest {
protected:
    // Lists the files (relative paths; a folder added as a whole gives its label) and
    // gives each a converted result.
    void listConverted(const QStringList& names, bool table = true, bool picture = false) {
        QStringList paths;
        for (const QString& name : names) paths.append(makeFile(QStringLiteral("in/") + name));
        add(paths);
        // Items that already hold a result keep it. Every other item gets a fresh one built from
        // its own path, including any added earlier through a folder.
        for (const auto& item : session_->items()) {
            if (!item->result()) giveResult(*item, documentResult(Paths(item->url()), table, picture));
        }
    }
    // Inside the tests this member hides the session::Paths type, so an unqualified Paths(...)
    // turns a URL into a path; the session's helper must be written session::Paths.
    static std::filesystem::path Paths(const QUrl& url) { return std::filesystem::path(url.toLocalFile().toStdString()); }
    QUrl out() const { return QUrl::fromLocalFile(path(QStringLiteral("out"))); }
    QString outFile(const QString& name) const { return path(QStringLiteral("out/") + name); }

    // Exports into out() and runs the writer; returns the notice handed to the caller.
    Notice exportAll(ce::OutputFormat format, CSVSeparator separator = CSVSeparator::comma) {
        return exportInto(out(), format, separator);
    }
    Notice exportInto(const QUrl& folder, ce::OutputFormat format, CSVSeparator separator = CSVSeparator::comma) {
        std::optional<Notice> outcome;
        // The callback stores the notice. runAll then runs the queued work, so the callback has
        // fired before the checks below.
        EXPECT_TRUE(session_->exportDocuments(format, folder, separator, [&](const Notice& n) { outcome = n; }));
        executor_->runAll();
        EXPECT_TRUE(outcome);
        EXPECT_FALSE(session_->isExporting());
        // A default notice comes back when the callback never ran, so the failed expectation above
        // is reported and the caller's own checks still run.
        return outcome.value_or(Notice{});
    }
    DocumentItem& item(std::size_t k) { return *session_->items()[k]; }
};

TEST_F(SessionExport, NothingToExportGivesAnEmptyInfoNotice) {
    const Notice notice = exportAll(ce::OutputFormat::markdown);
    EXPECT_EQ(notice.kind, Notice::Kind::info);
    EXPECT_EQ(notice.title, QStringLiteral("Exported 0 files"));
    EXPECT_EQ(notice.message, QString());
    EXPECT_TRUE(notice.reveal.isEmpty());
    // The notice handed to the caller is also the session's current notice, matched by id.
    EXPECT_EQ(session_->notice()->id, notice.id);
}

TEST_F(SessionExport, MarkdownPicturesAreWrittenButNeitherCountedNorRevealed) {
    listConverted({"scan.pdf"}, false, true);
    const Notice notice = exportAll(ce::OutputFormat::markdown);
    EXPECT_EQ(notice.title, QStringLiteral("Exported 1 files"));
    ASSERT_EQ(notice.reveal, QList<QUrl>{QUrl::fromLocalFile(outFile("scan.md"))});
    EXPECT_TRUE(QFileInfo::exists(outFile("scan-images/p1-3.png")));
    EXPECT_TRUE(item(0).exported());

    // Unlike the reveal list, existingExportFiles includes the picture, listed after the Markdown
    // file, and finds nothing for docx.
    const auto existing = session_->existingExportFiles(ce::OutputFormat::markdown, out());
    EXPECT_EQ(existing, (QList<QUrl>{QUrl::fromLocalFile(outFile("scan.md")), QUrl::fromLocalFile(outFile("scan-images/p1-3.png"))}));
    EXPECT_TRUE(session_->existingExportFiles(ce::OutputFormat::docx, out()).isEmpty());
}

// Replacing an earlier Markdown export: pictures it wrote that the new Markdown does not link
// are cleared (and counted in the question), files the user put beside them stay; a picture
// folder left with nothing goes.
TEST_F(SessionExport, ReplacingClearsStalePicturesAndKeepsTheUsersFiles) {
    // Both items get a picture, so the first export writes p1-3.png into each images folder.
    listConverted({"scan.pdf", "plain.pdf"}, false, true);
    exportAll(ce::OutputFormat::markdown);
    for (const char* earlier : {"scan-images/p4-12.png", "plain-images/p2-7.png"}) {
        // A temporary QFile opened for writing creates an empty file and closes at the end of the
        // statement. These play the part of pictures from an earlier export that the new Markdown
        // will not link.
        QFile(outFile(QString::fromLatin1(earlier))).open(QIODevice::WriteOnly);
    }
    QFile(outFile("scan-images/notes.txt")).open(QIODevice::WriteOnly);
    for (const auto& each : session_->items()) {
        // plain.pdf now has a result without a picture, so its next Markdown links nothing and its
        // whole images folder is stale.
        if (each->url().fileName() == "plain.pdf") giveResult(*each, documentResult(Paths(each->url()), false, false));
    }

    QStringList existing;
    for (const QUrl& file : session_->existingExportFiles(ce::OutputFormat::markdown, out())) {
        existing.append(QDir(path("out")).relativeFilePath(file.toLocalFile()));
    }
    existing.sort();
    // The user's notes.txt is not listed: only the Markdown files and the pictures, current and
    // stale, count as existing export files.
    EXPECT_EQ(existing, (QStringList{"plain-images/p1-3.png", "plain-images/p2-7.png", "plain.md", "scan-images/p1-3.png",
                                     "scan-images/p4-12.png", "scan.md"}));
    exportAll(ce::OutputFormat::markdown);
    // After replacing, scan-images keeps only the current picture and the user's file, and
    // plain-images, left empty, is removed.
    EXPECT_EQ(QDir(outFile("scan-images")).entryList(QDir::Files, QDir::Name), (QStringList{"notes.txt", "p1-3.png"}));
    EXPECT_FALSE(QFileInfo::exists(outFile("plain-images")));
}

TEST_F(SessionExport, ACSVDocumentWithoutTablesIsNamedAndNotMarked) {
    listConverted({"tables.pdf"});
    // plain.pdf is added after listConverted, so it got no result there; the next line gives it
    // one without a table.
    add({makeFile("in/plain.pdf")});
    giveResult(item(1), documentResult(Paths(item(1).url()), false, false));
    const Notice notice = exportAll(ce::OutputFormat::csv, CSVSeparator::semicolon);
    EXPECT_EQ(notice.kind, Notice::Kind::info);
    EXPECT_EQ(notice.title, QStringLiteral("Exported 1 files"));
    EXPECT_EQ(notice.message, QStringLiteral("No tables found in: plain.pdf"));
    EXPECT_TRUE(item(0).exported());
    EXPECT_FALSE(item(1).exported());
    QFile csv(outFile("tables-table-1.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Cells are joined by the chosen semicolon and each row ends in CR LF.
    EXPECT_EQ(csv.readAll(), QByteArray("\xEF\xBB\xBFr0c0;r0c1\r\nr1c0;r1c1\r\n"));
}

TEST_F(SessionExport, ClashingNamesAndSubFoldersArePlanned) {
    // The two report.pdf files are added through their folder and become items 0 and 1 under Set/a
    // and Set/b. listConverted then adds report.pdf and report.png as items 2 and 3 and gives all
    // four results.
    makeFile("in/Set/a/report.pdf");
    makeFile("in/Set/b/report.pdf");
    add({path("in/Set")});
    listConverted({"report.pdf", "report.png"});
    exportAll(ce::OutputFormat::docx);
    for (const char* file : {"Set/a/report.docx", "Set/b/report.docx", "report.docx", "report (png).docx"}) {
        EXPECT_TRUE(QFileInfo::exists(outFile(QString::fromUtf8(file)))) << file;
    }
    // An item added after the export has no base name.
    EXPECT_EQ(session_->exportBaseName(item(3)), "report (png)");
    add({makeFile("in/new.pdf")});
    EXPECT_EQ(session_->exportBaseName(item(4)), std::nullopt);
}

// A folder named in Latin-1, as the open panel gives it once found again on disk (its
// bytes percent-encoded in the URL): the files go into that folder, not into one whose
// name has replacement characters, and the notice and the replace question name them.
TEST_F(SessionExport, AFolderWhoseNameIsNotUTF8GetsTheFiles) {
    makeFile("in/Set/b.pdf");
    add({path("in/Set")});
    listConverted({"a.pdf"});
    // This folder's name holds bytes that are not valid UTF-8, so it is created through
    // std::filesystem rather than QDir.
    const std::filesystem::path folder = std::filesystem::path(path("out").toStdString()) / "d\xe9p\xf4t";
    std::filesystem::create_directories(folder);
    const struct Removal {
        std::filesystem::path folder;
        ~Removal() {  // QTemporaryDir cannot name this folder to remove it
            // The error_code overload keeps a failed removal from throwing inside a destructor.
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    } removal{folder};

    const QUrl chosen = session::Paths::toUrl(folder);
    const Notice notice = exportInto(chosen, ce::OutputFormat::markdown);
    EXPECT_EQ(notice.kind, Notice::Kind::info) << notice.message.toStdString();
    // Set/b.md comes first because the folder's item was added before a.pdf. existingExportFiles
    // must return the same list in the same order.
    const QList<QUrl> written{session::Paths::toUrl(folder / "Set" / "b.md"), session::Paths::toUrl(folder / "a.md")};
    EXPECT_EQ(notice.reveal, written);
    for (const QUrl& file : written) {
        EXPECT_TRUE(std::filesystem::exists(session::Paths::toPath(file))) << file.toString().toStdString();
    }
    EXPECT_EQ(session_->existingExportFiles(ce::OutputFormat::markdown, chosen), written);
}

// A document whose name is not valid UTF-8 ("caf\xe9.pdf" in Latin-1) is exported under its
// name's bytes, not under replacement characters.
TEST_F(SessionExport, ADocumentWhoseNameIsNotUTF8KeepsItsBytes) {
    const std::filesystem::path in = std::filesystem::path(path("in").toStdString());
    std::filesystem::create_directories(in);
    std::ofstream(in / "caf\xe9.pdf") << "%PDF";
    session_->addFiles({session::Paths::toUrl(in / "caf\xe9.pdf")}, false);
    executor_->runAll();
    giveResult(item(0), documentResult(in / "caf\xe9.pdf", false, true));
    const std::filesystem::path folder = std::filesystem::path(path("out").toStdString());
    const struct Removal {
        std::vector<std::filesystem::path> entries;
        ~Removal() {  // QTemporaryDir cannot name these to remove them
            std::error_code error;
            for (const auto& entry : entries) std::filesystem::remove_all(entry, error);
        }
    } removal{{in / "caf\xe9.pdf", folder / "caf\xe9.md", folder / "caf\xe9-images"}};

    const Notice notice = exportAll(ce::OutputFormat::markdown);
    EXPECT_EQ(notice.reveal, QList<QUrl>{session::Paths::toUrl(folder / "caf\xe9.md")}) << notice.message.toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "caf\xe9.md"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "caf\xe9-images" / "p1-3.png"));
    // The planned base name is the raw bytes of the source name without its extension.
    EXPECT_EQ(session_->exportBaseName(item(0)), "caf\xe9");
}

TEST_F(SessionExport, TenFailuresShowEightLinesAndTheRestCounted) {
    QStringList names;
    for (int k = 0; k < 10; ++k) names.append(QStringLiteral("d%1.pdf").arg(k));
    listConverted(names);
    makeFile("out");  // a file where the folder should be: nothing can be written
    const Notice notice = exportAll(ce::OutputFormat::markdown);
    EXPECT_EQ(notice.kind, Notice::Kind::error);
    EXPECT_EQ(notice.title, QStringLiteral("Couldn’t export"));
    const QStringList lines = notice.message.split('\n');
    // Ten failures give nine lines: the first eight sources by name, d0 to d7, then a line
    // counting the remaining two.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("d0.pdf: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("d7.pdf: ")));
    EXPECT_EQ(lines[8], QStringLiteral("and 2 more"));
    EXPECT_TRUE(notice.reveal.isEmpty());
    EXPECT_FALSE(item(0).exported());
}

TEST_F(SessionExport, SomeWrittenAndSomeFailedIsAnErrorCountingTheFiles) {
    makeFile("in/Blocked/x.pdf");
    add({path("in/Blocked")});
    listConverted({"fine.pdf"});
    QDir().mkpath(path("out"));
    makeFile("out/Blocked");  // the sub-folder of the first document is taken by a file
    const Notice notice = exportAll(ce::OutputFormat::docx);
    EXPECT_EQ(notice.kind, Notice::Kind::error);
    // With one file written and one failed, the kind is still error. The title counts only the
    // written file, and the message names the failed source.
    EXPECT_EQ(notice.title, QStringLiteral("Exported 1 files"));
    EXPECT_TRUE(notice.message.startsWith(QStringLiteral("x.pdf: "))) << notice.message.toStdString();
    EXPECT_FALSE(item(0).exported());
    EXPECT_TRUE(item(1).exported());
}

TEST_F(SessionExport, AResultReplacedDuringTheExportIsNotMarkedExported) {
    listConverted({"a.pdf", "b.pdf"});
    ASSERT_TRUE(session_->canExport());
    // No executor call follows, so the export stays in progress while the checks below run.
    ASSERT_TRUE(session_->exportDocuments(ce::OutputFormat::docx, out(), CSVSeparator::comma));
    EXPECT_TRUE(session_->isExporting());
    EXPECT_FALSE(session_->canExport()) << "no second export into the same folder meanwhile";
    EXPECT_FALSE(session_->exportDocuments(ce::OutputFormat::docx, out(), CSVSeparator::comma));

    giveResult(item(0), documentResult(Paths(item(0).url()), true, false));  // a re-conversion ended
    // The finished export marks only items whose result is still the one it wrote: item 0's was
    // replaced meanwhile, item 1's was not.
    executor_->runAll();
    EXPECT_FALSE(item(0).exported());
    EXPECT_TRUE(item(1).exported());
    EXPECT_TRUE(session_->canExport());
}

TEST_F(SessionExport, TheCallerGetsItsOwnOutcomeWhateverReplacedTheNotice) {
    listConverted({"a.pdf"});
    std::optional<Notice> outcome;
    ASSERT_TRUE(session_->exportDocuments(ce::OutputFormat::docx, out(), CSVSeparator::comma,
                                          [&](const Notice& n) { outcome = n; }));
    // Only the background writing runs here, so the completion stays queued while a new notice
    // replaces the session's.
    ASSERT_TRUE(executor_->runBackground(Work::writing));
    session_->raiseNotice(Notice::Kind::info, QStringLiteral("Some files were skipped"), {});
    // Running the queued main jobs delivers the completion, and the callback receives the export's
    // own notice, not the one raised in between.
    executor_->runMainJobs();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->title, QStringLiteral("Exported 1 files"));
    EXPECT_EQ(outcome->reveal, QList<QUrl>{QUrl::fromLocalFile(outFile("a.docx"))});
}

}  // namespace
