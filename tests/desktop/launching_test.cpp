/*
 * Tests the desktop launching layer: running a program and waiting for it on a worker, looking up
 * the program associated with a document and opening it, and opening an exported CSV. The CSV goes
 * to a configured command, LibreOffice, the default application or a text editor. Further tests
 * turn desktop-entry Exec lines into argument lists and build the converter's command. Most tests
 * drive the functions through ScriptedLauncher and ScriptedPrompter, which record each launch as
 * text and each message shown. Others use DesktopLauncher with real processes, temporary files,
 * and environment variables that are set for the test only.
 */
#include "desktop/converter_command.h"
#include "desktop/desktop_entry.h"
#include "desktop/desktop_launcher.h"
#include "desktop/env_sub.h"

#include "support/counting_worker.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace tolvik::desktop {
namespace {

using tolvik::test::ScriptedLauncher;
using tolvik::test::ScriptedPrompter;

// The program is started and waited for on the worker, where a window's thread is free.
TEST(RunAndWaitTest, StartsAndWaitsOnTheWorker) {
    ScriptedLauncher launcher;
    test::CountingWorker worker;
    // The scripted launcher records "watch:" followed by the program and its arguments; the one
    // run and one wait show that the wait happened inside the worker's run.
    EXPECT_TRUE(RunAndWait(launcher, QStringLiteral("conv"), {QStringLiteral("a b.csv")}, worker).has_value());
    EXPECT_EQ(launcher.calls, QStringList{QStringLiteral("watch: conv a b.csv")});
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(launcher.waits, 1);

    // A program that does not start gives no value and is never waited for, so the wait count
    // stays at one.
    launcher.watchedStarts = false;
    EXPECT_FALSE(RunAndWait(launcher, QStringLiteral("missing"), {}, worker).has_value());
    EXPECT_EQ(launcher.waits, 1);
}

TEST(RunAndWaitTest, WaitsForARealProcessStartedOnAnotherThread) {
    DesktopLauncher launcher;
    // A worker thread as a window has, with no event loop of its own.
    class OtherThread final : public Worker {
    public:
        // Runs the work on a new QThread and blocks until it ends. RunAndWait must therefore wait
        // without relying on an event loop in the worker thread.
        void run(const std::function<void()>& work) override {
            const std::unique_ptr<QThread> thread(QThread::create(work));
            thread->start();
            thread->wait();
        }
    } worker;
    QElapsedTimer waited;
    waited.start();
    const auto slept = RunAndWait(launcher, QStringLiteral("sleep"), {QStringLiteral("0.2")}, worker);
    ASSERT_TRUE(slept.has_value());
    EXPECT_TRUE(slept->succeeded());
    // "sleep 0.2" lasts at least 200 ms, so a shorter time would show that RunAndWait returned
    // before the process ended.
    EXPECT_GE(waited.elapsed(), 200);
    // A program that cannot be found gives no value with the real launcher as well.
    EXPECT_FALSE(RunAndWait(launcher, QStringLiteral("/nonexistent/program"), {}, worker).has_value());
}

TEST(RunAndWaitTest, TellsHowARealProcessEndedWithWhatItWroteOnStandardError) {
    DesktopLauncher launcher;
    InPlaceWorker inPlace;
    // The shell writes "out" to standard output and the sheet text to standard error, then exits
    // with 3. Only standard error is kept, including its newline, and a non-zero exit is a failure
    // but not a crash.
    const auto failed = RunAndWait(launcher, QStringLiteral("sh"),
                                   {QStringLiteral("-c"), QStringLiteral("echo out; echo シートがありません >&2; exit 3")}, inPlace);
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->succeeded());
    EXPECT_FALSE(failed->crashed);
    EXPECT_EQ(failed->exitCode, 3);
    EXPECT_EQ(failed->standardError, QStringLiteral("シートがありません\n"));

    // "kill -9 $$" ends the shell by a signal, which counts as a crash and not as success.
    const auto killed = RunAndWait(launcher, QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, inPlace);
    ASSERT_TRUE(killed.has_value());
    EXPECT_TRUE(killed->crashed);
    EXPECT_FALSE(killed->succeeded());

