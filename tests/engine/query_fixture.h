/*
 * Writes a small database file whose stored queries are given directly as catalog rows, and offers
 * a fixture that writes it to a temporary folder and opens it. writeQueryFixture fills one table
 * and then adds each query as a list of rows composed by local lambdas. The select lambda adds the
 * rows that frame a plain select. OpenedQueryFixture::SetUp must pass every assertion before a
 * test reads database.
 */
#pragma once

#include "mdb/database.h"
#include "mkmdb.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolvik::test {

// A small sales database with stored queries over one another: 売上明細 → 大口 → 大口倍額 →
// 大口合計, a sub-select as a source (大口件数, and in Access's older form 大口件数旧式), a cycle (循環A ⇄ 循環B), queries that read
// form controls ("[forms]" and "[Forms]"), declared parameters, a union, a crosstab, a
// crosstab whose headings read itself (交差循環 ⇄ 交差読み) and an action query.
inline bool writeQueryFixture(const QString& path) {
    using mkmdb::QueryRow;
    namespace attr = mkmdb::attr;
    mkmdb::Database db;
    // Columns are a long, a text of 20, a currency and an integer, and each row gives values in
    // that order.
    auto& sales = db.addTable("売上明細", {{"番号", mkmdb::dbLong},
                                           {"得意先", mkmdb::dbText, 20},
                                           {"金額", mkmdb::dbCurrency},
                                           {"年", mkmdb::dbInteger}});
    // Of the whole amounts, 300 and 700 exceed 100 while 50 and 80 fall below it. 大口 and 小口削除
    // split the rows on that bound.
    sales.addRow({1, "東京商事", mkmdb::currency(50), 2023});
    sales.addRow({2, "大阪物産", mkmdb::currency(300), 2023});
    sales.addRow({3, "東京商事", mkmdb::currency(1200, 5000), 2024});
    sales.addRow({4, "名古屋", mkmdb::currency(700), 2024});
    sales.addRow({5, "大阪物産", mkmdb::currency(80), 2024});

    // Fills a QueryRow in the order attribute, flag, first name, second name, expression. Slots
    // left out stay absent values, not empty strings.
    auto row = [](int attribute, std::optional<int> flag = std::nullopt,
                  std::optional<std::string> name1 = std::nullopt,
                  std::optional<std::string> name2 = std::nullopt,
                  std::optional<std::string> expression = std::nullopt) {
        return QueryRow{attribute, flag, std::move(name1), std::move(name2), std::move(expression)};
    };
    // Puts a start row with flag 0 and a type row with flag 1 in front, and an end row at the
    // back. 得意先一覧, 年別集計, 交差循環 and 小口削除 are built without it, so they can carry their own type rows
    // (9, 6, 6 and 5).
    auto select = [&](std::vector<QueryRow> rows) {
        rows.insert(rows.begin(), {row(attr::kStart, 0), row(attr::kType, 1)});
        rows.push_back(row(attr::kEnd));
        return rows;
    };
    // The source name goes in the first name slot.
    auto input = [&](const char* name) { return row(attr::kInput, std::nullopt, name); };
    // The alias goes in the first name slot and the expression last. The flag defaults to 0, and
    // the crosstabs below pass 2, 0 and 1.
    auto column = [&](const char* expression, std::optional<std::string> alias = std::nullopt,
                      int flag = 0) {
        return row(attr::kColumn, flag, std::move(alias), std::nullopt, expression);
    };
    auto where = [&](const char* expression) {
        return row(attr::kWhere, std::nullopt, std::nullopt, std::nullopt, expression);
    };

    db.addQuery("大口", select({input("売上明細"), column("売上明細.番号"),
                                column("売上明細.得意先"), column("売上明細.金額"),
                                where("(((売上明細.金額)>100))")}));
    db.addQuery("大口倍額", select({input("大口"), column("大口.番号"),
                                    column("[大口].[金額]*2", "倍額")}));
    db.addQuery("大口合計", select({input("大口倍額"), column("Sum(大口倍額.倍額)", "合計")}));
    // The sub-select text sits in the first name slot, with the alias 大 second. 大口件数旧式 keeps the
    // alias second but moves the text to the expression slot.
    db.addQuery("大口件数", select({row(attr::kInput, std::nullopt,
                                        "SELECT 番号 FROM 売上明細 WHERE 金額 > 100", "大"),
                                    column("Count(*)", "件数")}));
    db.addQuery("大口件数旧式", select({row(attr::kInput, std::nullopt, std::nullopt, "大",
                                            "SELECT 番号 FROM 売上明細 WHERE 金額 > 100"),
                                        column("Count(*)", "件数")}));
    // 循環A and 循環B each read the other, a cycle of two.
    db.addQuery("循環A", select({input("循環B"), column("循環B.*")}));
    db.addQuery("循環B", select({input("循環A"), column("循環A.*")}));
    // 画面小文字 and 画面大文字 are the same query apart from the casing of the forms prefix.
    db.addQuery("画面小文字", select({input("売上明細"), column("売上明細.番号"),
                                      where("(((売上明細.番号)=[forms]![受注入力]![番号]))")}));
    db.addQuery("画面大文字", select({input("売上明細"), column("売上明細.番号"),
                                      where("(((売上明細.番号)=[Forms]![受注入力]![番号]))")}));
    // A parameter row carries the type code as its flag and the name as its first name, and the
    // where clause refers to that name in brackets.
    db.addQuery("年指定", select({row(attr::kParameter, mkmdb::dbInteger, "対象年"),
                                  input("売上明細"), column("売上明細.番号"),
                                  where("(((売上明細.年)=[対象年]))")}));
    // The second parameter's name is a form-control path without brackets, while the where clause
    // writes the same path with brackets.
    db.addQuery("得意先指定", select({row(attr::kParameter, mkmdb::dbText, "得意先名"),
                                      row(attr::kParameter, mkmdb::dbLong, "Forms!受注入力!番号"),
                                      input("売上明細"), column("売上明細.金額"),
                                      where("(((売上明細.得意先)=[得意先名]) AND "
                                            "((売上明細.番号)>[Forms]![受注入力]![番号]))")}));
    // A union: type 9, a flags row of 3, and two inputs whose expressions hold each part's SQL,
    // then an order by on 得意先.
    db.addQuery("得意先一覧",
                {row(attr::kType, 9), row(attr::kFlags, 3),
                 row(attr::kInput, std::nullopt, std::nullopt, "X7YZ_____1",
                     "SELECT 得意先 FROM 売上明細 WHERE 年=2023"),
                 row(attr::kInput, std::nullopt, std::nullopt, "X7YZ_____2",
                     "SELECT 得意先 FROM 売上明細 WHERE 年=2024"),
                 row(attr::kOrderBy, std::nullopt, std::nullopt, std::nullopt, "得意先")});
    // A crosstab: type 6, where each group-by row's flag (2 or 1) matches the flag of the column
    // it groups.
    db.addQuery("年別集計",
                {row(attr::kType, 6), input("売上明細"),
                 column("売上明細.得意先", std::nullopt, 2),
                 column("Sum(売上明細.金額)", "合計", 0),
                 column("売上明細.年", std::nullopt, 1),
                 row(attr::kGroupBy, 2, std::nullopt, std::nullopt, "売上明細.得意先"),
                 row(attr::kGroupBy, 1, std::nullopt, std::nullopt, "売上明細.年")});
    // Same shape as 年別集計 but reading 交差読み, which selects everything from 交差循環, so the crosstab's
    // source leads back to itself.
    db.addQuery("交差循環",
                {row(attr::kType, 6), input("交差読み"), column("交差読み.得意先", std::nullopt, 2),
                 column("Count(*)", std::nullopt, 0), column("交差読み.年", std::nullopt, 1),
                 row(attr::kGroupBy, 2, std::nullopt, std::nullopt, "交差読み.得意先"),
                 row(attr::kGroupBy, 1, std::nullopt, std::nullopt, "交差読み.年")});
    db.addQuery("交差読み", select({input("交差循環"), column("交差循環.*")}));
    // Type 5 over all columns of 売上明細, with a filter on amounts under 100.
    db.addQuery("小口削除", {row(attr::kType, 5), input("売上明細"),
                             column("売上明細.*"), where("(((売上明細.金額)<100))")});
    // A failed write returns false, and SetUp asserts on it.
    return db.write(path.toStdString()).ok();
}

// The fixture written to a temporary folder and opened, for tests that read it.
class OpenedQueryFixture : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test before any path is built inside a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("queries.mdb"));
        ASSERT_TRUE(writeQueryFixture(path));
        // Reopens the written file through the mdb reader, so tests see what was stored rather
        // than the builder's objects.
        auto opened = mdb::Database::open(path);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        database = *opened;
    }

    // Removes the folder and the file in it when the fixture is destroyed.
    QTemporaryDir dir;
    std::shared_ptr<mdb::Database> database;
};

}  // namespace tolvik::test
