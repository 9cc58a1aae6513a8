/*
 * Drives the main query window through a fixture that opens a prepared database, builds the window
 * on scripted desktop seams, shows it and then finds its controls by object name. Each test fills
 * fields of the shared state before opening, then chooses, clicks or types on widgets. It checks
 * the widgets, the prompts recorded by the prompter, the status line, the files written and the
 * state left behind. Row controls are reached as a base name joined to a row index by an
 * underscore. Modal dialogs are answered by callbacks registered before the click that opens them,
 * and prompt answers are queued before the action that asks.
 */
#include "ui/main_window.h"

#include "app/connection.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_launcher.h"
#include "ui/database_selection_dialog.h"
#include "ui/excel_conversion_dialog.h"
#include "modal_driver.h"
#include "window_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace tolvik;
using namespace tolvik::ui;

// Fixture that owns the window under test and the desktop seams it is built on; the state,
// context, prompter and folder come from the base fixture.
class MainWindowTest : public test::WindowTest {
protected:
    void open() { openAs(app::StartUpOutcome::Opened); }
    // As the program opens it after the selection dialog was left by loading a condition file.
    void openWithLoadedSetup() { openAs(app::StartUpOutcome::OpenedWithSetup); }
    // The connection is opened first and the window is built afterwards, so the window is
    // constructed against that database. If MDB_Open does not return 0, the ASSERT returns from
    // this helper early and the window is left unbuilt.
    void openAs(app::StartUpOutcome started) {
        state.DbName = database();
        ASSERT_EQ(app::MDB_Open(state), 0);
        window = std::make_unique<MainWindow>(context, desktop);
        // PTN_SET is called only for the loaded-setup start, so it applies state.Query to the
        // window before the window is shown.
        if (started == app::StartUpOutcome::OpenedWithSetup) window->PTN_SET();
        showAndActivate(window.get());
    }

    template <class T = QWidget>
    T* at(const QString& name) { return named<T>(window.get(), name); }
    // Builds the row-control name from a base and an index, so ("cmbSitem", 2) looks up
    // "cmbSitem_2".
    template <class T = QWidget>
    T* at(const char* name, int row) { return at<T>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(row)); }
    QComboBox* combo(const char* name) { return at<QComboBox>(QString::fromLatin1(name)); }
    QListWidget* list(const char* name) { return at<QListWidget>(QString::fromLatin1(name)); }
    QString status() { return at<QLabel>(QStringLiteral("lblMsg"))->text(); }
    void click(const QString& name) { at<QPushButton>(name)->click(); }

    // Needs the exact entry text, including the " *" that query entries carry. A missing entry
    // fails the ASSERT before anything is chosen.
    void chooseTable(const char* entry) {
        const int index = combo("cmbTable")->findText(QString::fromUtf8(entry));
        ASSERT_GE(index, 0) << entry;
        choose(combo("cmbTable"), index);
    }

    static QStringList texts(const QListWidget* list) {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        return lines;
    }
    // Each list item carries its field type as an int under Qt::UserRole. This helper collects
    // those codes in row order so they can be compared with the expected codes.
    static QList<int> types(const QListWidget* list) {
        QList<int> codes;
        for (int i = 0; i < list->count(); ++i) codes << list->item(i)->data(Qt::UserRole).toInt();
        return codes;
    }
    static QStringList texts(const QComboBox* combo) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
        return entries;
    }

    // The launcher, clock and screen saver are declared before desktop, which is built from them;
    // C++ initialises members in declaration order, so they exist before desktop refers to them.
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 4, 15)};
    test::QuietScreenSaver screenSaver;
    DesktopSeams desktop{launcher, clock, screenSaver};
    // Declared last, so the window is destroyed before the seams it was given.
    std::unique_ptr<MainWindow> window;
};