    const auto passed = RunAndWait(launcher, QStringLiteral("true"), {}, inPlace);
    ASSERT_TRUE(passed.has_value());
    EXPECT_TRUE(passed->succeeded());
}

TEST(AssociationFileNameTest, FindsTheDocumentBeforeItsArguments) {
    const struct {
        const char* text;
        const char* file;
    } cases[] = {
        {"a.csv", "a.csv"},
        {"C:\\My Documents\\a.csv -x", "C:\\My Documents\\a.csv"},
        {"/home/u/My Documents/a.csv -x -y", "/home/u/My Documents/a.csv"},
        {"/home/u/My Documents/a.csv", "/home/u/My Documents/a.csv"},
        {"report -x", "report"},
        {"", ""},
    };
    // The document ends before the arguments that begin with " -", so blanks inside a path stay:
    // "/home/u/My Documents/a.csv -x -y" gives "/home/u/My Documents/a.csv". Text without such
    // arguments comes back whole, and empty text gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(associationFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.file)) << c.text;
}

TEST(OpenWithAssociationTest, HandsTheDocumentToTheDesktop) {
    ScriptedLauncher launcher;
    ScriptedPrompter prompter;
    QString document = QStringLiteral("/home/u/My Documents/a.csv -x");
    // The lookup receives only the file name, while the default-application call gets the text as
    // passed, arguments included. On success the result is 0 and no prompt is shown.
    EXPECT_EQ(OpenWithAssociation(document, 77, QStringLiteral("N"), launcher, prompter), 0);
    EXPECT_EQ(launcher.lookedUp, QStringLiteral("/home/u/My Documents/a.csv"));
    EXPECT_EQ(launcher.calls, QStringList{QStringLiteral("default: /home/u/My Documents/a.csv -x")});
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST(OpenWithAssociationTest, AddsTheOwnerAndEmptiesADocumentThatIsTheProgram) {
    ScriptedLauncher launcher;
    ScriptedPrompter prompter;
    QString document = QStringLiteral("/USR/BIN/OFFICE");
    // The document is emptied as being the program itself, and "Y" appends a blank and the owner
    // number 77, so the document becomes " 77".
    EXPECT_EQ(OpenWithAssociation(document, 77, QStringLiteral("Y"), launcher, prompter), 0);
    EXPECT_EQ(document, QStringLiteral(" 77"));
}

TEST(OpenWithAssociationTest, ShowsTheErrorOfTheLookUp) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {0, "システムエラー発生"},
        {2, "指定したファイルが存在しません。"},
        {3, "パスが見つかりません。"},
        {5, "共用バイオレーションが発生"},
        {8, "メモリ不足でタスクが起動できません。"},
        {27, "関連付けが不完全です。"},
        {31, nullptr},
        {32, "ＤＬＬが見つかりません。"},
        {11, "FindExecutable でエラーが発生しました(11)"},
    };
    for (const auto& c : cases) {
        ScriptedLauncher launcher;
        ScriptedPrompter prompter;
        // Each case makes the lookup fail with its own code. OpenWithAssociation returns -1
        // without launching anything and shows the code's message in a critical box titled
        // アプリ起動失敗. Code 31 shows nothing. A code without its own text, such as 11, gets a generic
        // message with the code in parentheses.
        launcher.association = {c.code, {}};
        QString document = QStringLiteral("a.xyz");
        EXPECT_EQ(OpenWithAssociation(document, 0, {}, launcher, prompter), -1) << c.code;
        EXPECT_TRUE(launcher.calls.isEmpty());
        if (!c.message) {
            EXPECT_TRUE(prompter.shown.isEmpty()) << c.code;
            continue;
        }
        ASSERT_EQ(prompter.shown.size(), 1) << c.code;
        EXPECT_EQ(prompter.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("アプリ起動失敗"));
        EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Critical);
    }
}

