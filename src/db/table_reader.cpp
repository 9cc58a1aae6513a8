/*
 * Reads one table row by row and decodes its columns into Values on demand. next() walks the data
 * pages with the same steps as TableCursor::advance, cracking each live row into the cursor's
 * fields and turning a page map that points outside the file into an unrecognised-format error.
 * value() decodes a column once per row and caches it until the next call to next(). Decoding goes
 * by the column's type code, reading little-endian numbers from the page buffer and following long
 * values through the file's pages.
 */
#include "table_reader.h"

#include "db/access_file.h"
#include "db/errors.h"
#include "db/long_value.h"
#include "db/table_cursor.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace tolvik::db {

namespace {

constexpr TypeCode kReplicationId = MDB_REPID;
constexpr TypeCode kDecimal = MDB_NUMERIC;
constexpr TypeCode kComplex = MDB_COMPLEX;
constexpr int kDeletedRow = 0x4000;
constexpr int kOffsetMask = 0x1fff;

// Bytes 01 02 03 04 at the start give "04030201" as the first group, because the first three
// groups are little-endian; bytes 8 to 15 are written in stored order, and the whole text is upper
// case.
QString guidText(const unsigned char* b) {
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(qFromLittleEndian<uint32_t>(b), 8, 16, QLatin1Char('0'))
        .arg(qFromLittleEndian<uint16_t>(b + 4), 4, 16, QLatin1Char('0'))
        .arg(qFromLittleEndian<uint16_t>(b + 6), 4, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b + 8), 2).toHex()))
        .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b + 10), 6).toHex()))
        .toUpper();
}

// A Decimal is a sign byte and a 128-bit magnitude stored as four little-endian 32-bit
// words, the most significant first, scaled by 10^scale.
double decimalValue(const unsigned char* b, int scale) {
    // Words 0, 0, 0, 12345 with scale 2 give 123.45, and a sign byte with its top bit set gives
    // -123.45. Long double keeps more of the 128-bit magnitude before the final narrowing to
    // double.
    long double magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = magnitude * 4294967296.0L + qFromLittleEndian<uint32_t>(b + 1 + 4 * word);
    const long double value = magnitude / std::pow(10.0L, scale);
    return static_cast<double>(b[0] & 0x80 ? -value : value);
}

}  // namespace

// values_ and decoded_ hold one slot per field, indexed by column, so a column must lie in
// 0..columnCount()-1.
TableReader::TableReader(std::shared_ptr<AccessFile> file, QString table,
                         std::unique_ptr<TableCursor> cursor, QList<FieldDef> fields)
    : file_(std::move(file)),
      table_(std::move(table)),
      cursor_(std::move(cursor)),
      fields_(std::move(fields)),
      values_(static_cast<size_t>(fields_.size())),
      decoded_(static_cast<size_t>(fields_.size()), false) {}

TableReader::~TableReader() = default;

const QString& TableReader::tableName() const { return table_; }

const QList<FieldDef>& TableReader::fields() const { return fields_; }

int TableReader::columnCount() const { return static_cast<int>(fields_.size()); }

Result<bool> TableReader::next() {
    // Clears the per-row cache first, so value() decodes afresh even when this call reports the
    // end or an error.
    std::fill(decoded_.begin(), decoded_.end(), false);
    TableCursor& c = *cursor_;
    if (c.finished) return false;
    MdbHandle* mdb = c.handle.get();
    MdbTableDef* table = c.table.get();
    const int rowCountOffset = mdb->fmt->row_count_offset;

    auto nextPage = [&]() -> Result<bool> {
        if (mdb_read_next_dpg(table)) return true;
        c.finished = true;
        // libmdb ends a pass quietly when the page map points past the end of the file: a
        // table that lost its pages is damaged, not short.
        const gint32 wanted = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz),
                                                table->cur_phys_pg);
        if (wanted > 0 && !file_->pages().contains(static_cast<uint32_t>(wanted)))
            return unrecognisedFormat(file_->path());
        return false;
    };

    // The first call loads the first data page, and an empty table ends at once.
    if (!c.started) {
        c.started = true;
        c.row = 0;
        auto more = nextPage();
        if (!more || !*more) return more;
    }
    for (;;) {
        // The row count is read from the current page at the format's offset, so each page is
        // walked from slot 0 up to that count.
        const unsigned rows = static_cast<unsigned>(mdb_get_int16(mdb->pg_buf, rowCountOffset));
        if (c.row >= rows) {
            c.row = 0;
            auto more = nextPage();
            if (!more || !*more) return more;
            continue;
        }
        const int row = static_cast<int>(c.row++);
        int start = 0;
        size_t length = 0;
        // Slots that cannot be located, are empty, carry the deleted flag or fail to crack are
        // skipped silently, so next() stops only on a row whose fields were cracked.
        if (mdb_find_row(mdb, row, &start, &length) == -1 || length == 0) continue;
        if (start & kDeletedRow) continue;
        if (mdb_crack_row(table, start & kOffsetMask, length, c.cracked.data()) < 0) continue;
        return true;
    }
}

