// The row layout takes rows apart as libmdb does: the same fields from every row libmdb reads,
// and a refusal for every row libmdb refuses.
#include "mdb/row_layout.h"

#include "mkmdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

using namespace tolvik::mdb;

namespace {

// Sends stderr to /dev/null for as long as it lives.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

// Rows near the shapes real ones have: a column count and a variable column count close to the
// table's, offsets around the row's length, over random bytes; now and then any count at all, or
// one whose null mask just fits the row or just does not.
void expectTheSameFields(MdbHandle& mdb, std::string name) {
    MdbTableDefPtr table(mdb_read_table_by_name(&mdb, name.data(), MDB_TABLE));
    ASSERT_TRUE(table);
    mdb_read_columns(table.get());
    RowLayout layout(*table);

    const int pageSize = mdb.fmt->pg_size;
    const unsigned columns = table->num_cols;
    const unsigned varColumns = table->num_var_cols;
    std::mt19937 random(26);
    auto below = [&](unsigned n) { return unsigned(random() % n); };
    auto put16 = [&](size_t at, unsigned value) {
        if (at + 1 >= size_t(pageSize)) return;
        mdb.pg_buf[at] = static_cast<unsigned char>(value);
        mdb.pg_buf[at + 1] = static_cast<unsigned char>(value >> 8);
    };
    // Past the page, libmdb reads a null mask from the second page buffer, which holds zeros here.
    std::memset(mdb.alt_pg_buf, 0, sizeof mdb.alt_pg_buf);
    std::vector<MdbField> theirs(columns), ours(columns);
    int read = 0, refused = 0;
    for (int i = 0; i < 100000; ++i) {
        if (i % 1000 == 0)
            for (int b = 0; b < pageSize; ++b) mdb.pg_buf[b] = static_cast<unsigned char>(random());
        // Rows at the page's start too, where the null mask can reach the row's first bytes.
        const int start = int(below(10) == 0 ? below(16) : below(unsigned(pageSize) - 1));
        const size_t size = 1 + below(std::min(300u, unsigned(pageSize - start)));
        const size_t end = size_t(start) + size - 1;
        const unsigned rowColumns = below(20) == 0   ? below(65536)
                                    : below(20) == 0 ? 8 * unsigned(end) - 8 * below(3)
                                                     : columns - 2 + below(5);
        put16(size_t(start), rowColumns);
        const size_t mask = (rowColumns + 7) / 8;
        const unsigned rowVarColumns = below(20) == 0 ? below(65536) : varColumns + below(5) - std::min(varColumns, 2u);
        if (end >= mask + 1) put16(end - mask - 1, rowVarColumns);
        for (unsigned v = 0; v <= varColumns + 2 && end >= mask + 3 + 2 * v; ++v)
            put16(end - mask - 3 - 2 * v, below(unsigned(size) + 8));

        const bool libmdbReads = mdb_crack_row(table.get(), start, size, theirs.data()) >= 0;
        const bool layoutReads = layout.crack(mdb.pg_buf, pageSize, start, size, ours.data());
        ASSERT_EQ(layoutReads, libmdbReads) << "row at " << start << ", " << size << " bytes";
        if (!libmdbReads) {
            ++refused;
            continue;
        }
        ++read;
        for (unsigned c = 0; c < columns; ++c) {
            SCOPED_TRACE(::testing::Message() << "row at " << start << ", " << size << " bytes, column " << c);
            ASSERT_EQ(ours[c].start, theirs[c].start);
            ASSERT_EQ(ours[c].siz, theirs[c].siz);
            ASSERT_EQ(ours[c].is_null, theirs[c].is_null);
            ASSERT_EQ(ours[c].is_fixed, theirs[c].is_fixed);
            ASSERT_EQ(ours[c].colnum, theirs[c].colnum);
            ASSERT_EQ(ours[c].value, theirs[c].value);
        }
    }
    // Both kinds of row were met often enough to mean something.
    EXPECT_GT(read, 5000);
    EXPECT_GT(refused, 5000);
}

// Each over a table with text and memo columns and over one of fixed columns alone.
TEST(RowLayout, TakesEveryRowApartAsLibmdbDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("layout.mdb")).toStdString();
    mkmdb::Database description;
    description.addTable("mixed", {{"id", mkmdb::dbLong}, {"name", mkmdb::dbText, 50}, {"day", mkmdb::dbDate},
                                   {"note", mkmdb::dbMemo}, {"n", mkmdb::dbInteger}, {"code", mkmdb::dbText, 10},
                                   {"done", mkmdb::dbBoolean}, {"rate", mkmdb::dbDouble}});
    description.addTable("fixed", {{"id", mkmdb::dbLong}, {"day", mkmdb::dbDate}, {"done", mkmdb::dbBoolean}});
    ASSERT_TRUE(description.write(path).ok());

    MdbHandlePtr mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    ASSERT_TRUE(mdb && mdb_read_catalog(mdb.get(), MDB_ANY));
    ASSERT_FALSE(IS_JET3(mdb.get()));
    // libmdb warns on stderr about each row it refuses: thousands of them here.
    QuietStderr quiet;
    for (std::string name : {"mixed", "fixed"}) {
        SCOPED_TRACE(name);
        expectTheSameFields(*mdb, name);
    }
}

}  // namespace