// Tables are listed first and queries after them, each query marked with " *". The table box opens
// with nothing chosen and holds the focus, while the CSV name and both checkboxes mirror the state
// set before opening.
TEST_F(MainWindowTest, LoadsWithTheTablesThenTheQueriesAndTheSettingsOptions) {
    state.CsvFile = QStringLiteral("/tmp/受注.csv");
    state.HeaderOn = 0;
    state.SqlDisp = 1;
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolvik for Access"));
    EXPECT_EQ(texts(combo("cmbTable")),
              QStringList({"受注", "得意先", "受注一覧 *", "画面連結 *", "消えた表 *"}));
    EXPECT_EQ(combo("cmbTable")->currentIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), combo("cmbTable"));
    EXPECT_EQ(at<QLineEdit>(QStringLiteral("txtName"))->text(), QStringLiteral("/tmp/受注.csv"));
    EXPECT_FALSE(at<QCheckBox>(QStringLiteral("chkHeader"))->isChecked());
    EXPECT_TRUE(at<QCheckBox>(QStringLiteral("chkSql"))->isChecked());
    EXPECT_FALSE(at(QStringLiteral("cmdCnv"))->isVisible());
    EXPECT_FALSE(at(QStringLiteral("chkSqlEdit"))->isVisible());
    // Frame1_2 is hidden on a fresh window.
    EXPECT_FALSE(at(QStringLiteral("Frame1_2"))->isVisible());
    EXPECT_EQ(at<QPushButton>(QStringLiteral("lblVer"))->text(), QStringLiteral("Ver.3.5"));
    // No limit: the box keeps its design value and is disabled.
    EXPECT_EQ(at<QLineEdit>(QStringLiteral("txtMax"))->text(), QStringLiteral("16383"));
    EXPECT_FALSE(at(QStringLiteral("txtMax"))->isEnabled());
    // optMax_1 is the no-limit option, the one checked when MaxCount is left at zero.
    EXPECT_TRUE(at<QRadioButton>("optMax", 1)->isChecked());
}

// With MaxCount 500 the limit option is checked and the box holds 500. Setting a converter path
// makes cmdCnv visible; compare the first test, where cmdCnv is hidden.
TEST_F(MainWindowTest, ALimitFromTheSettingsChoosesTheLimitOption) {
    state.MaxCount = 500;
    state.ConverterPath = QStringLiteral("/opt/XLBRIDGE.EXE");
    open();
    EXPECT_TRUE(at<QRadioButton>("optMax", 0)->isChecked());
    EXPECT_EQ(at<QLineEdit>(QStringLiteral("txtMax"))->text(), QStringLiteral("500"));
    EXPECT_TRUE(at(QStringLiteral("txtMax"))->isEnabled());
    EXPECT_EQ(state.MaxCount, 500);
    EXPECT_TRUE(at(QStringLiteral("cmdCnv"))->isVisible());
}

// Each row combo starts with a none entry, so every field sits one index later than it does in
// lstSel.
TEST_F(MainWindowTest, ChoosingATableFillsTheFieldListAndEveryRowComboWithTypes) {
    open();
    chooseTable("受注");
    EXPECT_EQ(window->currentTable(), QStringLiteral("受注"));
    EXPECT_FALSE(window->isQuery());
    EXPECT_EQ(texts(list("lstSel")), QStringList({"受注ID", "受注日", "担当者", "金額", "備考"}));
    EXPECT_EQ(types(list("lstSel")), QList<int>({4, 8, 10, 5, 12}));
    for (const char* rows : {"cmbSitem", "cmbKitem"}) {
        // rows[3] is 'S' in "cmbSitem" and 'K' in "cmbKitem", which gives three search rows and
        // five sort rows.
        for (int i = 0; i < (rows[3] == 'S' ? 3 : 5); ++i) {
            QComboBox* field = at<QComboBox>(rows, i);
            EXPECT_EQ(texts(field), QStringList({"（なし）", "受注ID", "受注日", "担当者", "金額", "備考"}));
            // Index 3 is 担当者, third in lstSel, so its data is 10, the same type code as in the
            // field list.
            EXPECT_EQ(field->itemData(3).toInt(), 10);
            EXPECT_EQ(field->currentIndex(), 0);
        }
    }
    // A row's pattern or order combo stays disabled while that row has no field.
    EXPECT_FALSE(at("cmbPtn", 0)->isEnabled());
    EXPECT_FALSE(at("cmbKptn", 4)->isEnabled());

    // Choosing a query entry drops the " *" from the table name and switches the window to query
    // mode.
    chooseTable("受注一覧 *");
    EXPECT_EQ(window->currentTable(), QStringLiteral("受注一覧"));
    EXPECT_TRUE(window->isQuery());
    EXPECT_EQ(texts(list("lstSel")), QStringList({"受注ID", "担当者"}));
}

