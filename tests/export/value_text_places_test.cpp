// Every place that writes the text of a floating number or a date writes the same text: the
// CSV file, a crosstab's column heading and the engine's conversion to text (CStr, &).

#include "engine/bind/catalog.h"
#include "engine/results/crosstab.h"
#include "engine/results/recordset.h"
#include "export/csv_value_text.h"

#include "support/qt_printers.h"
#include "support/value_text_cases.h"

#include <gtest/gtest.h>

namespace tolvik::exporting {
namespace {

// A database without tables: the statements below read none.
class NoTables final : public engine::Catalog {
public:
    Result<std::optional<engine::TableDef>> table(const QString&) override { return std::optional<engine::TableDef>(); }
    Result<std::optional<engine::StoredQuery>> storedQuery(const QString&) override { return std::optional<engine::StoredQuery>(); }
    Result<std::unique_ptr<engine::RowCursor>> rows(const QString&) override {
        return std::unique_ptr<engine::RowCursor>();
    }
};

// The engine's text of the one value a statement gives.
QString engineText(const QString& sql) {
    NoTables catalog;
    auto rows = engine::Recordset::open(catalog, sql);
    if (!rows) return QStringLiteral("error: ") + rows.error().message;
    const mdb::Value value = (*rows)->value(0);
    const QString* text = std::get_if<QString>(&value);
    return text ? *text : QStringLiteral("not text");
}

TEST(ValueTextPlaces, NumbersReadTheSameEverywhere) {
    for (const auto& c : test::kNumberTexts) {
        const bool single = c.significantDigits == kSingleDigits;
        const mdb::Value value = single ? mdb::Value(float(c.number)) : mdb::Value(c.number);
        const QString expected = QString::fromLatin1(c.text);
        EXPECT_EQ(valueText(value), expected) << c.what;
        EXPECT_EQ(engine::crosstabColumnName(value), expected) << c.what;
        // A Single is given by its text, which reads back as the same Single: CSng refuses
        // the exact value of the largest one.
        const QString literal = single ? expected : QString::number(c.number, 'g', 17);
        const QString sql = single ? QStringLiteral("SELECT CStr(CSng(%1))").arg(literal)
                                   : QStringLiteral("SELECT CStr(CDbl(%1))").arg(literal);
        EXPECT_EQ(engineText(sql), expected) << c.what;
    }
}

TEST(ValueTextPlaces, DatesReadTheSameEverywhere) {
    for (const auto& c : test::kDateTexts) {
        const mdb::Value value = mdb::DateTime{c.days};
        const QString expected = QString::fromLatin1(c.text);
        EXPECT_EQ(valueText(value), expected) << c.what;
        EXPECT_EQ(engine::crosstabColumnName(value), expected) << c.what;
        const QString days = QString::number(c.days, 'g', 17);
        EXPECT_EQ(engineText(QStringLiteral("SELECT CStr(CDate(%1))").arg(days)), expected) << c.what;
        EXPECT_EQ(engineText(QStringLiteral("SELECT CDate(%1) & ''").arg(days)), expected) << c.what;
    }
}

}  // namespace
}  // namespace tolvik::exporting
