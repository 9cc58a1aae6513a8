// What the window tests share: a temporary program folder with a small orders database, the
// state and the scripted seams, and ways to act on controls found by their names.
#pragma once

#include "app/app_state.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/window_context.h"

#include "mkmdb.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvik::test {

class WindowTest : public testing::Test {
protected:
    // SetUp writes a small database file into the temporary folder. A fatal assertion here skips
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        mkmdb::Database db;
        auto& orders = db.addTable("受注", {{"受注ID", mkmdb::dbLong},
                                             {"受注日", mkmdb::dbDate},
                                             {"担当者", mkmdb::dbText, 20},
                                             {"金額", mkmdb::dbCurrency},
                                             {"備考", mkmdb::dbMemo}});
        orders.addRow({1, mkmdb::dateTime(2024, 4, 1), "佐藤", mkmdb::currency(1200), "初回"});
        db.addTable("msys履歴", {{"n", mkmdb::dbLong}});
        db.addTable("得意先", {{"得意先ID", mkmdb::dbLong}, {"得意先名", mkmdb::dbText, 40}});
        db.addQuery("受注一覧", select("受注", {"[受注].[受注ID]", "[受注].[担当者]"}));
        mkmdb::SelectQuery byForm = select("受注", {"[受注].[受注ID]"});
        // The condition refers to [forms]![受注画面]![担当者], which is not a column of any table written
        // here.
        byForm.where = "[受注].[担当者]=[forms]![受注画面]![担当者]";
        db.addQuery("画面連結", byForm);
        // This query selects from 消えた表, and the file has no table of that name.
        db.addQuery("消えた表", select("消えた表", {"*"}));
        ASSERT_TRUE(db.write(database().toStdString()).ok());
    }

    // Each column is paired with an empty string, and the single source is too.
    static mkmdb::SelectQuery select(const char* source, std::initializer_list<const char*> columns) {
        mkmdb::SelectQuery query;
        query.sources = {{source, ""}};
        for (const char* column : columns) query.columns.push_back({column, ""});
        return query;
    }

    QString database() const { return folder.filePath(QStringLiteral("受注.mdb")); }
    QString file(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    template <class T = QWidget>
    static T* named(QWidget* window, const QString& name) {
        // EXPECT rather than ASSERT: a missing control records a failure and returns nullptr, and
        // the test goes on.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Chooses an entry as the user does, which runs the combo's click handling.
    static void choose(QComboBox* combo, int index) {
        // setCurrentIndex alone emits only currentIndexChanged, so activated is emitted by hand
        // after it, and its handlers read the new entry.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    static void showAndActivate(QWidget* window) {
        window->show();
        window->activateWindow();
        // An ASSERT in a helper returns only from the helper, so the caller keeps running after a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // The members are built in declaration order, so folder and state exist before context is
    // built from them.
    QTemporaryDir folder;
    app::AppState state;
    ScriptedPrompter prompter;
    ScriptedFileDialogs fileDialogs;
    ui::WindowContext context{state, prompter, fileDialogs, folder.path()};
};

}  // namespace tolvik::test
