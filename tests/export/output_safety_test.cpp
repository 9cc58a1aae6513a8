// The CSV file a run leaves behind: the old file is replaced only by a finished run.
#include "export/csv_writing.h"
#include "export/output_file.h"
#include "export/prompted_quote_question.h"

#include "common/error_catalog.h"

#include "export_fakes.h"
#include "support/open_files.h"
#include "support/qt_printers.h"
#include "support/scripted_prompter.h"
#include "support/within_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::exporting {
namespace {

using test::FileSizeLimit;
using test::RecordingCheckFailure;
using test::RecordingProgress;
using test::RecordingScreenSaver;
using test::ScriptedPreview;
using test::TableRows;
using tolvik::test::ScriptedPrompter;

// The messages a case may expect. The loop checks only that the shown text starts with the
// expected message, so each of these is matched as a prefix.
const QString kCannotOpen = QStringLiteral("出力（ＣＳＶ）ファイルが開けませんでした");
const QString kWriteFailed = QStringLiteral("出力（ＣＳＶ）ファイルへの書き込みに失敗しました。\n");
const QString kOldFileKept = kWriteFailed + QStringLiteral("元のファイルはそのまま残っています。");
const QString kNoFileMade = kWriteFailed + QStringLiteral("ファイルは作成していません。");
// The old file's content that every run starts from. A case expecting it back afterwards shows
// that the old file survived untouched.
const QByteArray kOld = "old\r\n";

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open is recorded while
// the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives records 1..count, each with one Int32 field. With the header n, 3 of them are written as
// n, 1, 2, 3, each line ended by CRLF.
std::vector<std::vector<mdb::Value>> numbered(int count) {
    std::vector<std::vector<mdb::Value>> records;
    for (int i = 1; i <= count; ++i) records.push_back({int32_t{i}});
    return records;
}

// Rows whose counting is interrupted, as Ctrl+C does while the engine reads the statement.
class CancelledWhileCounting final : public ExportRows {
public:
    CancelledWhileCounting(TableRows& rows, app::AppState& state) : rows_(rows), state_(state) {}
    // Sets the cancel flag before returning the cancelled result, so the run sees both the request
    // and the error, as when Ctrl+C lands during the count. Every other call goes to the wrapped
    // rows, whose closed flag the loop checks.
    Result<void> moveLast() override {
        state_.CancelReq = 1;
        return cancelled();
    }
    int64_t recordCount() const override { return rows_.recordCount(); }
    Result<void> moveFirst() override { return rows_.moveFirst(); }
    bool eof() const override { return rows_.eof(); }
    Result<void> moveNext() override { return rows_.moveNext(); }
    int fieldCount() const override { return rows_.fieldCount(); }
    QString fieldName(int position) const override { return rows_.fieldName(position); }
    const mdb::Value& value(int position) override { return rows_.value(position); }
    void close() override { rows_.close(); }

private:
    TableRows& rows_;
    app::AppState& state_;
};

// One run of 3 numbered rows with a header into `csv` (the old file holds kOld), in a folder
// of its own; each case changes what it needs before the run.
struct RunInFolder {
    QTemporaryDir dir;
    // Members are built in declaration order: dir must come before csv, state before progress and
    // worker, and every seam before seams, which takes them by reference.
    QString csv = dir.filePath(QStringLiteral("出力.csv"));
    QString target = csv;  // where the file's content is looked for afterwards
    app::AppState state;
    TableRows rows{{QStringLiteral("n")}, numbered(3)};
    ScriptedPrompter prompter;
    ScriptedPreview preview;
    RecordingProgress progress{state};
    PromptedQuoteQuestion question{prompter, progress};
    RecordingScreenSaver screenSaver;
    RecordingCheckFailure checkFailure;
    test::WatchedWorker worker{state, progress};
    ExportSeams seams{prompter, checkFailure, preview, progress, question, screenSaver, worker};
    // The default run. A case replaces it to wrap the rows, hold a size limit or open a rival
    // writer around writeCsv.
    std::function<ExportResult(RunInFolder&)> go = [](RunInFolder& r) {
        return writeCsv(r.rows, test::inputsOf(r.state, {false}, r.csv), r.state.CancelReq, r.seams);
    };

