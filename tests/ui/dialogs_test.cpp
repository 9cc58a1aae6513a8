// The value picker, the extended field settings dialog, the SQL preview and the progress
// window, driven through their controls.

#include "modal_driver.h"
#include "mkmdb.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"
#include "query/build_sql.h"
#include "ui/extend_dialog.h"
#include "ui/sql_preview_dialog.h"
#include "ui/status_window.h"
#include "ui/value_picker_dialog.h"

#include "mdb/database.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

// Row texts in list order.
QStringList texts(const QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
    return all;
}

// 受注 with a text field holding a Null, an empty text and an apostrophe, and a date field.
class ValuePicker : public testing::Test {
protected:
    // Builds a database with a text field, a date field and a number field that is Null in every
    // row. The rows give a duplicate customer, a value holding an apostrophe, a Null customer and
    // a Null date.
    void SetUp() override {
        mkmdb::Database fixture;
        auto& orders = fixture.addTable("受注", {{"得意先", mkmdb::dbText, 20}, {"受注日", mkmdb::dbDate},
                                               {"空", mkmdb::dbLong}});
        orders.addRow({"山田商事", mkmdb::dateTime(2024, 1, 31), mkmdb::null});
        orders.addRow({"3'5", mkmdb::dateTime(2024, 1, 31), mkmdb::null});
        orders.addRow({mkmdb::null, mkmdb::dateTime(2024, 2, 1, 9, 30), mkmdb::null});
        orders.addRow({"山田商事", mkmdb::null, mkmdb::null});
        // A stored query of the customer field that leaves out the apostrophe row; inside the SQL
        // literal the quote is doubled.
        mkmdb::SelectQuery list;
        list.sources = {{"受注", ""}};
        list.columns = {{"[受注].[得意先]", ""}};
        list.where = "[受注].[得意先]<>'3''5'";
        fixture.addQuery("受注一覧", list);
        const QString path = dir.filePath(QStringLiteral("受注.mdb"));
        ASSERT_TRUE(fixture.write(path.toStdString()).ok());
        // The database is opened from the written file; a failure shows the opener's own message.
        auto database = mdb::Database::open(path);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        state.Database = *database;
    }

    // Opens the picker as a "内容" button does and lets `act` work in it.
    std::optional<QString> pick(const QString& table, const QString& field, mdb::TypeCode type,
                                std::function<void(QWidget*)> act) {
        // The work is queued before pickKeyText, because pickKeyText runs the picker modally and
        // returns only once `act` has closed it; the result is the key text, or nullopt when
        // nothing is chosen.
        test::onNextModal(std::move(act));
        return ui::pickKeyText(context, clock, nullptr, table, field, type);
    }

    QTemporaryDir dir;
    app::AppState state;
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    // The fixed date keeps anything the picker derives from today the same on every run.
    FixedClock clock{QDate(2024, 3, 5)};
    ui::WindowContext context{state, prompter, fileDialogs, dir.path()};
};

// Same lookup as in the other window tests: a missing child adds a failure naming it and returns
// null.
template <class T>
T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Requires exactly one exact match; the ASSERT returns from this function only, and the test
// continues.
void chooseValue(QWidget* picker, const QString& value, bool doubleClick) {
    auto* list = child<QListWidget>(picker, "lstData");
    const QList<QListWidgetItem*> found = list->findItems(value, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << value.toStdString();
    list->setCurrentItem(found[0]);
    // Emitting the signal stands in for a real double click on the item.
    if (doubleClick)
        emit list->itemDoubleClicked(found[0]);
    else
        child<QPushButton>(picker, "cmdOk")->click();
}

// Four rows give two entries: the duplicate customer appears once and the Null is left out.
TEST_F(ValuePicker, ListsTheFieldsValuesWithoutNullsAndDelimitsThePickByType) {
    QStringList listed;
    const auto key = pick(QStringLiteral("受注"), QStringLiteral("得意先"), mdb::dbText, [&](QWidget* picker) {
        listed = texts(child<QListWidget>(picker, "lstData"));
        chooseValue(picker, QStringLiteral("3'5"), false);
    });
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains(QStringLiteral("山田商事")));
    // A text key is wrapped in single quotes without doubling the inner apostrophe.
    EXPECT_EQ(key, QStringLiteral("'3'5'"));

    const auto date = pick(QStringLiteral("受注"), QStringLiteral("受注日"), mdb::dbDate, [&](QWidget* picker) {
        listed = texts(child<QListWidget>(picker, "lstData"));
        chooseValue(picker, QStringLiteral("2024/01/31"), true);
    });
    // A date with a time shows it with a one-digit hour; a date key is wrapped in # signs.
    EXPECT_EQ(listed, QStringList({"2024/01/31", "2024/02/01 9:30:00"}));
    EXPECT_EQ(date, QStringLiteral("#2024/01/31#"));
}

