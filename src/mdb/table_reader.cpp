// Decoding the values of a row, field type by field type.

#include "table_reader.h"

#include "common/day_count.h"
#include "common/error_catalog.h"
#include "mdb/access_file.h"
#include "mdb/long_value.h"
#include "mdb/table_cursor.h"

#include <QtEndian>

#include <cmath>

namespace tolvik::mdb {

namespace {

constexpr TypeCode kReplicationId = MDB_REPID;
constexpr TypeCode kComplex = MDB_COMPLEX;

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
// words, the most significant first, scaled by 10^scale. The type holds 96 bits of it.
std::optional<Decimal> decimalValue(const unsigned char* b, int scale) {
    if (qFromLittleEndian<uint32_t>(b + 1) != 0 || scale < 0 || scale > kDecimalMaxScale) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (int word = 1; word < 4; ++word) magnitude = magnitude << 32 | qFromLittleEndian<uint32_t>(b + 1 + 4 * word);
    return Decimal::of(magnitude, scale, b[0] & 0x80);
}

}  // namespace

TableReader::TableReader(std::shared_ptr<AccessFile> file, QString table, std::unique_ptr<TableCursor> cursor,
                         ShownColumns shown)
    : file_(std::move(file)),
      table_(std::move(table)),
      cursor_(std::move(cursor)),
      fields_(std::move(shown.fields)),
      stored_(std::move(shown.stored)),
      texts_(std::move(shown.texts)),
      scales_(static_cast<size_t>(fields_.size())),
      values_(static_cast<size_t>(fields_.size())),
      decoded_(static_cast<size_t>(fields_.size()), false) {
    // libmdb keeps a Decimal's scale in its precision field and the precision in its scale.
    for (size_t i = 0; i < scales_.size(); ++i)
        if (static_cast<guint>(stored_[i]) < cursor_->table().num_cols)
            scales_[i] = static_cast<MdbColumn*>(g_ptr_array_index(cursor_->table().columns, stored_[i]))->col_prec;
}

TableReader::~TableReader() = default;

const QString& TableReader::tableName() const { return table_; }

const QList<FieldDef>& TableReader::fields() const { return fields_; }

int TableReader::columnCount() const { return static_cast<int>(fields_.size()); }

Result<bool> TableReader::next() {
    std::fill(decoded_.begin(), decoded_.end(), false);
    if (damaged_) return damagedTable(file_->path(), table_);
    switch (cursor_->advance(file_->pages())) {
    case TableCursor::Step::Row: ++rowsRead_; return true;
    // A user's table's definition counts its rows: fewer read means pages or rows went missing
    // (a usage map or a page's row count damaged), which must not pass for a shorter table.
    // The engine does not keep the count of its own tables.
    case TableCursor::Step::End:
        if (mdb_is_system_table(cursor_->table().entry) || rowsRead_ == cursor_->table().num_rows) return false;
        break;
    case TableCursor::Step::Damaged: break;
    }
    return damagedTable(file_->path(), table_);
}

bool TableReader::isNull(int column) const {
    return fields_[column].type != dbBoolean && cursor_->field(stored_[static_cast<size_t>(column)]).is_null;
}

const Value& TableReader::value(int column) {
    const auto at = static_cast<size_t>(column);
    if (!decoded_[at]) {
        values_[at] = decode(column);
        decoded_[at] = true;
    }
    return values_[at];
}

Value TableReader::decode(int column) {
    const int stored = stored_[static_cast<size_t>(column)];
    const MdbField& field = cursor_->field(stored);
    const TypeCode type = fields_[column].type;
    // A Yes/No value lives in the null mask: a set bit is Yes.
    if (type == dbBoolean) return !field.is_null;
    if (field.is_null) return std::monostate{};
    const unsigned char* b = cursor_->bytes(stored);
    if (!b) return std::monostate{};
    const int size = field.siz;
    auto fits = [size](int needed) { return size >= needed; };
    // A multi-valued or attachment column keeps a key to its values; none is an empty text.
    if (const auto& texts = texts_[static_cast<size_t>(column)]) {
        if (!fits(4)) return std::monostate{};
        return texts->value(qFromLittleEndian<int32_t>(b));
    }

    // No number of these types is an infinity or NaN, and no date lies far beyond the years
    // 100 to 9999: such bytes, which no export could show, are read as a damaged value is.
    auto readable = [this](auto number) -> Value {
        if constexpr (std::is_same_v<decltype(number), DateTime>) {
            if (isDayCount(number.days)) return number;
        } else if (std::isfinite(number)) {
            return number;
        }
        damaged_ = true;
        return std::monostate{};
    };

    switch (type) {
    case dbByte: if (fits(1)) return static_cast<uint8_t>(b[0]); break;
    case dbInteger: if (fits(2)) return qFromLittleEndian<int16_t>(b); break;
    case dbLong: if (fits(4)) return qFromLittleEndian<int32_t>(b); break;
    case dbBigInt: if (fits(8)) return qFromLittleEndian<int64_t>(b); break;
    case dbCurrency: if (fits(8)) return Currency{qFromLittleEndian<int64_t>(b)}; break;
    case dbSingle: if (fits(4)) return readable(qFromLittleEndian<float>(b)); break;
    case dbDouble: if (fits(8)) return readable(qFromLittleEndian<double>(b)); break;
    case dbDate: if (fits(8)) return readable(DateTime{qFromLittleEndian<double>(b)}); break;
    case dbText: {
        QString text = file_->decodeText(b, size);
        // Only damage makes a text longer than its field; it is read as a damaged value is.
        if (fields_[column].size > 0 && text.size() > fields_[column].size) {
            damaged_ = true;
            return std::monostate{};
        }
        return text;
    }
    case dbMemo:
    case dbLongBinary: {
        // A value whose pages are damaged reads as Null and ends the pass with an error at the
        // next row, so that the damage is not taken for an empty value.
        const std::optional<QByteArray> bytes = readLongValue(file_->pages(), b, size);
        if (!bytes) {
            damaged_ = true;
            return std::monostate{};
        }
        if (type == dbLongBinary) return *bytes;
        return file_->decodeText(reinterpret_cast<const unsigned char*>(bytes->constData()),
                                 static_cast<int>(bytes->size()));
    }
    case kReplicationId: if (fits(16)) return guidText(b); break;
    case dbDecimal:
        if (fits(17)) {
            if (const auto number = decimalValue(b, scales_[static_cast<size_t>(column)])) return *number;
            damaged_ = true;
            return std::monostate{};
        }
        break;
    case kComplex: if (fits(4)) return qFromLittleEndian<int32_t>(b); break;
    default: return QByteArray(reinterpret_cast<const char*>(b), size);
    }
    return std::monostate{};
}

}  // namespace tolvik::mdb