// A query linked to a form is refused with a single OK prompt. Both field lists are emptied, but
// the query's name still becomes the current table.
TEST_F(MainWindowTest, AQueryReadingAFormIsRefusedAndTheRowsKeepWhatTheyHeld) {
    open();
    chooseTable("受注");
    choose(at<QComboBox>("cmbSitem", 0), 3);
    at<QLineEdit>("txtKey1", 0)->setText(QStringLiteral("'佐藤'"));
    chooseTable("画面連結 *");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("このクエリーには画面との連結が含まれている為、処理できません"));
    EXPECT_EQ(prompter.shown[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Tolvik for ACCESS"));
    EXPECT_EQ(list("lstSel")->count(), 0);
    EXPECT_EQ(list("lstSelected")->count(), 0);
    EXPECT_EQ(window->currentTable(), QStringLiteral("画面連結"));
    // Search row 0 keeps the field chosen for the previous table (index 3, 担当者) and keeps its key
    // text, and the key box stays enabled.
    EXPECT_EQ(at<QComboBox>("cmbSitem", 0)->currentText(), QStringLiteral("担当者"));
    EXPECT_TRUE(at("txtKey1", 0)->isEnabled());
}

// The message here comes from the database engine, so the test only checks that it is not empty.
// It then checks that a plain table can still be chosen afterwards.
TEST_F(MainWindowTest, AQueryOverAMissingTableReportsTheEnginesMessageAndTheWindowStaysUsable) {
    open();
    chooseTable("消えた表 *");
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_FALSE(prompter.shown[0].text.isEmpty());
    EXPECT_EQ(list("lstSel")->count(), 0);
    chooseTable("得意先");
    EXPECT_EQ(texts(list("lstSel")), QStringList({"得意先ID", "得意先名"}));
}

TEST_F(MainWindowTest, TheListButtonsMoveFieldsWithTheirTypes) {
    open();
    chooseTable("受注");
    // Rows 2 and 0 are selected in that order but arrive in list order, 受注ID before 担当者, each
    // keeping its type code.
    list("lstSel")->item(2)->setSelected(true);
    list("lstSel")->item(0)->setSelected(true);
    click(QStringLiteral("cmdSel"));
    EXPECT_EQ(texts(list("lstSelected")), QStringList({"受注ID", "担当者"}));
    EXPECT_EQ(types(list("lstSelected")), QList<int>({4, 10}));
    EXPECT_TRUE(list("lstSelected")->selectedItems().isEmpty());

    // Moving row 1 up swaps it to row 0, and the moved item stays current and selected.
    list("lstSelected")->item(1)->setSelected(true);
    click(QStringLiteral("cmdUp"));
    EXPECT_EQ(texts(list("lstSelected")), QStringList({"担当者", "受注ID"}));
    EXPECT_EQ(list("lstSelected")->currentRow(), 0);
    EXPECT_TRUE(list("lstSelected")->item(0)->isSelected());

    // Item 0 is still selected, so selecting item 1 makes two selections and the move down is
    // refused with a prompt.
    list("lstSelected")->item(1)->setSelected(true);
    click(QStringLiteral("cmdDOwn"));
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("複数選択の場合は位置の入れ替えはできません"));
    EXPECT_EQ(texts(list("lstSelected")), QStringList({"担当者", "受注ID"}));

    // Cancel-all appends the chosen fields after the ones left in lstSel, in their lstSelected
    // order: 担当者 then 受注ID.
    click(QStringLiteral("cmdCanAll"));
    EXPECT_EQ(texts(list("lstSel")), QStringList({"受注日", "金額", "備考", "担当者", "受注ID"}));
    EXPECT_EQ(types(list("lstSel")), QList<int>({8, 5, 12, 10, 4}));
}

TEST_F(MainWindowTest, TheRowsFollowTheirFieldAndPattern) {
    open();
    chooseTable("受注");
    // Choosing a field in search row 1 enables the connector group and AND option of row 0 and
    // shows the field's type label. The second key stays off until a range pattern is chosen.
    choose(at<QComboBox>("cmbSitem", 1), 2);  // 受注日
    EXPECT_TRUE(at("Frame1", 0)->isEnabled());
    EXPECT_TRUE(at("optAnd", 0)->isEnabled());
    EXPECT_EQ(at<QLabel>("lblType", 1)->text(), QStringLiteral("(日付型)"));
    EXPECT_FALSE(at("txtKey2", 1)->isEnabled());

    choose(at<QComboBox>("cmbPtn", 1), 6);  // 範囲
    EXPECT_TRUE(at("txtKey2", 1)->isEnabled());
    EXPECT_TRUE(at("cmdDetail", 3)->isEnabled());

    // Setting and then clearing row 0's field disables row 0's connector group, while row 1's key
    // stays enabled.
    choose(at<QComboBox>("cmbSitem", 0), 1);
    choose(at<QComboBox>("cmbSitem", 0), 0);
    EXPECT_FALSE(at("Frame1", 0)->isEnabled());
    EXPECT_TRUE(at("txtKey1", 1)->isEnabled());

    QComboBox* sort = at<QComboBox>("cmbKitem", 2);
    // Choosing a sort field enables its order combo. Delete on the focused box clears it to -1 and
    // disables the order combo again.
    choose(sort, 4);
    EXPECT_TRUE(at("cmbKptn", 2)->isEnabled());
    sort->setFocus();
    QTest::keyClick(sort, Qt::Key_Delete);
    EXPECT_EQ(sort->currentIndex(), -1);
    EXPECT_FALSE(at("cmbKptn", 2)->isEnabled());
}