    RunInFolder() {
        state.HeaderOn = 1;
        // Each run starts in a fresh folder, with the header on and an old file holding kOld.
        writeFile(csv, kOld);
    }
    // Hidden and system entries are listed too, so a leftover dot-named temporary or a special
    // file would change the list.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System); }
};

TEST(OutputSafety, TheOldFileIsReplacedOnlyByAFinishedRun) {
    // The header n and the 3 numbered rows, each ended by CRLF.
    const QByteArray allRows = "n\r\n1\r\n2\r\n3\r\n";
    const struct {
        const char* what;
        std::function<void(RunInFolder&)> arrange;
        ExportResult result;
        QByteArray content;
        QString message;
        // Defaults to doing nothing, so a case without an extra check can leave it out.
        std::function<void(const RunInFolder&)> check = [](const RunInFolder&) {};
    } cases[] = {
        {"Ctrl+C while the statement is read", [](RunInFolder& r) {
             r.go = [](RunInFolder& run) {
                 CancelledWhileCounting rows(run.rows, run.state);
                 return writeCsv(rows, test::inputsOf(run.state, {false}, run.csv), run.state.CancelReq, run.seams);
             };
         }, ExportResult::Cancelled, kOld, {}},
        {"a full disk", [](RunInFolder& r) {
             // The 30000 rows come to about 199,000 bytes (138,894 digits plus 60,000 line ends),
             // well over the 65,536 that the limit names.
             r.rows = TableRows({QStringLiteral("n")}, numbered(30000));
             r.go = [](RunInFolder& run) {
                 // Declared inside the run, so it exists only while writeCsv runs and not while
                 // the loop reads the folder afterwards.
                 const FileSizeLimit limit(64 * 1024);
                 return writeCsv(run.rows, test::inputsOf(run.state, {false}, run.csv), run.state.CancelReq, run.seams);
             };
         }, ExportResult::NotWritten, kOld, kOldFileKept},
        {"a full disk and no old file", [](RunInFolder& r) {
             QFile::remove(r.csv);
             r.rows = TableRows({QStringLiteral("n")}, numbered(30000));
             r.go = [](RunInFolder& run) {
                 const FileSizeLimit limit(64 * 1024);
                 return writeCsv(run.rows, test::inputsOf(run.state, {false}, run.csv), run.state.CancelReq, run.seams);
             };
         }, ExportResult::NotWritten, {}, kNoFileMade},
        {"a second writer", [](RunInFolder& r) {
             r.go = [](RunInFolder& run) {
                 // The first writer keeps its file open through the whole second run. That run
                 // must fail to open the same path, show kCannotOpen and leave kOld in place.
                 OutputFile first;
                 EXPECT_TRUE(first.open(run.csv).ok());
                 const ExportResult result =
                     writeCsv(run.rows, test::inputsOf(run.state, {false}, run.csv), run.state.CancelReq, run.seams);
                 EXPECT_EQ(readAll(run.csv), kOld) << "the first run is unaffected";
                 return result;
             };
         }, ExportResult::NotWritten, kOld, kCannotOpen},
        {"a NUL in the path", [](RunInFolder& r) { r.csv += QChar(0) + QStringLiteral("x"); },
         ExportResult::NotWritten, kOld, kCannotOpen},
        {"a cancel after two lines", [](RunInFolder& r) { r.progress.cancelAtCount = 2; },
         ExportResult::Cancelled, "n\r\n1\r\n2\r\n", {}},
        {"a symbolic link", [](RunInFolder& r) {
             // The old file moves to 実体.csv and csv becomes a relative link to it. The run must
             // write through the link, so the rows land in the target and the link stays a link.
             r.target = r.dir.filePath(QStringLiteral("実体.csv"));
             QFile::rename(r.csv, r.target);
             ASSERT_TRUE(QFile::link(QStringLiteral("実体.csv"), r.csv));
         }, ExportResult::Written, allRows, {}, [](const RunInFolder& r) {
             EXPECT_EQ(QFileInfo(r.csv).symLinkTarget(), r.target) << "the link itself stays";
         }},
        {"an old file readable by its owner and group only", [](RunInFolder& r) {
             // The replacement must carry over the old file's 0640 mode, which is checked on the
             // target afterwards.
             ASSERT_EQ(::chmod(QFile::encodeName(r.csv).constData(), 0640), 0);
         }, ExportResult::Written, allRows, {}, [](const RunInFolder& r) {
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(r.target).constData(), &st), 0);
             EXPECT_EQ(st.st_mode & 0777, 0640u);
         }},
        {"an old file of another owner, where the system lets the owner be given", [](RunInFolder& r) {
             // Only root may give a file to another owner, so the ids are set only then. Otherwise
             // the check expects the new file to belong to the running user.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(r.csv).constData(), 4242, 4243), 0);
             }
         }, ExportResult::Written, allRows, {}, [](const RunInFolder& r) {
             struct stat st {};
             ASSERT_EQ(::stat(QFile::encodeName(r.target).constData(), &st), 0);
             if (::geteuid() == 0) {
                 EXPECT_EQ(std::pair(st.st_uid, st.st_gid), std::pair(uid_t(4242), gid_t(4243)));
             } else {
                 EXPECT_EQ(st.st_uid, ::geteuid());
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunInFolder r;
        c.arrange(r);
        // Taken after arrange, so a removed old file or a new link is part of the baseline and
        // only what the run leaves behind counts.
        const QStringList before = r.entries();
        EXPECT_EQ(r.go(r), c.result);
        EXPECT_EQ(readAll(r.target), c.content);
        // The file exists exactly when content is expected: an empty expectation means the run
        // must not create the file.
        EXPECT_EQ(QFile::exists(r.target), !c.content.isEmpty());
        EXPECT_EQ(r.entries(), before) << "no temporary file is left, no other file written";
        if (c.message.isEmpty()) {
            // Cancelled and written runs show no message.
            EXPECT_TRUE(r.prompter.shown.isEmpty());
        } else {
            // A failure shows exactly one message.
            ASSERT_EQ(r.prompter.shown.size(), 1);
            EXPECT_TRUE(r.prompter.shown[0].text.startsWith(c.message)) << r.prompter.shown[0].text.toStdString();
        }
        // The rows are closed on every outcome, including cancel and failure.
        EXPECT_TRUE(r.rows.closed);
        EXPECT_TRUE(tolvik::test::letsGoOfEveryFileIn(r.dir.path())) << "the replaced file's space is given back";
        c.check(r);
    }
}

// A signal made to arrive at one moment of the commit, with the handlers' own doing: a
// termination signal withdraws the output and cancels, Ctrl+C only cancels.
CancelFlag* signalledCancel = nullptr;
// A handler receives only the signal number, so the cancel flag, the moment and the signal reach
// it through these globals. The child sets them before it installs the handler.
CommitMoment signalledAt = CommitMoment::BeforeReplacing;
int signalSent = SIGTERM;

// C linkage lets it serve as a sigaction handler. SIGTERM first withdraws the outputs, and then
// either signal sets the run's cancel flag.
extern "C" void onSignal(int number) {
    if (number == SIGTERM) withdrawOutputs();
    *signalledCancel = 1;
}

// Given to watchCommits with a commit moment. Only the chosen moment raises the chosen signal, and
// raise runs the handler in the calling thread before it returns.
void sendSignalAt(CommitMoment moment) {
    if (moment == signalledAt) ::raise(signalSent);
}

// The rename decides: a termination signal before it keeps the old file and ends the run as
// cancelled; any signal after it, or Ctrl+C once every line is written, finds the run done.
// Each run is a child process of its own, since a withdrawal holds for the whole process.
TEST(OutputSafety, TheRenameDecidesBetweenCancelledAndWritten) {
    const QByteArray allRows = "n\r\n1\r\n2\r\n3\r\n";
    const struct {
        const char* what;
        int signal;
        CommitMoment at;
        ExportResult result;
        QByteArray content;
    } cases[] = {
        {"SIGTERM just before the rename", SIGTERM, CommitMoment::BeforeReplacing, ExportResult::Cancelled, kOld},
        {"SIGTERM just after the rename", SIGTERM, CommitMoment::Replaced, ExportResult::Written, allRows},
        {"Ctrl+C after the last line", SIGINT, CommitMoment::BeforeReplacing, ExportResult::Written, allRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunInFolder r;
        const QStringList before = r.entries();
        // The block runs in a child process, so the handler and the withdrawal stay there.
        // std::_Exit ends the child at once with the result as its exit code, skipping destructors
        // and atexit handlers, and the parent compares that code with the expected result.
        EXPECT_EXIT(
            {
                signalledCancel = &r.state.CancelReq;
                signalledAt = c.at;
                signalSent = c.signal;
                struct sigaction action {};
                action.sa_handler = onSignal;
                sigemptyset(&action.sa_mask);
                ::sigaction(c.signal, &action, nullptr);
                watchCommits(sendSignalAt);
                std::_Exit(static_cast<int>(r.go(r)));
            },
            ::testing::ExitedWithCode(static_cast<int>(c.result)), "");
        // The parent reads the file after the child has gone, so it sees only what the child left
        // on disk.
        EXPECT_EQ(readAll(r.csv), c.content);
        EXPECT_EQ(r.entries(), before) << "no temporary file is left";
    }
}

// A named pipe would wait for a reader for ever, or hand the rows to whoever opens it: refused
// at once, with a reader or without, and nothing created beside it.
TEST(OutputSafety, ANamedPipeIsRefusedWithoutWaiting) {
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with a reader" : "without a reader");
        RunInFolder r;
        const QString fifo = r.dir.filePath(QStringLiteral("pipe"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opening the read end with O_NONBLOCK returns at once instead of waiting for a writer.
        // Without a reader the descriptor stays -1.
        const int reader = withReader ? ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK) : -1;
        // The 10-second bound turns a run stuck opening the pipe into a test failure instead of a
        // hung test.
        EXPECT_EQ(tolvik::test::finishesWithin(std::chrono::seconds(10), [&] { return writeCsv(r.rows, test::inputsOf(r.state, {false}, fifo), r.state.CancelReq, r.seams); }),
                  ExportResult::NotWritten);
        ASSERT_EQ(r.prompter.shown.size(), 1);
        EXPECT_TRUE(r.prompter.shown[0].text.contains(QStringLiteral("通常のファイルではありません"))) << r.prompter.shown[0].text.toStdString();
        if (reader >= 0) {
            char byte = 0;
            // A read on an empty pipe with no writer left returns 0, so the run wrote no byte and
            // no longer holds the pipe open.
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reaches the reader";
            ::close(reader);
        }
        // Only the pipe and the untouched old output file remain, with no temporary file beside
        // them.
        EXPECT_EQ(r.entries(), (QStringList{QStringLiteral("pipe"), QStringLiteral("出力.csv")}));
    }
}

}  // namespace
}  // namespace tolvik::exporting
