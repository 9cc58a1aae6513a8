/*
 * Checks that RowSpool gives back appended rows in their order after rewind, both for a few rows
 * and for enough to spill to a temporary file, and that the file goes away with the spool. Rows
 * are added with append, rewind comes before reading, and read fails once all rows are read.
 */
#include "engine/run/row_spool.h"

#include "support/open_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::engine {
namespace {

// The first value is null; the modulos keep the byte and 16-bit values in range, the text is
// repeated five times to make rows large, and the byte array is empty whenever i is a multiple of
// 7.
std::vector<mdb::Value> rowOf(int i) {
    return {mdb::Value{}, i % 2 == 0, uint8_t(i % 256), int16_t(i % 30000), int32_t(i), Currency{int64_t(i) * 12345},
            float(i) / 3.0f, double(i) / 7.0, mdb::DateTime{45000.25 + i}, QStringLiteral("行 %1 ").arg(i).repeated(5),
            QByteArray(i % 7, char(i))};
}

// Enough rows to go past the part kept in memory, read back twice, as MoveLast and MoveFirst do.
TEST(RowSpool, GivesBackEveryRowAfterSpillingToItsFile) {
    RowSpool spool;
    constexpr int kRows = 30000;
    for (int i = 0; i < kRows; ++i) ASSERT_TRUE(spool.append(rowOf(i)).ok());
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(spool.rewind().ok());
        std::vector<mdb::Value> row;
        for (int i = 0; i < kRows; ++i) {
            ASSERT_TRUE(spool.read(row).ok()) << i;
            ASSERT_EQ(row, rowOf(i)) << "row " << i << " pass " << pass;
        }
    }
}

// The spool's file goes with the spool, its space given back soon after.
TEST(RowSpool, LetsGoOfItsFile) {
    QTemporaryDir folder;
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    // With TMPDIR pointing at the folder, the spool's file is created where the test can look for
    // it.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    {
        RowSpool spool;
        for (int i = 0; i < 30000; ++i) ASSERT_TRUE(spool.append(rowOf(i)).ok());
        ASSERT_TRUE(spool.rewind().ok());
        EXPECT_TRUE(test::holdsAFileIn(folder.path())) << "the rows went to a file there";
    }
    // isNull tells an unset TMPDIR from an empty one, so the variable is restored exactly.
    if (savedTmpdir.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTmpdir);
    EXPECT_TRUE(test::letsGoOfEveryFileIn(folder.path()));
}

TEST(RowSpool, SmallResultsStayInMemory) {
    RowSpool spool;
    ASSERT_TRUE(spool.append(rowOf(1)).ok());
    ASSERT_TRUE(spool.append(rowOf(2)).ok());
    ASSERT_TRUE(spool.rewind().ok());
    std::vector<mdb::Value> row;
    ASSERT_TRUE(spool.read(row).ok());
    EXPECT_EQ(row, rowOf(1));
    ASSERT_TRUE(spool.read(row).ok());
    EXPECT_EQ(row, rowOf(2));
    // A read after the last row fails.
    EXPECT_FALSE(spool.read(row).ok());
}

}  // namespace
}  // namespace tolvik::engine