TEST_F(MainWindowTest, EnterWalksThroughTheRows) {
    open();
    chooseTable("受注");
    choose(at<QComboBox>("cmbSitem", 0), 2);
    choose(at<QComboBox>("cmbSitem", 1), 3);
    // Each step names the control Enter is pressed in and the control expected to get the focus.
    struct Step {
        QString from;
        QString to;
    };
    const Step steps[] = {
        {"txtName", "cmbTable"},       {"cmbTable", "lstSel"},      {"lstSel", "lstSelected"},
        {"lstSelected", "cmbSitem_0"}, {"cmbSitem_0", "cmbPtn_0"},  {"cmbPtn_0", "txtKey1_0"},
        {"txtKey1_0", "optAnd_0"},     {"cmbSitem_2", "cmbKitem_0"}, {"txtKey1_2", "txtKey1_2"},
        {"cmbKitem_4", "cmdSql"},      {"txtMax", "cmdExe"},
    };
    // Checks the limit option first so the count box is in its enabled state like the other steps'
    // origins.
    at<QRadioButton>("optMax", 0)->click();
    for (const Step& step : steps) {
        QWidget* from = at(step.from);
        // Each origin is enabled by hand so that it can take the focus, even when its row would
        // otherwise keep it disabled.
        from->setEnabled(true);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // In this run, Enter in txtKey1_2 leaves the focus there, Enter in the last sort field
        // jumps to cmdSql, and Enter in the count box jumps to cmdExe.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), step.to) << step.from.toStdString();
    }
}

TEST_F(MainWindowTest, TheMaximumCountTakesFiveDigitsAndFollowsItsOptions) {
    open();
    auto* max = at<QLineEdit>(QStringLiteral("txtMax"));
    // Checking the limit option takes the box's design value 16383 into MaxCount.
    at<QRadioButton>("optMax", 0)->click();
    EXPECT_EQ(state.MaxCount, 16383);
    max->setFocus();
    max->clear();
    // Letters and the minus sign are rejected and input stops at five digits, so "12a-3456"
    // becomes "12345".
    QTest::keyClicks(max, QStringLiteral("12a-3456"));
    EXPECT_EQ(max->text(), QStringLiteral("12345"));
    EXPECT_EQ(state.MaxCount, 16383);  // editing alone changes nothing
    // The no-limit option sets MaxCount to 0 and disables the box but leaves its text, so checking
    // the limit option again reads back 12345.
    at<QRadioButton>("optMax", 1)->click();
    EXPECT_EQ(state.MaxCount, 0);
    EXPECT_FALSE(max->isEnabled());
    EXPECT_EQ(max->text(), QStringLiteral("12345"));
    at<QRadioButton>("optMax", 0)->click();
    EXPECT_EQ(state.MaxCount, 12345);
}