// The picker is told the table; the set-up kept for the condition file is left alone.
TEST_F(ValuePicker, AStoredQueryIsReadByItsNameWithoutTheMark) {
    state.Query.TableName = QStringLiteral("得意先");
    QStringList listed;
    pick(QStringLiteral("受注一覧 *"), QStringLiteral("得意先"), mdb::dbText, [&](QWidget* picker) {
        listed = texts(child<QListWidget>(picker, "lstData"));
        child<QPushButton>(picker, "cmdCan")->click();
    });
    EXPECT_EQ(listed, QStringList({"山田商事"}));
    EXPECT_EQ(state.Query.TableName, QStringLiteral("得意先"));
}

// Digits as typed, the unit's index in the unit box, the field type, and the key expected.
struct DateCase {
    const char* number;
    int unit;
    mdb::TypeCode type;
    const char* key;
};

class DateOption : public ValuePicker, public testing::WithParamInterface<DateCase> {};

// Choosing the relative-date option disables the value list; the digits are typed as keys, so the
// number box's own input handling applies to them.
TEST_P(DateOption, BuildsTheParameterFromTheTypedDigits) {
    const auto key = pick(QStringLiteral("受注"), QStringLiteral("受注日"), GetParam().type, [](QWidget* picker) {
        child<QRadioButton>(picker, "optSel_1")->click();
        EXPECT_FALSE(child<QListWidget>(picker, "lstData")->isEnabled());
        auto* number = child<QLineEdit>(picker, "txtNum");
        number->setFocus();
        QTest::keyClicks(number, QString::fromUtf8(GetParam().number));
        child<QComboBox>(picker, "cmbTani")->setCurrentIndex(GetParam().unit);
        child<QPushButton>(picker, "cmdOk")->click();
    });
    EXPECT_EQ(key, QString::fromUtf8(GetParam().key));
}

// The delimiters follow the field type: # around a date, quotes around text, none for a long
// number. The typed text shapes the offset, so "007" gives +7 and "40000" gives no offset at all.
INSTANTIATE_TEST_SUITE_P(Cases, DateOption,
                         testing::Values(DateCase{"007", 2, mdb::dbDate, "#%%TODAY+7D%%#"},
                                         DateCase{"40000", 2, mdb::dbDate, "#%%TODAY%%#"},
                                         DateCase{"5", 0, mdb::dbText, "'%%TODAY%%'"},
                                         DateCase{"1x-", 1, mdb::dbDate, "#%%TODAY-1D%%#"},
                                         DateCase{"7", 2, mdb::dbLong, "%%TODAY+7D%%"}));

// Three ways of ending with nothing: OK on a field whose list is empty because every value is
// Null, cancel after a row was chosen, and a field name whose list comes back empty. None of them
// shows a message box.
TEST_F(ValuePicker, LeavingWithoutAChoiceKeepsTheKey) {
    EXPECT_EQ(pick(QStringLiteral("受注"), QStringLiteral("空"), mdb::dbLong,
                   [](QWidget* p) { child<QPushButton>(p, "cmdOk")->click(); }),
              std::nullopt);
    EXPECT_EQ(pick(QStringLiteral("受注"), QStringLiteral("得意先"), mdb::dbText,
                   [](QWidget* p) {
                       child<QListWidget>(p, "lstData")->setCurrentRow(0);
                       child<QPushButton>(p, "cmdCan")->click();
                   }),
              std::nullopt);
    EXPECT_EQ(pick(QStringLiteral("受注"), QStringLiteral("[得意先"), mdb::dbText,
                   [](QWidget* p) {
                       EXPECT_EQ(child<QListWidget>(p, "lstData")->count(), 0);
                       child<QPushButton>(p, "cmdOk")->click();
                   }),
              std::nullopt);
    EXPECT_TRUE(prompter.shown.isEmpty());
}