TEST(OpenCsvAfterExportTest, ChoosesTheProgramAndFallsBackToTheTextEditorThenToAMessage) {
    const struct {
        const char* what;
        const char* excelCommand;
        bool startSucceeds;
        bool defaultSucceeds;
        bool editorSucceeds;
        QStringList calls;
    } cases[] = {
        {"configured command", "gnumeric --calc", true, true, true,
         {QStringLiteral("start: gnumeric --calc|my data.csv")}},
        {"quoted program in the command", "\"/opt/my office/bin/calc\" -n", true, true, true,
         {QStringLiteral("start: /opt/my office/bin/calc -n|my data.csv")}},
        {"default application", "", true, true, true, {QStringLiteral("default: my data.csv")}},
        {"default application missing", "", true, false, true,
         {QStringLiteral("default: my data.csv"), QStringLiteral("editor:  my data.csv ")}},
        {"configured command missing", "nosuchprogram", false, true, true,
         {QStringLiteral("start: nosuchprogram my data.csv"), QStringLiteral("editor:  my data.csv ")}},
        {"no application and no editor", "", true, false, false,
         {QStringLiteral("default: my data.csv"), QStringLiteral("editor:  my data.csv ")}},
        {"no command and no editor", "nosuchprogram", false, true, false,
         {QStringLiteral("start: nosuchprogram my data.csv"), QStringLiteral("editor:  my data.csv ")}},
    };
    // "start:" records the program, a blank, and the arguments joined by '|'. A configured command
    // is split into program and arguments, quotes around a program path are removed, and the
    // trimmed file name comes last. An empty command goes to the desktop's default application. If
    // the start or the default application fails, the text editor is tried. Only when the editor
    // also fails is a message shown, and it gives the trimmed file name after a '\r'.
    for (const auto& c : cases) {
        ScriptedLauncher launcher;
        ScriptedPrompter prompter;
        launcher.startSucceeds = c.startSucceeds;
        launcher.defaultApplicationSucceeds = c.defaultSucceeds;
        launcher.textEditorSucceeds = c.editorSucceeds;
        openCsvAfterExport(launcher, prompter, QString::fromUtf8(c.excelCommand), QStringLiteral(" my data.csv "),
                           app::CsvEncoding::ShiftJis);
        EXPECT_EQ(launcher.calls, c.calls) << c.what;
        if (c.editorSucceeds) {
            EXPECT_TRUE(prompter.shown.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(prompter.shown.size(), 1) << c.what;
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("ＣＳＶファイルを開けるプログラムが見つかりません。\rmy data.csv"));
    }
}

// LibreOffice would read the CP932 file as UTF-8: configured, or the desktop's choice for CSV
// files, it is started with the file's character set and separator; any other program as before.
TEST(OpenCsvAfterExportTest, LibreOfficeIsToldTheFilesCharacterSetAndSeparator) {
    // The two filter options differ only in one field, chosen by the export's encoding.
    const QString shiftJis = QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,60,1");
    const QString utf8 = QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,76,1");
    const struct {
        const char* what;
        const char* excelCommand;
        QStringList defaultApplication;
        app::CsvEncoding encoding;
        bool startSucceeds;
        QStringList calls;
    } cases[] = {
        {"configured", "soffice --calc", {}, app::CsvEncoding::ShiftJis, true,
         {QStringLiteral("start: soffice --calc|") + shiftJis + QStringLiteral("|my data.csv")}},
        {"configured by path, UTF-8", "/opt/libreoffice7.6/program/libreoffice", {}, app::CsvEncoding::Utf8, true,
         {QStringLiteral("start: /opt/libreoffice7.6/program/libreoffice ") + utf8 + QStringLiteral("|my data.csv")}},
        {"the desktop's choice", "", {QStringLiteral("/usr/bin/libreoffice"), QStringLiteral("--calc")},
         app::CsvEncoding::ShiftJis, true,
         {QStringLiteral("start: /usr/bin/libreoffice --calc|") + shiftJis + QStringLiteral("|my data.csv")}},
        {"the desktop's choice, Calc's own command", "", {QStringLiteral("localc")}, app::CsvEncoding::ShiftJis, true,
         {QStringLiteral("start: localc ") + shiftJis + QStringLiteral("|my data.csv")}},
        {"another program of the desktop's choice", "", {QStringLiteral("/usr/bin/gnumeric")},
         app::CsvEncoding::ShiftJis, true, {QStringLiteral("default: my data.csv")}},
        {"the desktop's LibreOffice does not start", "", {QStringLiteral("libreoffice")}, app::CsvEncoding::ShiftJis,
         false, {QStringLiteral("start: libreoffice ") + shiftJis + QStringLiteral("|my data.csv"), QStringLiteral("default: my data.csv")}},
    };
    // soffice, a path ending in libreoffice, and the desktop's localc all count as LibreOffice and
    // get the --infilter option before the file name. A default application such as gnumeric is
    // opened as a plain document with no options. A desktop LibreOffice that fails to start falls
    // back to the default application, with no message shown.
    for (const auto& c : cases) {
        ScriptedLauncher launcher;
        ScriptedPrompter prompter;
        launcher.defaultApplication = c.defaultApplication;
        launcher.startSucceeds = c.startSucceeds;
        openCsvAfterExport(launcher, prompter, QString::fromUtf8(c.excelCommand), QStringLiteral(" my data.csv "),
                           c.encoding);
        EXPECT_EQ(launcher.calls, c.calls) << c.what;
        EXPECT_TRUE(prompter.shown.isEmpty()) << c.what;
    }
}

TEST(OpenCsvAfterExportTest, AFileNameIsNeverReadByAShell) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("show-args"));
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its argument count, then each argument on a line of its own, into
    // args.txt.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(out).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DesktopLauncher launcher;
    ScriptedPrompter prompter;
    // The expected count of 2 shows that the name, with its ';' and blanks, reached the program as
    // a single argument after the configured --view.
    openCsvAfterExport(launcher, prompter, script + QStringLiteral(" --view"),
                       QStringLiteral("my data; touch hacked.csv"), app::CsvEncoding::ShiftJis);
    // Starting the program does not wait for it, so the test polls for the output file up to 200
    // times at 10 ms each, then waits 50 ms more for the script to finish writing.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i) QThread::msleep(10);
    QThread::msleep(50);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("2\n--view\nmy data; touch hacked.csv\n"));
}