TEST_F(MainWindowTest, ALoadedSetUpComesBackPackedWithItsTypesConnectorsAndLimit) {
    state.Query.TableName = QStringLiteral("受注");
    // The first item is a computed name. The third names a field the table lacks; it is skipped
    // and reported in the status line.
    state.Query.Items = {{QStringLiteral("件数:カウント<受注ID>")}, {QStringLiteral("担当者")}, {QStringLiteral("消えた項目")}};
    state.Query.Searches = {{QStringLiteral("受注日"), 6, QStringLiteral("#2024/04/01#"), QStringLiteral("#2024/04/30#"), 1},
                            {QStringLiteral("担当者"), 0, QStringLiteral("'佐藤'"), QString(), 0}};
    // The first sort key has an empty field name and the second sorts 金額 with order 1.
    state.Query.Keys = {{QString(), 0}, {QStringLiteral("金額"), 1}};
    state.ExcelMaxRows = 1000;
    state.SqlDisp = 0;
    state.HeaderOn = 1;
    openWithLoadedSetup();
    EXPECT_EQ(combo("cmbTable")->currentText(), QStringLiteral("受注"));
    EXPECT_EQ(texts(list("lstSelected")), QStringList({"件数:カウント<受注ID>", "担当者"}));
    // The computed item gets 4, the type of 受注ID. Fields already chosen are missing from lstSel,
    // leaving 受注日, 金額 and 備考.
    EXPECT_EQ(types(list("lstSelected")), QList<int>({4, 10}));
    EXPECT_EQ(texts(list("lstSel")), QStringList({"受注日", "金額", "備考"}));

    EXPECT_EQ(at<QComboBox>("cmbSitem", 0)->currentText(), QStringLiteral("受注日"));
    EXPECT_EQ(at<QComboBox>("cmbPtn", 0)->currentIndex(), 6);
    EXPECT_TRUE(at("txtKey2", 0)->isEnabled());
    EXPECT_EQ(at<QLineEdit>("txtKey2", 0)->text(), QStringLiteral("#2024/04/30#"));
    // Connector 1 from the first search row checks optOr; connector 0 on the second row checks
    // optAnd.
    EXPECT_TRUE(at<QRadioButton>("optOr", 0)->isChecked());
    EXPECT_EQ(at<QComboBox>("cmbSitem", 1)->currentText(), QStringLiteral("担当者"));
    EXPECT_TRUE(at<QRadioButton>("optAnd", 1)->isChecked());
    EXPECT_EQ(at<QComboBox>("cmbSitem", 2)->currentIndex(), 0);

    EXPECT_EQ(at<QComboBox>("cmbKitem", 0)->currentIndex(), 0);  // the empty name stays unset
    EXPECT_EQ(at<QComboBox>("cmbKitem", 1)->currentText(), QStringLiteral("金額"));
    EXPECT_EQ(at<QComboBox>("cmbKptn", 1)->currentIndex(), 1);

    EXPECT_FALSE(at<QCheckBox>(QStringLiteral("chkSql"))->isChecked());
    EXPECT_TRUE(at<QCheckBox>(QStringLiteral("chkHeader"))->isChecked());
    // ExcelMaxRows 1000 from the setup checks the limit option and fills both the box and
    // MaxCount.
    EXPECT_TRUE(at<QRadioButton>("optMax", 0)->isChecked());
    EXPECT_EQ(at<QLineEdit>(QStringLiteral("txtMax"))->text(), QStringLiteral("1000"));
    EXPECT_EQ(state.MaxCount, 1000);
    EXPECT_EQ(status(), QStringLiteral("テーブルにない項目を飛ばしました：出力項目「消えた項目」"));

    // querySetup reports 受注日 with type 8, its list type, and marks the limit as on.
    const query::QuerySetup setup = window->querySetup();
    EXPECT_EQ(setup.tableName, QStringLiteral("受注"));
    EXPECT_TRUE(setup.conditions[0].set);
    EXPECT_EQ(setup.conditions[0].fieldType, 8);
    EXPECT_EQ(setup.conditions[0].connector, query::Connector::Or);
    EXPECT_TRUE(setup.limitCount);
}

TEST_F(MainWindowTest, ASaveStoresTheSetUpPackedAsALoadBringsItBack) {
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("件数:カウント<受注ID>")}, {QStringLiteral("担当者")}};
    state.Query.Searches = {{QStringLiteral("受注日"), 6, QStringLiteral("#2024/04/01#"), QStringLiteral("#2024/04/30#"), 1},
                            {QStringLiteral("担当者"), 0, QStringLiteral("'佐藤'"), QString(), 0}};
    state.Query.Keys = {{QString(), 0}, {QStringLiteral("金額"), 1}};
    state.ExcelMaxRows = 1000;
    state.HeaderOn = 1;
    openWithLoadedSetup();
    // The state is wiped after loading, so everything checked after Ptn_Save must have been
    // rebuilt from the widgets.
    state.Query = {};
    state.ExcelMaxRows = 0;

    window->Ptn_Save();
    EXPECT_EQ(state.Query.TableName, QStringLiteral("受注"));
    ASSERT_EQ(state.Query.Items.size(), 2);
    EXPECT_EQ(state.Query.Items[0].ItemText, QStringLiteral("件数:カウント<受注ID>"));
    ASSERT_EQ(state.Query.Keys.size(), 1);  // the unset first sort row is packed away
    EXPECT_EQ(state.Query.Keys[0].FieldName, QStringLiteral("金額"));
    EXPECT_EQ(state.Query.Keys[0].SortOrder, 1);
    ASSERT_EQ(state.Query.Searches.size(), 2);
    EXPECT_EQ(state.Query.Searches[0].Pattern, 6);
    EXPECT_EQ(state.Query.Searches[0].Key2, QStringLiteral("#2024/04/30#"));
    // The range pattern, both keys and the OR connector of the first search row are saved as they
    // were loaded.
    EXPECT_EQ(state.Query.Searches[0].Connector, 1);
    EXPECT_EQ(state.Query.Searches[1].Key1, QStringLiteral("'佐藤'"));
    EXPECT_EQ(state.ExcelMaxRows, 1000);
    EXPECT_EQ(state.HeaderOn, 1);
    EXPECT_EQ(state.SqlDisp, 0);
}