// Yes/No columns are never Null: their null-mask bit is the value itself, as decode() reads it.
bool TableReader::isNull(int column) const {
    const MdbField& field = cursor_->cracked[static_cast<size_t>(column)];
    return fields_[column].type != dbBoolean && field.is_null;
}

const Value& TableReader::value(int column) {
    const auto at = static_cast<size_t>(column);
    // Each column is decoded at most once per row; the cached Value is returned by reference until
    // next() clears the flags.
    if (!decoded_[at]) {
        values_[at] = decode(column);
        decoded_[at] = true;
    }
    return values_[at];
}

Value TableReader::decode(int column) const {
    const MdbField& field = cursor_->cracked[static_cast<size_t>(column)];
    const TypeCode type = fields_[column].type;
    // A Yes/No value lives in the null mask: a set bit is Yes.
    if (type == dbBoolean) return !field.is_null;
    if (field.is_null) return std::monostate{};
    const MdbHandle* mdb = cursor_->handle.get();
    // A field whose span runs off the page decodes as Null rather than reading outside the buffer:
    // with pg_size 4096, start 4090 and siz 10, the result is Null.
    if (field.start < 0 || field.siz < 0 || field.start + field.siz > mdb->fmt->pg_size)
        return std::monostate{};
    const unsigned char* b = mdb->pg_buf + field.start;
    const int size = field.siz;
    // A fixed-size type whose field is shorter than needed breaks out of the switch and comes back
    // as Null.
    auto fits = [size](int needed) { return size >= needed; };

    switch (type) {
    case dbByte: if (fits(1)) return static_cast<uint8_t>(b[0]); break;
    case dbInteger: if (fits(2)) return qFromLittleEndian<int16_t>(b); break;
    case dbLong: if (fits(4)) return qFromLittleEndian<int32_t>(b); break;
    case dbCurrency: if (fits(8)) return Currency{qFromLittleEndian<int64_t>(b)}; break;
    case dbSingle: if (fits(4)) return qFromLittleEndian<float>(b); break;
    case dbDouble: if (fits(8)) return qFromLittleEndian<double>(b); break;
    case dbDate: if (fits(8)) return DateTime{qFromLittleEndian<double>(b)}; break;
    // Text takes the field's size as it is; Memo bytes are first gathered from their long-value
    // pages and then decoded as text in the same way.
    case dbText: return file_->decodeText(b, size);
    case dbMemo: {
        const QByteArray bytes = readLongValue(file_->pages(), b, size);
        return file_->decodeText(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                 static_cast<int>(bytes.size()));
    }
    case dbLongBinary: return readLongValue(file_->pages(), b, size);
    case kReplicationId: if (fits(16)) return guidText(b); break;
    // 17 bytes are one sign byte and four 32-bit words; the scale comes from the cursor's
    // per-column scales.
    case kDecimal: if (fits(17)) return decimalValue(b, cursor_->scales[static_cast<size_t>(column)]); break;
    case kComplex: if (fits(4)) return qFromLittleEndian<int32_t>(b); break;
    // Any other type code comes back as its raw bytes.
    default: return QByteArray(reinterpret_cast<const char*>(b), size);
    }
    return std::monostate{};
}

}  // namespace tolvik::db