// With the table or the field missing, a box explains what is missing and no picker opens, since
// no modal work was queued.
TEST_F(ValuePicker, AMissingTableOrFieldIsToldAndThePickerStaysShut) {
    EXPECT_EQ(ui::pickKeyText(context, clock, nullptr, std::nullopt, QStringLiteral("得意先"), mdb::dbText),
              std::nullopt);
    EXPECT_EQ(ui::pickKeyText(context, clock, nullptr, QStringLiteral("受注"), std::nullopt, mdb::dbText),
              std::nullopt);
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("テーブル名を指定してください"));
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("項目名を指定してください"));
    EXPECT_EQ(prompter.shown[1].title, QStringLiteral("Tolvik for ACCESS"));
}

query::ListLine line(const char* text, mdb::TypeCode type) { return {QString::fromUtf8(text), type, false}; }

class ExtendDialogTest : public testing::Test {
protected:
    // One memo line in the field list, and three output lines of text, integer and currency.
    ExtendDialogTest() {
        lists.fields = {line("備考", mdb::dbMemo)};
        lists.outputs = {line("得意先", mdb::dbText), line("数量", mdb::dbInteger), line("金額", mdb::dbCurrency)};
    }

    // setCurrentRow alone does not emit itemClicked, so the signal is emitted to reach the
    // dialog's click handling.
    void clickLine(int row) {
        auto* list = child<QListWidget>(&dialog(), "lstSelected");
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }

    // Built on first use so that it is constructed from the lists the constructor has already
    // filled.
    ui::ExtendDialog& dialog() {
        if (!dialog_) dialog_ = std::make_unique<ui::ExtendDialog>(lists);
        return *dialog_;
    }

    QString shown(const char* label) { return child<QLabel>(&dialog(), label)->text(); }

    query::FieldLists lists;
    std::unique_ptr<ui::ExtendDialog> dialog_;
};

// Clicking the third line fills the editing area with its name and type, no function, and a
// default name built from the line's position.
TEST_F(ExtendDialogTest, RegistersASumOnTheThirdLineInPlace) {
    clickLine(2);
    EXPECT_EQ(shown("lblItem"), QStringLiteral("金額"));
    EXPECT_EQ(shown("lblType"), QStringLiteral("数値(通貨)型"));
    EXPECT_EQ(child<QComboBox>(&dialog(), "cmbExtend")->currentText(), QStringLiteral("(なし)"));
    EXPECT_EQ(child<QLineEdit>(&dialog(), "txtBetu")->text(), QStringLiteral("式3"));
    // Choosing the function and pressing OK rewrites that line in place as name:function<field>,
    // keeps the field's type and empties the editing area.
    child<QComboBox>(&dialog(), "cmbExtend")->setCurrentIndex(1);
    child<QPushButton>(&dialog(), "cmdOK")->click();
    EXPECT_EQ(texts(child<QListWidget>(&dialog(), "lstSelected")),
              QStringList({"得意先", "数量", "式3:合計<金額>"}));
    EXPECT_EQ(dialog().lists().outputs[2].text, QStringLiteral("式3:合計<金額>"));
    EXPECT_EQ(dialog().lists().outputs[2].type, mdb::dbCurrency);
    EXPECT_EQ(shown("lblItem"), QString());
}

// A text line with the function at index 3 is refused on the status line and stays as it was.
TEST_F(ExtendDialogTest, ARefusalIsShownOnTheStatusLine) {
    clickLine(0);
    child<QComboBox>(&dialog(), "cmbExtend")->setCurrentIndex(3);
    child<QPushButton>(&dialog(), "cmdOK")->click();
    EXPECT_EQ(shown("lblMsg"), QStringLiteral("テキスト型の為、算術計算は行えません"));
    EXPECT_EQ(dialog().lists().outputs[0].text, QStringLiteral("得意先"));
}

