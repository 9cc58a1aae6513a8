// A second reader, written apart from libmdb: the npm package mdb-reader (version 3). Two
// independent readers agreeing on what they read is the best evidence here that the files are
// laid out as Access lays them out. scripts/install-deps.sh installs the package beside its
// dump script; without node or the package, the tests skip and say why.

#include "mdb_read.h"
#include "mkmdb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <optional>

namespace mkmdb {
namespace {

using nlohmann::json;
using test::ReadValue;

const QString kReaderDir = QStringLiteral(TOLVIK_SOURCE_DIR "/tests/mkmdb/second-reader");
const QString kSample = QStringLiteral(TOLVIK_BINARY_DIR "/sample/sample.mdb");

// Empty when node and the package are there to run.
std::string missingReader()
{
    if (QStandardPaths::findExecutable("node").isEmpty())
        return "node is not installed (scripts/install-deps.sh installs it)";
    if (!QFile::exists(kReaderDir + "/node_modules/mdb-reader/package.json"))
        return "mdb-reader is not installed in tests/mkmdb/second-reader (scripts/install-deps.sh "
               "installs it)";
    return {};
}

json dump(const std::string& database)
{
    QProcess node;
    node.start(QStandardPaths::findExecutable("node"),
               {kReaderDir + "/dump.mjs", QString::fromStdString(database)});
    node.waitForFinished(120000);
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
}

int typeCode(const std::string& name)
{
    static const std::map<std::string, int> codes{
        {"boolean", 1}, {"byte", 2},     {"integer", 3},  {"long", 4},
        {"currency", 5}, {"float", 6},   {"double", 7},   {"datetime", 8},
        {"binary", 9},  {"text", 10},    {"ole", 11},     {"memo", 12}};
    const auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}

class SecondReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = missingReader();
        if (!missing.empty())
            GTEST_SKIP() << missing;
    }
};

TEST_F(SecondReader, ReadsEveryTypeAsWritten)
{
    std::string longMemo;
    for (int i = 0; i < 3000; ++i)
        longMemo += "受注メモ";
    Bytes longOle(15000);
    for (size_t i = 0; i < longOle.size(); ++i)
        longOle[i] = uint8_t(i % 251);
    Database db;
    auto& t = db.addTable("全型", {{"可否", dbBoolean}, {"バイト", dbByte}, {"整数", dbInteger},
                                   {"長整数", dbLong}, {"通貨", dbCurrency}, {"単精度", dbSingle},
                                   {"倍精度", dbDouble}, {"日付", dbDate}, {"バイナリ", dbBinary, 4},
                                   {"テキスト", dbText, 30}, {"OLE", dbLongBinary}, {"メモ", dbMemo},
                                   {"非圧縮", dbText, 10, false}});
    t.addRow({true, 200, -1234, 123456789, currency(-1234, -5678), 3.25f, 0.1,
              dateTime(2024, 2, 29, 13, 45, 30), Bytes{0, 1, 0xfe}, "日本語 text", Bytes{7, 8, 9},
              "短いメモ", "plain"});
    t.addRow({false, null, null, null, null, null, null, null, null, null, null, null, null});
    t.addRow({true, 0, 0, 0, Currency{0}, 0.0f, 0.0, dateTime(1900, 1, 1), Bytes{}, "", longOle,
              longMemo, "Müller"});
    QTemporaryDir dir;
    const auto file = dir.filePath("every.mdb").toStdString();
    ASSERT_TRUE(db.write(file).ok());

    const json tables = dump(file);
    ASSERT_TRUE(tables.is_array() && tables.size() == 1) << tables.dump().substr(0, 300);
    const json& table = tables[0];
    EXPECT_EQ(table["name"], "全型");
    std::vector<int> types;
    for (const json& c : table["columns"])
        types.push_back(typeCode(c["type"]));
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 10}));
    EXPECT_EQ(table["columns"][9]["size"], 60);

    auto hex = [](const Bytes& bytes) {
        std::string out;
        for (uint8_t b : bytes) {
            static const char digits[] = "0123456789abcdef";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return json{{"hex", out}};
    };
    const json expected = json::array({
        json::array({true, 200, -1234, 123456789, "-1234.5678", 3.25, 0.1,
                     json{{"date", "2024-02-29T13:45:30.000Z"}}, hex({0, 1, 0xfe}), "日本語 text",
                     hex({7, 8, 9}), "短いメモ", "plain"}),
        json::array({false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr}),
        json::array({true, 0, 0, 0, "0.0000", 0, 0, json{{"date", "1900-01-01T00:00:00.000Z"}},
                     hex({}), "", hex(longOle), longMemo, "Müller"}),
    });
    EXPECT_EQ(table["rows"], expected);
}

