#include "condfile/condition_file.h"

#include "common/codepage.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace tolvik::condfile;

QByteArray seedFile() {
    tolvik::app::AppState state;
    state.CondComment = QStringLiteral("月次の売上");
    state.DbName = QStringLiteral("/data/販売.mdb");
    state.Query.TableName = QStringLiteral("受注");
    state.Query.Items = {{QStringLiteral("得意先")}, {QStringLiteral("件数:カウント<受注番号>")}};
    state.Query.Keys = {{QStringLiteral("得意先"), 1}, {QStringLiteral("受注日"), 0}};
    state.Query.Searches = {
        {QStringLiteral("受注日"), 6, QStringLiteral("#%%TODAY-1M%%#"), QStringLiteral("#%%TODAY%%#"), 1},
        {QStringLiteral("得意先"), 7, QStringLiteral("'*商事*'"), QString(), 0}};
    state.ExcelMaxRows = 100;
    QString text;
    for (const QString& line : conditionFileLines(state)) text += line + QStringLiteral("\r\n");
    return tolvik::CodePage::cp932().encode(text).bytes;
}

// Pieces that steer a mutation toward the reader's interesting paths.
const QByteArray kPieces[] = {
    "\r", "\n", "\r\n", " 32767", "-1", "70000", " 5 ", "[TOLVIK END]", "[TOLVIK START]", "\x82", "\xff", "",
    tolvik::CodePage::cp932().encode(u"[検索情報]").bytes, tolvik::CodePage::cp932().encode(u"[キー情報]").bytes,
    tolvik::CodePage::cp932().encode(u"[項目情報]").bytes, tolvik::CodePage::cp932().encode(u"[コメント]").bytes,
};

QByteArray mutate(QByteArray bytes, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step) {
        const qsizetype at = bytes.isEmpty() ? 0 : static_cast<qsizetype>(random() % bytes.size());
        switch (random() % 5) {
        case 0:  // truncate
            bytes.truncate(at);
            break;
        case 1:  // flip a byte
            if (!bytes.isEmpty()) bytes[at] = static_cast<char>(random());
            break;
        case 2:  // insert a piece
            bytes.insert(at, kPieces[random() % std::size(kPieces)]);
            break;
        case 3:  // drop a run
            bytes.remove(at, static_cast<qsizetype>(random() % 40));
            break;
        case 4:  // repeat a run
            bytes.insert(at, bytes.mid(at, static_cast<qsizetype>(random() % 80)));
            break;
        }
    }
    return bytes;
}

qsizetype totalText(const tolvik::app::AppState& state) {
    qsizetype total = state.CondComment.size() + state.DbName.size() + state.CsvFile.size() +
                      state.ExcelFile.size() + state.Query.TableName.size() + state.SheetName.size();
    for (const tolvik::app::ItemInfo& item : state.Query.Items) total += item.ItemText.size();
    for (const tolvik::app::KeyInfo& key : state.Query.Keys) total += key.FieldName.size();
    for (const tolvik::app::SearchInfo& search : state.Query.Searches)
        total += search.FieldName.size() + search.Key1.size() + search.Key2.size();
    return total;
}

// Mutated and truncated files never crash or hang the reader, and what it makes of them is
// never larger than the file: no list has more entries than the file has lines, and the
// texts together hold no more characters than the file has bytes.
TEST(ConditionFileReaderFuzz, MutatedFilesStayWithinTheirSize) {
    const QByteArray seed = seedFile();
    std::mt19937 random(20240305);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        const QByteArray bytes = mutate(seed, random);
        const auto content = parseConditionFile(bytes);
        if (!content.ok()) {
            EXPECT_EQ(content.error().number, kNotConditionFile);
            continue;
        }
        ++accepted;
        tolvik::app::AppState state;
        applyConditionFile(*content, state);
        const qsizetype lines = bytes.count('\r') + 1;
        EXPECT_LE(state.Query.Items.size(), lines);
        EXPECT_LE(state.Query.Keys.size(), 5);
        EXPECT_LE(state.Query.Searches.size(), 3);
        EXPECT_LE(totalText(state), bytes.size());
    }
    // A third of the mutations leave a whole file (the rest cut it or break a count or a code,
    // which is refused), so the reader's inner paths were exercised.
    EXPECT_GT(accepted, 1000);
}

}  // namespace