// Down on the last line changes nothing and keeps the editing area. On the second line it swaps
// that line with the next, empties the area, and the selection follows the moved line.
TEST_F(ExtendDialogTest, DownOnTheLastLineKeepsTheEditingArea) {
    clickLine(2);
    child<QPushButton>(&dialog(), "cmdDOwn")->click();
    EXPECT_EQ(shown("lblItem"), QStringLiteral("金額"));
    clickLine(1);
    child<QPushButton>(&dialog(), "cmdDOwn")->click();
    EXPECT_EQ(shown("lblItem"), QString());
    EXPECT_EQ(texts(child<QListWidget>(&dialog(), "lstSelected")), QStringList({"得意先", "金額", "数量"}));
    EXPECT_EQ(child<QListWidget>(&dialog(), "lstSelected")->selectedItems().first()->text(), QStringLiteral("数量"));
}

// The close button is pressed once exec starts; the lists that come back equal the ones given.
TEST_F(ExtendDialogTest, ClosingUnchangedGivesTheSameListsBack) {
    test::clickInNextModal(QStringLiteral("cmdEnd"));
    dialog().exec();
    EXPECT_EQ(dialog().lists().fields, lists.fields);
    EXPECT_EQ(dialog().lists().outputs, lists.outputs);
}

// A statement of 64 output fields, longer than the box and without a blank in its select list:
// the dialog keeps its size within the screen, and the statement wraps and scrolls to its end.
TEST(SqlPreview, ALongStatementIsReadWholeInADialogThatFitsTheScreen) {
    // Sixty-four long names and a descending sort on the last, built with a fixed clock.
    query::QuerySetup setup;
    setup.tableName = QStringLiteral("受注明細");
    for (int i = 1; i <= 64; ++i) setup.outputs.append({QStringLiteral("得意先別受注明細の月次集計項目その%1").arg(i), mdb::dbText});
    setup.sorts[0] = {true, QStringLiteral("得意先別受注明細の月次集計項目その64"), query::SortOrder::Descending};
    const QString sql = query::buildSql(setup, FixedClock(QDate(2024, 4, 15)));
    ui::SqlPreviewDialog dialog(sql);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // The frame must lie inside the screen's available area.
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry())) << "the dialog fits the screen";
    auto* statement = dialog.findChild<QPlainTextEdit*>(QStringLiteral("lblSql"));
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->toPlainText(), sql);
    EXPECT_EQ(statement->horizontalScrollBar()->maximum(), 0) << "wrapped, never scrolled sideways";
    EXPECT_GT(statement->verticalScrollBar()->maximum(), 0) << "longer than the box";

    // Scrolling to the bottom must bring the end of the text into the viewport, so the whole
    // statement can be read.
    statement->verticalScrollBar()->setValue(statement->verticalScrollBar()->maximum());
    QTextCursor end = statement->textCursor();
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(statement->viewport()->rect().contains(statement->cursorRect(end)))
        << "the last characters, the sort key, are on screen";
    EXPECT_TRUE(sql.endsWith(QStringLiteral("ORDER BY 得意先別受注明細の月次集計項目その64 DESC")));
    // The accessible value is the whole statement.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(statement)->text(QAccessible::Value), sql);
}

// The counts are read as the numbers they show, their captions as descriptions.
TEST(ProgressWindow, TheCountsAreReadByTheirNumbers) {
    // Opened for 20000, counted to 16383 and closed; the labels are read after close and still
    // carry their numbers as accessible names and their captions as descriptions.
    app::AppState state;
    ui::StatusWindow progress(state);
    progress.open(20000);
    progress.setCount(16383);
    progress.close();
    const auto spoken = [&progress](const char* name, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(progress.findChild<QLabel*>(QString::fromLatin1(name)))->text(text);
    };
    EXPECT_EQ(spoken("lblCount", QAccessible::Name), QStringLiteral("16383"));
    EXPECT_EQ(spoken("lblTotal", QAccessible::Name), QStringLiteral("20000"));
    EXPECT_EQ(spoken("lblCount", QAccessible::Description), QStringLiteral("作成件数"));
    EXPECT_EQ(spoken("lblTotal", QAccessible::Description), QStringLiteral("該当件数"));
}

}  // namespace
