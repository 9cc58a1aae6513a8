/*
 * Checks the dialog that hands a finished CSV file to an external converter to fill in a workbook,
 * then offers to open that workbook. The fixture fills an AppState with the converter's settings
 * and gives it, through a WindowContext, to the dialog together with a scripted prompter, scripted
 * file dialogs and a scripted launcher. The tests then press keys and buttons by object name and
 * read back four things: the launcher's recorded calls, the prompts shown, the status label, and
 * the values stored into the state. A second group opens the dialog modally over an owner window
 * and sends closes while the converter is still running. A last test drives the real converter
 * through the desktop launcher, and is skipped when no Python with openpyxl is found.
 */
#include "desktop/desktop_launcher.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"
#include "ui/excel_conversion_dialog.h"
#include "xlbridge/converter_run.h"
#include "modal_driver.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

// A shown, active dialog built over one AppState whose converter settings are set before
// construction, so the boxes start out holding them.
class ExcelDialog : public testing::Test {
protected:
    void SetUp() override {
        state.ConverterPath = QStringLiteral("/opt/tolvik/XLBRIDGE.EXE");
        state.CsvFile = QStringLiteral("/data/前回.csv");  // the run's file is converted, not this
        state.ExcelFile = QStringLiteral("/data/集計.xlsx");
        state.SheetName = QStringLiteral("2");
        state.StartRow = 3;
        state.StartCol = 1;
        // A maximum of 0 leaves the clear box checked but disabled, which the first test relies
        // on.
        state.ExcelMaxRows = 0;
        state.ClearToMax = 1;
        // The CSV path given here, not state.CsvFile, is the file the dialog shows and converts.
        dialog = std::make_unique<ExcelConversionDialog>(context, launcher, QStringLiteral("/data/受注.csv"));
        dialog->show();
        dialog->activateWindow();
        // Key and mouse clicks from QTest go to the focused window, so the tests wait until the
        // dialog really is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    QLineEdit* box(const char* name) const { return dialog->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QCheckBox* clear() const { return dialog->findChild<QCheckBox*>(QStringLiteral("chkClear")); }
    QString message() const { return dialog->findChild<QLabel*>(QStringLiteral("lblMsg"))->text(); }
    void click(const char* name) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Empties the box with select-all and Backspace, then types the text key by key, so the box's
    // typed-key filter and length limit see every character.
    void retype(const char* name, const QString& text) {
        box(name)->setFocus();
        box(name)->selectAll();
        QTest::keyClick(box(name), Qt::Key_Backspace);
        QTest::keyClicks(box(name), text);
    }

    app::AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    test::ScriptedLauncher launcher;
    // Declared after state, prompter and fileDialogs because it holds references to them; moving
    // it above them would bind it to members that are not yet constructed.
    WindowContext context{state, prompter, fileDialogs, QStringLiteral("/opt/tolvik")};
    std::unique_ptr<ExcelConversionDialog> dialog;
};

TEST_F(ExcelDialog, ShowsTheSettingsAndAllowsTheClearBoxOnlyForAMaximum) {
    EXPECT_EQ(box("txtCsvFile")->text(), QStringLiteral("/data/受注.csv"));
    EXPECT_TRUE(box("txtCsvFile")->isReadOnly());
    EXPECT_EQ(box("txtRow")->text(), QStringLiteral("3"));
    EXPECT_EQ(box("txtMax")->text(), QStringLiteral("0"));
    EXPECT_TRUE(clear()->isChecked());
    EXPECT_FALSE(clear()->isEnabled());
    // Any maximum other than empty or 0 enables the clear box.
    retype("txtMax", QStringLiteral("500"));
    EXPECT_TRUE(clear()->isEnabled());
    box("txtMax")->clear();
    EXPECT_FALSE(clear()->isEnabled());
    EXPECT_TRUE(clear()->isChecked()) << "disabling keeps the mark";
}

TEST_F(ExcelDialog, NumberBoxesTakeDigitsOnlyAndEnterDoesNothing) {
    // Each number box drops the letters and the minus sign from "a1-b2", keeping "12", and Return
    // neither moves the focus nor closes the dialog.
    for (const char* name : {"txtRow", "txtCol", "txtMax"}) {
        retype(name, QStringLiteral("a1-b2"));
        QTest::keyClick(box(name), Qt::Key_Return);
        EXPECT_EQ(box(name)->text(), QStringLiteral("12")) << name;
        EXPECT_TRUE(box(name)->hasFocus()) << name;
    }
    // The row box holds at most three characters, so the fourth and fifth digits are dropped.
    retype("txtRow", QStringLiteral("12345"));
    EXPECT_EQ(box("txtRow")->text(), QStringLiteral("123"));
    EXPECT_TRUE(dialog->isVisible());
}

// Each case is a set of box values that the dialog refuses. The case shows which message wins and
// where the focus goes.
TEST_F(ExcelDialog, RefusesValuesInOrderWithTheFocusOnTheBoxToMend) {
    const struct {
        const char* column;
        const char* row;
        const char* maximum;
        const char* message;
        const char* focused;
    } cases[] = {
        {"256", "0", "99999", "列番号は255以下を入力してください", "txtCol"},
        {"1", "999", "16384", "最大レコード数は16383以下を入力してください", "txtMax"},
        {"0", "5", "", "列は１以上を指定してください", "txtCol"},
        {"1", "", "", "行は１以上を指定してください", "txtRow"},
    };
    // All three boxes are rewritten in every case, so no value is carried over from the previous
    // case.
    for (const auto& c : cases) {
        box("txtCol")->setText(QString::fromUtf8(c.column));
        box("txtRow")->setText(QString::fromUtf8(c.row));
        box("txtMax")->setText(QString::fromUtf8(c.maximum));
        // The focus is parked on the sheet box first, so a later focus on the named box shows that
        // the dialog moved it there.
        box("txtSheet")->setFocus();
        click("cmdGo");
        EXPECT_EQ(message(), QString::fromUtf8(c.message));
        EXPECT_TRUE(box(c.focused)->hasFocus()) << c.message;
    }
    EXPECT_EQ(state.StartRow, 0) << "stored before the check for 1 or more";
    // No refused case reaches the converter.
    EXPECT_TRUE(launcher.calls.isEmpty());
}

// A maximum of 500 enables the clear box, which is still checked from the state, so -Clear is
// passed.
TEST_F(ExcelDialog, ACompletedConversionOffersTheWorkbookAndOpensItWithTheDefaultApplication) {
    box("txtExcelFile")->setText(QStringLiteral("/data/売上 集計.xlsx"));
    retype("txtMax", QStringLiteral("500"));
    click("cmdGo");
    // The scripted launcher records the program and then its arguments joined by "|". The workbook
    // path with a space stays one argument, and the path given to the converter is the dialog's
    // CSV, not the state's.
    EXPECT_EQ(launcher.calls, (QStringList{
                                  QStringLiteral("watch: /opt/tolvik/XLBRIDGE.EXE /data/受注.csv|/data/売上 集計.xlsx|-Sheet:2|"
                                                 "-Row:3|-Col:1|-Max:500|-Clear|-NoDisp|-NoSave"),
                                  QStringLiteral("default: /data/売上 集計.xlsx"),
                              }));
    // With no scripted answer, the single Yes/No question ends with the workbook being handed to
    // the default application.
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("変換処理が完了しました。Excelを起動しますか？"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(message(), QStringLiteral("変換処理が完了しました"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The workbook path typed in is stored back into the state after a successful run.
    EXPECT_EQ(state.ExcelFile, QStringLiteral("/data/売上 集計.xlsx"));
}

TEST_F(ExcelDialog, AWorkbookThatNoApplicationOpensIsTold) {
    launcher.defaultApplicationSucceeds = false;
    box("txtExcelFile")->setText(QStringLiteral("/data/売上.xlsx"));
    click("cmdGo");
    // The first prompt is the completion question, and the second tells that no application could
    // open the workbook. The dialog still counts as accepted.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("Excel ファイルを開けません: /data/売上.xlsx"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ExcelDialog, AFailedConversionShowsWhatTheConverterSaidAndOffersNoWorkbook) {
    // The converter ends unsuccessfully with exit code 1 and a line of output.
    launcher.programEnd = {false, 1, QStringLiteral("ブックを書き込めません\n")};
    click("cmdGo");
    ASSERT_EQ(prompter.shown.size(), 1);
    // The message joins the exit code and the converter's output with "\r", and the output's
    // trailing newline is dropped.
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("変換処理に失敗しました（終了コード 1）。\rブックを書き込めません"));
    EXPECT_EQ(prompter.shown[0].icon, PromptIcon::Critical);
    EXPECT_EQ(message(), QStringLiteral("変換処理に失敗しました"));
    // After a failure the dialog stays open so the user can change settings and retry, and the
    // workbook is not offered.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(launcher.calls.size(), 1);

    // The converter now cannot be started at all, which gives a different message naming the
    // converter's path.
    launcher.watchedStarts = false;
    click("cmdGo");
    EXPECT_EQ(prompter.shown.back().text, QStringLiteral("変換プログラムを起動できませんでした。\r/opt/tolvik/XLBRIDGE.EXE"));
}

// The first answer is taken by the first click. The second click finds no answer left and counts
// as a cancel, so the box is left as it was.
TEST_F(ExcelDialog, TheWorkbookDialogOffersXlsxFirst) {
    fileDialogs.answers = {QStringLiteral("/data/新.xlsx")};
    click("cmdExcel");
    ASSERT_EQ(fileDialogs.requests.size(), 1);
    const FileDialogRequest& request = fileDialogs.requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Ｅｘｃｅｌ　Ｆｉｌｅの指定"));
    ASSERT_EQ(request.filters.size(), 3);
    EXPECT_EQ(request.filters[0].description, QStringLiteral("Excel file(*.xlsx)"));
    EXPECT_EQ(request.filters[1].pattern, QStringLiteral("*.xls"));
    EXPECT_EQ(request.filters[2].description, QStringLiteral("All File(*.*)"));
    // The file dialog starts at the workbook path stored in the state.
    EXPECT_EQ(request.currentPath, QStringLiteral("/data/集計.xlsx"));
    EXPECT_EQ(box("txtExcelFile")->text(), QStringLiteral("/data/新.xlsx"));
    click("cmdExcel");  // cancelled
    EXPECT_EQ(box("txtExcelFile")->text(), QStringLiteral("/data/新.xlsx"));
}

// The desktop's log-out sends a close to every window. While the converter runs it waits; once
// the converter has ended, the windows asked close, the dialog with them, and nothing is asked.
TEST(ExcelDialogOverItsOwner, ACloseWhileTheConverterRunsIsCarriedOutOnceItEnds) {
    // Each case says which windows get a close, and whether the conversion succeeds.
    const struct {
        const char* what;
        bool closeOwner;
        bool closeDialog;
        bool converts;
    } cases[] = {
        {"log-out", true, true, true},
        {"log-out, the conversion failing", true, true, false},
        {"the owner alone", true, false, true},
        {"the dialog alone", false, true, true},
    };
    // Every case builds its own state, scripted objects and owner, so no recorded call or prompt
    // is carried over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app::AppState state;
        state.ConverterPath = QStringLiteral("/opt/tolvik/XLBRIDGE.EXE");
        state.ExcelFile = QStringLiteral("/data/集計.xlsx");
        state.SheetName = QStringLiteral("1");
        state.StartRow = 1;
        state.StartCol = 1;
        test::ScriptedPrompter prompter;
        test::ScriptedFileDialogs fileDialogs;
        test::ScriptedLauncher launcher;
        // In the failing case the converter ends with exit code 1 and its output, which would
        // normally show the failure prompt.
        if (!c.converts) launcher.programEnd = {false, 1, QStringLiteral("ブックを書き込めません\n")};
        WindowContext context{state, prompter, fileDialogs, QStringLiteral("/opt/tolvik")};
        QWidget owner;
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

        // The flag is atomic because the timer's handler sets it while the converter's running
        // callback polls it.
        std::atomic<bool> closesSent = false;
        bool openWhileConverting = false;
        // This callback stands for the running converter. It waits until the closes have been
        // sent, and gives up after 10 seconds so that a broken case cannot hang the suite.
        launcher.running = [&closesSent] {
            QElapsedTimer waiting;
            waiting.start();
            while (!closesSent && !waiting.hasExpired(10000)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Runs once the dialog opens modally. It first schedules the closes on a 20 ms timer and
        // then clicks cmdGo, so the closes fire while the converter is still waiting in the
        // running callback.
        test::finishInNextModal([&](QWidget* dialog) {
            QTimer::singleShot(20, dialog, [&, dialog] {
                if (c.closeOwner) owner.close();
                if (c.closeDialog) dialog->close();
                // This is recorded right after the closes are sent. True means neither window
                // closed while the conversion was still running.
                openWhileConverting = owner.isVisible() && dialog->isVisible();
                closesSent = true;
            });
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdGo")), Qt::LeftButton);
        });
        // Returns only once the modal dialog has finished, so every check below sees the final
        // outcome.
        showExcelConversion(context, launcher, QStringLiteral("/data/受注.csv"), &owner);

        EXPECT_TRUE(closesSent);
        EXPECT_TRUE(openWhileConverting);
        EXPECT_EQ(owner.isVisible(), !c.closeOwner);
        // There is exactly one wait on the converter, in every case including the failed one.
        EXPECT_EQ(launcher.waits, 1);
        EXPECT_TRUE(prompter.shown.isEmpty()) << "nothing is asked on the way out";
        EXPECT_EQ(launcher.calls.size(), 1) << "the workbook is not opened";
    }
}

}  // namespace

namespace {

using namespace tolvik;

// The real converter, started through the desktop's launcher as the program starts it.
TEST(ExcelDialogWithTheConverter, ARunThroughTheDialogWritesTheWorkbook) {
    // Skipped when no Python with openpyxl is found, since the real converter needs it.
    if (xlbridge::test::pythonWithOpenpyxl().isEmpty()) GTEST_SKIP() << xlbridge::test::kNoOpenpyxl;
    QTemporaryDir folder;
    app::AppState state;
    // The converter's path comes from a build-time macro, so this test runs the built program.
    state.ConverterPath = QStringLiteral(XLBRIDGE_PROGRAM);
    state.CsvFile = folder.filePath(QStringLiteral("受注 一覧.csv"));
    state.ExcelFile = folder.filePath(QStringLiteral("集計.xlsx"));
    state.SheetName = QStringLiteral("1");
    state.StartRow = 2;
    state.StartCol = 3;
    // A header row and one data row. The header is quoted text, and 1200 is bare so that it
    // arrives as a number.
    xlbridge::test::writeCsv(state.CsvFile, QStringLiteral("\"得意先\",\"金額\"\r\n\"山田商事\",1200\r\n"));
    test::ScriptedPrompter prompter;
    // Answering No keeps the finished workbook from being opened.
    prompter.answers = {PromptAnswer::No};
    test::ScriptedFileDialogs fileDialogs;
    desktop::DesktopLauncher launcher;
    ui::WindowContext context{state, prompter, fileDialogs, QStringLiteral("/opt/tolvik")};
    ui::ExcelConversionDialog dialog(context, launcher, state.CsvFile);
    dialog.show();

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdGo")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("変換処理が完了しました。Excelを起動しますか？"));
    // The workbook reader returns cells keyed by sheet, and only one sheet is expected.
    const QJsonObject cells = xlbridge::test::readWorkbook(state.ExcelFile)["cells"].toObject();
    ASSERT_EQ(cells.size(), 1);
    const QJsonObject sheet = cells.begin()->toObject();
    // Start column 3 and start row 2 put the first CSV cell at C2. The second row's second cell
    // then lands one column and one row further on, at D3, and arrives as the number 1200.
    EXPECT_EQ(sheet["C2"].toObject()["value"], QJsonValue(QStringLiteral("得意先")));
    EXPECT_EQ(sheet["D3"].toObject()["value"], QJsonValue(1200));
}

}  // namespace
