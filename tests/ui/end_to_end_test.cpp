// The program as a user meets it: started as main() starts it (with scripted seams), a set-up
// filled in through the main window's controls, "作成" pressed; the CSV file must be the one
// tolvik-cli run writes for a condition file holding the same set-up.

#include "modal_driver.h"
#include "mkmdb.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"
#include "support/quiet_screen_saver.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_launcher.h"
#include "support/scripted_prompter.h"
#include "ui/program.h"

#include "app/settings.h"
#include "common/codepage.h"
#include "condfile/condition_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tolvik;

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Chooses a combo's entry by its text as the user does, which runs its click handling.
void choose(QWidget* window, const QString& comboName, const QString& entry) {
    auto* combo = window->findChild<QComboBox*>(comboName);
    ASSERT_NE(combo, nullptr) << comboName.toStdString();
    const int index = combo->findText(entry);
    ASSERT_GE(index, 0) << comboName.toStdString() << ": " << entry.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void type(QWidget* window, const QString& boxName, const QString& text) {
    auto* box = window->findChild<QLineEdit*>(boxName);
    ASSERT_NE(box, nullptr) << boxName.toStdString();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// 受注: every kind of value the CSV file quotes or leaves bare, Nulls, a time of day, and a
// name holding a double quote, which asks the double-quote question.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        mkmdb::Database fixture;
        auto& orders = fixture.addTable("受注", {{"受注ID", mkmdb::dbLong},
                                                  {"受注日", mkmdb::dbDate},
                                                  {"得意先", mkmdb::dbText, 30},
                                                  {"金額", mkmdb::dbCurrency},
                                                  {"単価", mkmdb::dbDouble},
                                                  {"数量", mkmdb::dbInteger},
                                                  {"済", mkmdb::dbBoolean},
                                                  {"備考", mkmdb::dbMemo}});
        orders.addRow({1, mkmdb::dateTime(2024, 4, 1), "山田商事", mkmdb::currency(1200), 12.5, 3, true, "初回"});
        orders.addRow({2, mkmdb::dateTime(2024, 4, 3, 14, 5, 9), "佐藤\"工務店", mkmdb::currency(2000), 0.1, 7,
                       false, mkmdb::null});
        orders.addRow({3, mkmdb::dateTime(2024, 4, 2), mkmdb::null, mkmdb::currency(1000), 1e21, mkmdb::null, true,
                       "二行目"});
        orders.addRow({4, mkmdb::dateTime(2024, 3, 31), "鈴木", mkmdb::currency(5000, 5000), -2.25, 1, false, "済み"});
        orders.addRow({5, mkmdb::dateTime(2024, 4, 5), "高橋", mkmdb::currency(999, 9900), 3.0, 2, true, "少額"});
        ASSERT_TRUE(fixture.write(database.toStdString()).ok());

        // The settings beside the program name the database, so the selection offers it.
        app::AppState settings;
        settings.DbName = database;
        settings.CsvFile = folder.filePath(QStringLiteral("前回.csv"));
        settings.HeaderOn = 1;
        ASSERT_TRUE(app::saveSettings(settings, folder.path()).ok());
    }

    QTemporaryDir folder;
    QString database = folder.filePath(QStringLiteral("受注.mdb"));
    test::ScriptedPrompter prompter;
    test::ScriptedFileDialogs fileDialogs;
    test::ScriptedLauncher launcher;
    FixedClock clock{QDate(2024, 4, 15)};
    test::QuietScreenSaver screenSaver;
};

TEST_F(EndToEnd, TheCreateButtonWritesWhatTheCommandLineWritesForTheSameSetUp) {
    ui::Program program(folder.path(), prompter, fileDialogs, {launcher, clock, screenSaver});
    test::clickInNextModal(QStringLiteral("cmdGo"));
    ASSERT_TRUE(program.start(folder.path()));
    QWidget* window = &program.mainWindow();

    // 受注 with every field, 金額 ≧ 1000, newest first.
    choose(window, QStringLiteral("cmbTable"), QStringLiteral("受注"));
    auto* fields = window->findChild<QListWidget*>(QStringLiteral("lstSel"));
    ASSERT_NE(fields, nullptr);
    fields->selectAll();
    window->findChild<QPushButton*>(QStringLiteral("cmdSel"))->click();
    choose(window, QStringLiteral("cmbSitem_0"), QStringLiteral("金額"));
    choose(window, QStringLiteral("cmbPtn_0"), QStringLiteral("≧"));
    type(window, QStringLiteral("txtKey1_0"), QStringLiteral("1000"));
    choose(window, QStringLiteral("cmbKitem_0"), QStringLiteral("受注日"));
    choose(window, QStringLiteral("cmbKptn_0"), QStringLiteral("降順"));
    window->findChild<QCheckBox*>(QStringLiteral("chkHeader"))->setChecked(true);
    window->findChild<QCheckBox*>(QStringLiteral("chkSql"))->setChecked(false);
    const QString windowCsv = folder.filePath(QStringLiteral("window.csv"));  // typed: ASCII only
    type(window, QStringLiteral("txtName"), windowCsv);

    prompter.answers = {PromptAnswer::No};  // keep the double quote, as tolvik-cli does
    window->findChild<QPushButton*>(QStringLiteral("cmdSql"))->click();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("データ中に[\"]が含まれています。")));

    app::AppState described;
    described.DbName = database;
    described.HeaderOn = 1;
    described.Query.TableName = QStringLiteral("受注");
    for (const char* field : {"受注ID", "受注日", "得意先", "金額", "単価", "数量", "済", "備考"})
        described.Query.Items.append({QString::fromUtf8(field)});
    described.Query.Searches = {{QStringLiteral("金額"), 3, QStringLiteral("1000"), QString(), 0}};
    described.Query.Keys = {{QStringLiteral("受注日"), 1}};
    const QString conditions = folder.filePath(QStringLiteral("同じ条件.tkd"));
    ASSERT_TRUE(condfile::writeConditionFile(conditions, described).ok());
    const QString cliCsv = folder.filePath(QStringLiteral("コマンドから.csv"));
    const test::CliRun cli = test::runCli({QStringLiteral("run"), conditions, QStringLiteral("--csv"), cliCsv,
                                           QStringLiteral("--today"), QStringLiteral("2024-04-15")});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();

    const QByteArray written = readAll(windowCsv);
    EXPECT_EQ(written, readAll(cliCsv));
    EXPECT_EQ(CodePage::cp932().decode(written),
              QStringLiteral("受注ID,受注日,得意先,金額,単価,数量,済,備考\r\n"
                             "2,\"2024/04/03 14:05:09\",\"佐藤\"工務店\",2000,0.1,\"7\",\"False\",\"\"\r\n"
                             "3,\"2024/04/02\",\"\",1000,1E+21,\"\",\"True\",\"二行目\"\r\n"
                             "1,\"2024/04/01\",\"山田商事\",1200,12.5,\"3\",\"True\",\"初回\"\r\n"
                             "4,\"2024/03/31\",\"鈴木\",5000.5,-2.25,\"1\",\"False\",\"済み\"\r\n"));
}

}  // namespace