// A decimal numeral without trailing zeros after its point.
std::string plainDecimal(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

TEST_F(SecondReader, ReadsDecimalsAndLargeNumbersDigitForDigit)
{
    Column fraction{"小数", dbDecimal};
    fraction.precision = 28;
    fraction.scale = 28;
    Column amount{"金額", dbDecimal};
    amount.precision = 12;
    amount.scale = 3;
    Database db;
    auto& t = db.addTable("精密", {fraction, amount, {"大整数", dbBigInt}});
    t.addRow({"-0.0784734499180612994241100748", "123456789.125", std::numeric_limits<int64_t>::min()});
    t.addRow({"0.0000000000000000000000000001", -4, int64_t(9007199254740993)});
    t.addRow({null, "0.5", null});
    QTemporaryDir dir;
    const auto file = dir.filePath("exact.mdb").toStdString();
    ASSERT_TRUE(db.write(file).ok());

    const json tables = dump(file);
    ASSERT_TRUE(tables.is_array() && tables.size() == 1) << tables.dump().substr(0, 300);
    const json& table = tables[0];
    ASSERT_EQ(table["columns"].size(), 3u);
    EXPECT_EQ(table["columns"][0]["type"], "numeric");
    EXPECT_EQ(table["columns"][2]["type"], "bigint");
    const std::vector<std::vector<std::optional<std::string>>> expected{
        {"-0.0784734499180612994241100748", "123456789.125", "-9223372036854775808"},
        {"0.0000000000000000000000000001", "-4", "9007199254740993"},
        {std::nullopt, "0.5", std::nullopt}};
    ASSERT_EQ(table["rows"].size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t c = 0; c < 3; ++c) {
            const json& cell = table["rows"][r][c];
            SCOPED_TRACE("row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) + ": " + cell.dump());
            if (!expected[r][c]) {
                EXPECT_TRUE(cell.is_null());
            } else if (c == 2) {
                EXPECT_EQ(cell["bigint"], *expected[r][c]);
            } else {
                ASSERT_TRUE(cell.is_string());
                EXPECT_EQ(plainDecimal(cell.get<std::string>()), *expected[r][c]);
            }
        }
    }
}

// What each reader makes of one value, brought to a common form.
bool sameValue(const ReadValue& fromLibmdb, const json& fromMdbReader, int type)
{
    if (!fromLibmdb)
        return fromMdbReader.is_null();
    const std::string& text = *fromLibmdb;
    switch (type) {
    case 1:
        return fromMdbReader == (text == "1");
    case 2:
    case 3:
    case 4:
    case 7:
        return fromMdbReader.is_number() && std::stod(text) == fromMdbReader.get<double>();
    case 6:
        return fromMdbReader.is_number() &&
               std::fabs(std::stod(text) - fromMdbReader.get<double>()) <=
                   1e-6 * std::fabs(std::stod(text));
    case 8: {
        if (!fromMdbReader.is_object())
            return false;
        const std::string iso = fromMdbReader.value("date", "");
        return iso.size() >= 19 && iso.substr(0, 10) + " " + iso.substr(11, 8) == text;
    }
    case 9:
    case 11:
        return fromMdbReader.is_object() && fromMdbReader.value("hex", "") == text;
    default:
        return fromMdbReader == text;
    }
}

TEST_F(SecondReader, AgreesWithLibmdbOnTheSampleDatabase)
{
    const json tables = dump(kSample.toStdString());
    ASSERT_TRUE(tables.is_array());
    std::vector<std::string> names;
    for (const json& table : tables)
        names.push_back(table["name"]);
    EXPECT_EQ(names, test::readTableNames(kSample.toStdString()).value_or(std::vector<std::string>{}));
    for (const json& table : tables) {
        const auto read = test::readTable(kSample.toStdString(), table["name"]);
        ASSERT_TRUE(read);
        ASSERT_EQ(table["columns"].size(), read->columns.size());
        for (size_t c = 0; c < read->columns.size(); ++c) {
            EXPECT_EQ(table["columns"][c]["name"], read->columns[c].name);
            EXPECT_EQ(typeCode(table["columns"][c]["type"]), read->columns[c].type);
        }
        ASSERT_EQ(table["rows"].size(), read->rows.size());
        for (size_t r = 0; r < read->rows.size(); ++r) {
            for (size_t c = 0; c < read->columns.size(); ++c) {
                EXPECT_TRUE(sameValue(read->rows[r][c], table["rows"][r][c], read->columns[c].type))
                    << table["name"] << " row " << r + 1 << " column " << read->columns[c].name
                    << ": libmdb " << read->rows[r][c].value_or("Null") << ", mdb-reader "
                    << table["rows"][r][c].dump();
            }
        }
    }
}

}  // namespace
}  // namespace mkmdb