TEST_F(MainWindowTest, TheCreateButtonWritesTheSetUpsRowsToTheCsvFile) {
    open();
    chooseTable("受注");
    list("lstSel")->item(0)->setSelected(true);  // 受注ID
    click(QStringLiteral("cmdSel"));
    // Unchecking chkSql runs without the preview dialog, and chkHeader writes a header line before
    // the data.
    at<QCheckBox>(QStringLiteral("chkSql"))->setChecked(false);
    at<QCheckBox>(QStringLiteral("chkHeader"))->setChecked(true);
    const QString csv = file("出力.csv");
    at<QLineEdit>(QStringLiteral("txtName"))->setText(csv);

    click(QStringLiteral("cmdSql"));

    QFile written(csv);
    // A failed open prints the status line, which holds the run's message.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << status().toStdString();
    const QByteArray content = written.readAll();
    // Compared as raw bytes: the header line comes first, followed by the encoded field name and
    // then ID.
    EXPECT_TRUE(content.startsWith(QByteArray("\x8e\xf3\x92\x8d") + "ID")) << content.toStdString();  // CP932
    // The single data row holds 1, and lines end in CR LF.
    EXPECT_TRUE(content.endsWith("\r\n1\r\n")) << content.toStdString();
}

// The checks empty the status line before they look: a refusal mended and run again leaves
// no message behind, neither in the preview nor after the run.
TEST_F(MainWindowTest, ARefusalMendedAndRunAgainLeavesNoMessage) {
    open();
    chooseTable("受注");
    list("lstSel")->item(0)->setSelected(true);  // 受注ID
    click(QStringLiteral("cmdSel"));
    // 受注ID is a number field left with an empty key, so the run is refused and the message stays
    // in the status line.
    choose(at<QComboBox>("cmbSitem", 0), 1);  // 受注ID, a number
    at<QLineEdit>(QStringLiteral("txtName"))->setText(file("出力.csv"));
    click(QStringLiteral("cmdSql"));
    ASSERT_EQ(status(), QStringLiteral("検索条件を入力してください"));

    at<QLineEdit>("txtKey1", 0)->setText(QStringLiteral("1"));
    // With chkSql checked the run opens the preview as a modal. The callback records the status
    // while the preview is up and then leaves it by cmdCan.
    at<QCheckBox>(QStringLiteral("chkSql"))->setChecked(true);
    QString duringPreview = QStringLiteral("(no preview)");
    test::onNextModal([&](QWidget* preview) {
        duringPreview = status();
        named<QPushButton>(preview, QStringLiteral("cmdCan"))->click();
    });
    click(QStringLiteral("cmdSql"));
    // The preview shows an empty status line, so the earlier refusal was cleared before the checks
    // ran.
    EXPECT_EQ(duringPreview, QString());
    EXPECT_EQ(status(), QStringLiteral("ＣＳＶファイルを作成しました: ") + file("出力.csv"));
    EXPECT_TRUE(QFile::exists(file("出力.csv")));
}

// A bare or relative name is taken in the folder the settings live beside (here the program's,
// which keeps them), never in the folder the program was started from; the status line names
// the whole path written.
TEST_F(MainWindowTest, ABareCsvNameIsWrittenBesideTheSettingsAndNamedInFull) {
    open();
    chooseTable("受注");
    list("lstSel")->item(0)->setSelected(true);  // 受注ID
    click(QStringLiteral("cmdSel"));
    at<QCheckBox>(QStringLiteral("chkSql"))->setChecked(false);
    // The subfolder is created first so that the relative name "月次/出力.csv" has a folder to land
    // in.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("月次")));
    for (const char* typed : {"出力.csv", "月次/出力.csv"}) {
        SCOPED_TRACE(typed);
        at<QLineEdit>(QStringLiteral("txtName"))->setText(QString::fromUtf8(typed));
        click(QStringLiteral("cmdSql"));
        // file() builds a path in the fixture folder. Each name must appear there and must not
        // appear under the process's current directory.
        EXPECT_TRUE(QFile::exists(file(typed)));
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QString::fromUtf8(typed))));
        EXPECT_EQ(status(), QStringLiteral("ＣＳＶファイルを作成しました: ") + file(typed));
    }
}

// The button that started a run has the keyboard focus again when the run has ended, so
// that Space does not ask the exit question.
TEST_F(MainWindowTest, TheFocusReturnsToTheButtonThatStartedTheRun) {
    open();
    chooseTable("受注");
    list("lstSel")->item(0)->setSelected(true);
    click(QStringLiteral("cmdSel"));
    at<QCheckBox>(QStringLiteral("chkSql"))->setChecked(false);
    at<QLineEdit>(QStringLiteral("txtName"))->setText(file("出力.csv"));
    // Each run button is started by Space while it has the focus. After the window is active
    // again, the focus must be back on that same button.
    for (const char* button : {"cmdSql", "cmdExe"}) {
        QWidget* run = at(QString::fromLatin1(button));
        run->setFocus();
        QTest::keyClick(run, Qt::Key_Space);
        EXPECT_TRUE(QFile::exists(file("出力.csv"))) << button;
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get())) << button;
        EXPECT_EQ(QApplication::focusWidget(), run) << button;
    }
}