TEST(DesktopLauncherTest, TellsAMissingFileFromAMissingFolder) {
    QTemporaryDir dir;
    DesktopLauncher launcher;
    // Code 2 means the folder exists but the file does not; code 3 means the folder itself is
    // missing.
    EXPECT_EQ(launcher.findAssociation(dir.filePath(QStringLiteral("none.csv"))).code, 2);
    EXPECT_EQ(launcher.findAssociation(dir.filePath(QStringLiteral("no folder/a.csv"))).code, 3);
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentScope {
public:
    // Records whether the variable was set, and its value, before changing it, so that a variable
    // which was unset is unset again rather than left empty.
    void set(const char* name, const QByteArray& value) {
        saved_.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    ~EnvironmentScope() {
        // Restores in reverse order, so a variable set twice in one scope ends with the value
        // saved first, the one from before the scope.
        for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> saved_;
};

// A failed ASSERT_TRUE here returns only from this helper, so the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The desktop's opener answers once it has looked for an application (the generic one ends
// with 3, "no method available"); its failure, and only its failure, reaches the caller, as
// does an opener that is not there at all.
TEST(DesktopLauncherTest, HearsTheOpenerSayThatItFoundNoApplication) {
    int argc = 1;
    char name[] = "desktop_tests";
    char* argv[] = {name};
    // QTest::qWait and qWaitFor process events while they wait; the application object gives them
    // a core application to run those events in.
    QCoreApplication application(argc, argv);
    QTemporaryDir withOpener;
    const QString opener = withOpener.filePath(QStringLiteral("xdg-open"));
    // The fake opener succeeds only for opens.csv; for anything else it prints the generic
    // no-method message and exits with 3.
    writeFile(opener, "#!/bin/sh\n[ \"$1\" = opens.csv ] && exit 0\n"
                      "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    QTemporaryDir withoutOpener;
    const struct {
        const char* what;
        QString path;
        const char* document;
        bool fails;
    } cases[] = {
        {"no application", withOpener.path(), "fails.csv", true},
        {"opened", withOpener.path(), "opens.csv", false},
        {"no opener", withoutOpener.path(), "opens.csv", true},
    };
    for (const auto& c : cases) {
        EnvironmentScope environment;
        // The case's folder comes first on PATH, so its fake opener is found before any installed
        // one.
        environment.set("PATH", (c.path + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
        DesktopLauncher launcher;
        bool failed = false;
        launcher.openWithDefaultApplication(QString::fromUtf8(c.document), [&] { failed = true; });
        if (c.fails) {
            // A failure must arrive within 5 s, while a success is given 500 ms in which no
            // failure may arrive.
            EXPECT_TRUE(QTest::qWaitFor([&] { return failed; }, 5000)) << c.what;
        } else {
            QTest::qWait(500);
            EXPECT_FALSE(failed) << c.what;
        }
    }
}

TEST(DesktopLauncherTest, FindsTheProgramOfTheAssociatedDesktopEntry) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data/applications")));
    // The mimeapps.list in XDG_CONFIG_HOME names the desktop entry for text/csv, and that entry
    // under XDG_DATA_HOME/applications runs sh.
    writeFile(dir.filePath(QStringLiteral("mimeapps.list")), "[Default Applications]\ntext/csv=tolvik-sheet.desktop\n");
    writeFile(dir.filePath(QStringLiteral("data/applications/tolvik-sheet.desktop")),
              "[Desktop Entry]\nType=Application\nName=Sheet\nExec=sh %f\n");
    const QString document = dir.filePath(QStringLiteral("a.csv"));
    writeFile(document, "1,2\r\n");
    EnvironmentScope environment;
    environment.set("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    environment.set("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    // An empty XDG_CURRENT_DESKTOP keeps desktop-specific mimeapps lists out of the lookup,
    // leaving the test's list.
    environment.set("XDG_CURRENT_DESKTOP", {});

    DesktopLauncher desktop;
    const Association association = desktop.findAssociation(document);
    // The lookup reports 33 with the full path of sh found on PATH, not the Exec text.
    EXPECT_EQ(association.code, 33);
    EXPECT_EQ(association.application, QStandardPaths::findExecutable(QStringLiteral("sh")));

    // The program is not the document, which is opened as it is.
    ScriptedLauncher launcher;
    ScriptedPrompter prompter;
    launcher.association = association;
    QString opened = document;
    // sh is not the document, so OpenWithAssociation leaves the document as it was.
    EXPECT_EQ(OpenWithAssociation(opened, 0, QStringLiteral("N"), launcher, prompter), 0);
    EXPECT_EQ(opened, document);
}

TEST(DesktopLauncherTest, ADocumentThatIsAProgramIsItsOwnProgram) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("report.sh"));
    writeFile(program, "#!/bin/sh\necho report\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // An executable bit alone does not make a document a program.
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    writeFile(csv, "1,2\r\n");
    // The CSV also gets the executable bit, yet its lookup must not name the CSV itself, because
    // only the script with its "#!" line is its own program.
    QFile::setPermissions(csv, QFile::permissions(csv) | QFileDevice::ExeOwner);

    DesktopLauncher desktop;
    const Association association = desktop.findAssociation(program);
    EXPECT_EQ(association.code, 33);
    EXPECT_EQ(association.application, program);
    EXPECT_NE(desktop.findAssociation(csv).application, csv);

    ScriptedLauncher launcher;
    ScriptedPrompter prompter;
    launcher.association = association;
    QString opened = program;
    EXPECT_EQ(OpenWithAssociation(opened, 0, QStringLiteral("N"), launcher, prompter), 0);
    // With "N" no owner number is added, so a document that is its own program ends up empty.
    EXPECT_EQ(opened, QString());
}

TEST(ExecCommandForFileTest, PutsTheFileWhereTheFieldCodeStands) {
    const struct {
        const char* exec;
        QStringList command;
    } cases[] = {
        {"gedit %U", {QStringLiteral("gedit"), QStringLiteral("/t/a b.csv")}},
        {"kate -b %u", {QStringLiteral("kate"), QStringLiteral("-b"), QStringLiteral("/t/a b.csv")}},
        {"mousepad", {QStringLiteral("mousepad"), QStringLiteral("/t/a b.csv")}},
        {"\"/opt/my editor/ed\" --file=%f %i %c",
         {QStringLiteral("/opt/my editor/ed"), QStringLiteral("--file=/t/a b.csv")}},
        {"ed \"a \\\"q\\\" %f\" 100%%", {QStringLiteral("ed"), QStringLiteral("a \"q\" %f"),
                                        QStringLiteral("100%"), QStringLiteral("/t/a b.csv")}},
        {"", {}},
        {"%i", {}},
    };
    // %U, %u and %f each become the file as one argument despite its blank, also inside a word
    // such as "--file=%f". %i and %c are dropped. Quotes and backslash escapes are removed, and a
    // %f inside quotes stays literal. When no field code takes the file, it is appended at the
    // end. %% becomes %. An empty line, or one with only %i, gives an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(execCommandForFile(QString::fromUtf8(c.exec), QStringLiteral("/t/a b.csv")), c.command)
            << c.exec;
}

TEST(ConverterCommandTest, BuildsTheConverterCommandLine) {
    const struct {
        const char* what;
        const char* csv;
        const char* excel;
        const char* sheet;
        int maxRows;
        int clear;
        const char* line;
    } cases[] = {
        {"workbook with a blank", "/d/out.csv", "/d/my book.xls", "2", 500, 1,
         "/c/XLBRIDGE.EXE /d/out.csv \"/d/my book.xls\" -Sheet:2 -Row:3 -Col:1 -Max:500 -Clear -NoDisp -NoSave"},
        {"no maximum leaves out -Max and -Clear", "/d/out.csv", "/d/b.xls", "1", 0, 1,
         "/c/XLBRIDGE.EXE /d/out.csv /d/b.xls -Sheet:1 -Row:3 -Col:1 -NoDisp -NoSave"},
        {"maximum without clear", "/d/out.csv", "/d/b.xls", "1", 500, 0,
         "/c/XLBRIDGE.EXE /d/out.csv /d/b.xls -Sheet:1 -Row:3 -Col:1 -Max:500 -NoDisp -NoSave"},
        {"CSV path with a blank, sheet name with blanks", "/d/my out.csv", "/d/b.xls", "  売上 集計 ", 0, 0,
         "/c/XLBRIDGE.EXE \"/d/my out.csv\" /d/b.xls -Sheet:売上 集計 -Row:3 -Col:1 -NoDisp -NoSave"},
        {"empty workbook", "/d/out.csv", "", "1", 0, 0,
         "/c/XLBRIDGE.EXE /d/out.csv  -Sheet:1 -Row:3 -Col:1 -NoDisp -NoSave"},
    };
    // commandLine quotes a path that holds a blank, and trims the sheet name without quoting it.
    // It adds -Max only for a maximum other than zero, and -Clear only together with -Max when
    // clear is set. An empty workbook leaves two blanks in a row. The arguments list keeps both
    // paths unquoted.
    for (const auto& c : cases) {
        app::AppState state;
        state.ConverterPath = QStringLiteral("/c/XLBRIDGE.EXE");
        state.CsvFile = QString::fromUtf8(c.csv);
        state.ExcelFile = QString::fromUtf8(c.excel);
        state.SheetName = QString::fromUtf8(c.sheet);
        state.StartRow = 3;
        state.StartCol = 1;
        state.ExcelMaxRows = static_cast<int16_t>(c.maxRows);
        state.ClearToMax = static_cast<int16_t>(c.clear);
        const ConverterCommand command = converterCommand(state, state.CsvFile);
        EXPECT_EQ(command.commandLine(), QString::fromUtf8(c.line)) << c.what;
        EXPECT_EQ(command.program, state.ConverterPath);
        EXPECT_EQ(command.arguments.value(0), state.CsvFile) << "one argument, unquoted";
        EXPECT_EQ(command.arguments.value(1), state.ExcelFile) << "one argument, unquoted";
    }
}

}  // namespace
}  // namespace tolvik::desktop