// A saved table the database does not have leaves the table box unchosen and lstSelected empty.
TEST_F(MainWindowTest, ASetUpForATableTheDatabaseLacksChangesNothing) {
    state.Query.TableName = QStringLiteral("ない表");
    state.Query.Items = {{QStringLiteral("受注ID")}};
    openWithLoadedSetup();
    EXPECT_EQ(combo("cmbTable")->currentIndex(), -1);
    EXPECT_EQ(list("lstSelected")->count(), 0);
}

TEST_F(MainWindowTest, TheExitQuestionsAnswersAndTheSettingsEachLeaves) {
    const QString ini = app::settingsFilePath(folder.path());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Seeds the settings file with a comment line of raw bytes, so any rewrite of the file shows
    // up as a byte difference.
    file.write("; \x90\xdd\x92\xe8\r\n");
    file.close();
    // Reads the whole file, giving an empty array if the file cannot be opened.
    const auto bytes = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    open();
    at<QCheckBox>(QStringLiteral("chkHeader"))->setChecked(true);

    // Cancel keeps the window open and leaves the settings file untouched.
    prompter.answers = {PromptAnswer::Cancel};
    click(QStringLiteral("cmdEnd"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(bytes(), before);

    // No closes the window and the connection without writing the settings, even though chkHeader
    // was changed.
    prompter.answers = {PromptAnswer::No};
    click(QStringLiteral("cmdEnd"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(state.Database, nullptr);

    // The window is built again; a Yes answer writes the settings, and reading them into a fresh
    // AppState shows the database and the header flag.
    open();
    at<QCheckBox>(QStringLiteral("chkHeader"))->setChecked(true);
    prompter.answers = {PromptAnswer::Yes};
    click(QStringLiteral("cmdEnd"));
    EXPECT_FALSE(window->isVisible());
    app::AppState saved;
    app::loadSettings(saved, folder.path());
    EXPECT_EQ(saved.DbName, database());
    EXPECT_EQ(saved.HeaderOn, 1);
}

TEST_F(MainWindowTest, ClosingByTheFrameAsksNothingAndKeepsTheConnection) {
    open();
    // Closing through close() shows no prompt and leaves state.Database set.
    window->close();
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_NE(state.Database, nullptr);
}

TEST_F(MainWindowTest, AFailedReconnectionLeavesAWindowWhoseDatabaseActionsFailWithAMessage) {
    open();
    chooseTable("受注");
    // The dialog closes the connection by a failed "実行", then is left by "閉じる"; the
    // database used before has gone meanwhile.
    test::finishInNextModal([this](QWidget* dialog) {
        named<QLineEdit>(dialog, QStringLiteral("txtDbname"))->setText(file("ない.mdb"));
        named<QLineEdit>(dialog, QStringLiteral("txtCsvname"))->setText(file("out.csv"));
        named<QPushButton>(dialog, QStringLiteral("cmdGo"))->click();
        QFile::remove(database());
        named<QPushButton>(dialog, QStringLiteral("cmdEnd"))->click();
    });
    click(QStringLiteral("cmdEnv"));
    // The first prompt comes from the failed run inside the dialog and the second from the failed
    // reconnection.
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("ＤＢの復旧再接続に失敗しました。\r処理を終了します"));
    EXPECT_TRUE(window->isVisible());
    // The window stays open and DbName is back to the database used before the dialog.
    EXPECT_EQ(state.DbName, database());

    // With no connection, choosing a table shows a third prompt and leaves lstSel empty.
    chooseTable("受注");
    ASSERT_EQ(prompter.shown.size(), 3);
    EXPECT_EQ(list("lstSel")->count(), 0);
}

TEST_F(MainWindowTest, ChoosingTheSameDatabaseAgainKeepsTheListsAndChoices) {
    open();
    chooseTable("受注");
    list("lstSel")->item(0)->setSelected(true);
    click(QStringLiteral("cmdSel"));
    // Leaving the dialog by cmdEnd without a run keeps the connection and the chosen fields, and
    // shows no prompt.
    test::finishInNextModal([](QWidget* dialog) { named<QPushButton>(dialog, QStringLiteral("cmdEnd"))->click(); });
    click(QStringLiteral("cmdEnv"));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(texts(list("lstSelected")), QStringList({"受注ID"}));
    EXPECT_EQ(state.Database->path(), database());
}

TEST_F(MainWindowTest, RowControlsAreNamedForAScreenReader) {
    open();
    // Row indexes are 0-based but names count from 1, so search row 0 is read as 検索条件1 and sort
    // row 1 as ソートキー2.
    EXPECT_EQ(at("cmbSitem", 0)->accessibleName(), QStringLiteral("検索条件1 項目"));
    EXPECT_EQ(at("txtKey1", 2)->accessibleName(), QStringLiteral("検索条件3 キー1"));
    EXPECT_EQ(at("cmbKptn", 1)->accessibleName(), QStringLiteral("ソートキー2 順序"));
    EXPECT_EQ(at(QStringLiteral("txtName"))->accessibleName(), QStringLiteral("ＣＳＶファイル名"));
    EXPECT_EQ(at(QStringLiteral("cmbTable"))->accessibleName(), QStringLiteral("テーブル名"));
    EXPECT_EQ(at(QStringLiteral("cmdExe"))->accessibleName(), QStringLiteral("ＣＳＶファイル作成後、起動"));
}

// A label that shows a value is read by the value; its caption is only its description.
TEST_F(MainWindowTest, TheStatusLineAndTheTypeLabelsAreReadByWhatTheyShow) {
    open();
    chooseTable("受注");
    choose(at<QComboBox>("cmbSitem", 0), 2);
    // No output field is chosen, so the run is refused and its message lands in lblMsg.
    click(QStringLiteral("cmdSql"));
    const auto spoken = [](QWidget* control, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(control)->text(text);
    };
    EXPECT_EQ(spoken(at(QStringLiteral("lblMsg")), QAccessible::Name), QStringLiteral("選択項目は最低１項目選んでください"));
    EXPECT_EQ(spoken(at(QStringLiteral("lblMsg")), QAccessible::Description), QStringLiteral("メッセージ"));
    EXPECT_EQ(spoken(at("lblType", 0), QAccessible::Name), QStringLiteral("(日付型)"));
    EXPECT_EQ(spoken(at("lblType", 0), QAccessible::Description), QStringLiteral("検索条件1 型"));
}

// Dialogs are children of the main window; its bold captions and larger boxes stay its own.
TEST_F(MainWindowTest, TheMainWindowsStyleRulesStayInIt) {
    open();
    EXPECT_TRUE(at(QStringLiteral("Label1"))->font().bold());
    EXPECT_TRUE(at(QStringLiteral("cmdEnd"))->font().bold());
    // Both dialogs are parented to the main window, and ensurePolished applies the styles before
    // their fonts are read.
    DatabaseSelectionDialog selection(context, window.get());
    selection.ensurePolished();
    EXPECT_FALSE(named(&selection, QStringLiteral("Label1"))->font().bold());
    ExcelConversionDialog excel(context, launcher, file("出力.csv"), window.get());
    excel.ensurePolished();
    EXPECT_FALSE(named(&excel, QStringLiteral("Label2"))->font().bold());
    // The Excel dialog's txtMax shares its name with the main window's enlarged box but gets the
    // same point size as its own txtSheet.
    EXPECT_EQ(named(&excel, QStringLiteral("txtMax"))->font().pointSizeF(), named(&excel, QStringLiteral("txtSheet"))->font().pointSizeF());
}

// A long field name is cut by its box: the list opens wide enough for it, and the box's tool
// tip gives it whole.
TEST_F(MainWindowTest, ARowsFieldListShowsLongNamesWhole) {
    // Builds a one-table database whose single text field has a long name, then opens the window
    // the same way openAs does, without PTN_SET.
    mkmdb::Database db;
    db.addTable("長い", {{"得意先の正式名称（登記簿上の商号をそのまま記載）", mkmdb::dbText, 100}});
    const QString path = file("長い.mdb");
    ASSERT_TRUE(db.write(path.toStdString()).ok());
    state.DbName = path;
    ASSERT_EQ(app::MDB_Open(state), 0);
    window = std::make_unique<MainWindow>(context, desktop);
    showAndActivate(window.get());
    chooseTable("長い");
    QComboBox* field = at<QComboBox>("cmbSitem", 0);
    choose(field, 1);
    const QString name = QStringLiteral("得意先の正式名称（登記簿上の商号をそのまま記載）");
    EXPECT_EQ(field->toolTip(), name);
    // The name is wider than the combo box, so the box cuts it, while the popup view's minimum
    // width is at least the name's full width.
    EXPECT_GT(field->view()->fontMetrics().horizontalAdvance(name), field->width()) << "the box cuts the name";
    EXPECT_GE(field->view()->minimumWidth(), field->view()->fontMetrics().horizontalAdvance(name));
}

}  // namespace
