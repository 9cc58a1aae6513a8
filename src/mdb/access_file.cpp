// Opening an Access file: header and catalog checked, then read through libmdb.

#include "access_file.h"

#include "common/error_catalog.h"
#include "mdb/file_text.h"
#include "mdb/clear_copy.h"
#include "mdb/jet_password.h"
#include "mdb/long_value.h"
#include "mdb/office_encryption.h"
#include "mdb/table_cursor.h"
#include "mdb/usage_map.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::mdb {

namespace {

// The file's code of a Large Number (8-byte integer, Access 2016 and later), which libmdb lacks.
constexpr int kFileLargeNumber = 0x13;

constexpr uint32_t kCatalogDefinitionPage = 2;
constexpr unsigned char kTableDefinitionPage = 0x02;

// Kinds of catalog objects (MSysObjects' Type) and the flags that mark the engine's own.
constexpr int kLocalTable = 1;
constexpr int kOdbcLink = 4;
constexpr int kStoredQuery = 5;
constexpr int kAccessLink = 6;
constexpr uint32_t kSystemObjectFlags = 0x80000000u | 0x00000002u;

bool iconvKnows(const QByteArray& name) {
    const iconv_t probe = iconv_open("UTF-16LE", name.constData());
    if (probe == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(probe);
    return true;
}

// The code page of a Jet 3 file's text: the one its header records; when the header records
// none, the one its sort order implies for the East Asian sort orders; else the fallback.
QByteArray chooseCodePage(const FileHeader& header, const QByteArray& fallback) {
    if (header.codePage != 0) {
        const QByteArray named = "CP" + QByteArray::number(header.codePage);
        if (iconvKnows(named)) return named;
    }
    switch (header.sortOrder) {
    case 0x0411: return "CP932";
    case 0x0412: return "CP949";
    case 0x0804: return "CP936";
    case 0x0404: return "CP950";
    default: break;
    }
    return iconvKnows(fallback) ? fallback : QByteArray("CP932");
}

QString nameKey(QStringView name) { return name.toString().toCaseFolded(); }

// Whether a name read from the file can be an object's or a column's: the engine allows no
// control characters in names, nor a name of spaces alone. A damaged byte in a name that
// still passed would only rename the object; one that leaves this is damage.
bool usableName(QStringView name) {
    if (name.trimmed().isEmpty()) return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// The bytes a column of a fixed-size type takes in a row; 0 for the types stored elsewhere
// (Yes/No in the null mask) or in the row's variable part, -1 for a type the format lacks.
int fixedSize(int type) {
    switch (type) {
    case MDB_BOOL: return 0;
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    case kFileLargeNumber: return 8;
    case MDB_BINARY:
    case MDB_TEXT:
    case MDB_OLE:
    case MDB_MEMO: return 0;
    default: return -1;
    }
}

// A column definition the format can hold: a usable name, a known type, of its size where the
// type fixes one, stored where the type is stored (a Memo or OLE value never in the fixed part), inside
// the row as the table's own counts give it. libmdb takes every byte as it finds it, and a
// damaged one reads every value of the column wrong without a sign of it.
bool columnSound(const MdbColumn& column, const MdbTableDef& table, int pageSize) {
    if (!usableName(QString::fromUtf8(column.name))) return false;
    const int size = fixedSize(column.col_type);
    if (size < 0 || column.col_size < 0 || column.col_size > pageSize) return false;
    const bool variableType = column.col_type == MDB_MEMO || column.col_type == MDB_OLE;
    if (variableType && column.is_fixed) return false;
    if (!column.is_fixed) return column.var_col_num < table.num_var_cols;
    if (size > 0 && column.col_size != size) return false;
    return column.fixed_offset >= 0 && column.fixed_offset + column.col_size <= pageSize;
}

// Where a table definition's counts are, where its column entries begin and how long each entry
// and each name's length is, by format.
struct DefinitionLayout {
    int columnCount, realIndexCount, columnsStart, realIndexEntry, columnEntry, nameLength;
};
constexpr DefinitionLayout kJet3Definition{25, 31, 43, 8, 18, 1};
constexpr DefinitionLayout kJet4Definition{45, 51, 63, 12, 25, 2};

// Whether the column entries and names a definition's counts promise lie within its bytes (the
// pages of its chain joined, each after the first without its 8-byte header): libmdb reads on
// for as many as the counts say, past the chain's last page to wherever its header points.
bool columnsWithin(const QByteArray& definition, const DefinitionLayout& layout) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(definition.constData());
    const qint64 size = definition.size();
    if (size < layout.columnsStart) return false;
    const qint64 columns = qFromLittleEndian<uint16_t>(bytes + layout.columnCount);
    const qint64 realIndexes = qFromLittleEndian<uint32_t>(bytes + layout.realIndexCount);
    qint64 at = layout.columnsStart + realIndexes * layout.realIndexEntry + columns * layout.columnEntry;
    for (qint64 i = 0; i < columns && at <= size; ++i) {
        if (at + layout.nameLength > size) return false;
        at += layout.nameLength + (layout.nameLength == 1 ? bytes[at] : qFromLittleEndian<uint16_t>(bytes + at));
    }
    return at <= size;
}

QString jetEncodingMeans() { return QStringLiteral("Jet のエンコード（パスワードによらない方式）"); }

// Whether a password can open a file protected as `header` says.
bool passwordOpens(const FileHeader& header) {
    return header.protection == Protection::Password || officeOpensWithPassword(header);
}

}  // namespace

AccessFile::~AccessFile() = default;

bool AccessFile::opensWithPassword(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return false;
    const auto header = parseFileHeader(file.read(4096));
    return header && passwordOpens(*header);
}

Result<std::shared_ptr<AccessFile>> AccessFile::open(const QString& path, const OpenOptions& options) {
    std::shared_ptr<AccessFile> file(new AccessFile);
    if (auto loaded = file->load(path, options); !loaded) return loaded.error();
    return file;
}

Result<void> AccessFile::load(const QString& path, const OpenOptions& options) {
    path_ = path;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return fileNotFound(path);
    if (info.isDir()) return invalidPath(path);
    // Opening a pipe would wait for a writer for ever, and a device never ends: only a regular
    // file can be a database. O_NONBLOCK covers one put in the file's place after this look.
    if (!info.isFile()) return unrecognisedFormat(path);

    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? fileNotFound(path) : cannotOpenFile(path);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return cannotOpenFile(path);
    }

    QByteArray first(4096, '\0');
    const ssize_t got = ::pread(fd, first.data(), static_cast<size_t>(first.size()), 0);
    const auto header = parseFileHeader(QByteArrayView(first.constData(), got > 0 ? got : 0));
    if (!header) {
        ::close(fd);
        return unrecognisedFormat(path);
    }
    header_ = *header;
    pages_.adopt(fd, status.st_size, header_.pageSize);
    // Access writes whole pages; a file that ends inside a page has been cut short.
    if (status.st_size % header_.pageSize != 0 || !pages_.contains(kCatalogDefinitionPage))
        return unrecognisedFormat(path);
    if (header_.isJet3()) {
        codePageName_ = chooseCodePage(header_, options.fallbackCodePage);
        codePage_ = std::make_unique<CodePage>(codePageName_.constData());
    }
    libmdbPath_ = native;
    if (auto unlocked = unlock(fd, status.st_size, options.password); !unlocked) return unlocked.error();
    if (!tableDefinitionSound(kCatalogDefinitionPage)) return unrecognisedFormat(path);

    handle_.reset(mdb_open(libmdbPath_.constData(), MDB_NOFLAGS));
    if (!handle_) return unrecognisedFormat(path);
    useCodePage(handle_.get());
    if (!readCatalog()) return unrecognisedFormat(path);
    if (tableNames_.isEmpty()) return unrecognisedFormat(path);
    return {};
}

// Nothing past the header is read until the password has been checked. The pages of an
// encrypted file are read from then on from their clear copy in memory.
Result<void> AccessFile::unlock(int fd, int64_t size, const Password& password) {
    switch (header_.protection) {
    case Protection::None: return {};
    case Protection::Password: {
        CodePage& jet3CodePage = codePage_ ? *codePage_ : CodePage::cp932();
        if (!jetPasswordMatches(header_, password, jet3CodePage)) return wrongPassword();
        return {};
    }
    case Protection::JetEncoded: return encryptedOtherwise(jetEncodingMeans());
    case Protection::Office: {
        auto decrypter = officePageDecrypter(header_, password);
        if (!decrypter) return decrypter.error();
        auto clear = clearCopy(fd, size, header_, **decrypter, path_);
        if (!clear) return clear.error();
        pages_.adopt(*clear, size, header_.pageSize);
        libmdbPath_ = "/proc/self/fd/" + QByteArray::number(*clear);
        return {};
    }
    }
    return wrongPassword();
}

// libmdb reads Jet 3 names through iconv in a code page it picks by itself; give it ours.
void AccessFile::useCodePage(MdbHandle* handle) const {
    if (!header_.isJet3()) return;
    if (handle->iconv_in != reinterpret_cast<iconv_t>(-1)) iconv_close(handle->iconv_in);
    if (handle->iconv_out != reinterpret_cast<iconv_t>(-1)) iconv_close(handle->iconv_out);
    handle->iconv_in = iconv_open("UTF-8", codePageName_.constData());
    handle->iconv_out = iconv_open(codePageName_.constData(), "UTF-8");
}

// libmdb follows a table definition from page to page without checking where the chain
// leads, and reads as many columns as the definition counts; a damaged chain or count would
// have it read outside the file or in circles.
bool AccessFile::tableDefinitionSound(uint32_t firstPage) const {
    std::vector<unsigned char> page(static_cast<size_t>(pages_.pageSize()));
    QByteArray definition;
    uint32_t usageMap = 0;
    uint32_t freeMap = 0;
    QSet<uint32_t> seen;
    for (uint32_t at = firstPage; at != 0;) {
        if (seen.contains(at) || !pages_.read(at, page.data())) return false;
        if (page[0] != kTableDefinitionPage) return false;
        if (at == firstPage) {
            const int maps = header_.isJet3() ? 35 : 55;
            usageMap = qFromLittleEndian<uint32_t>(page.data() + maps);
            freeMap = qFromLittleEndian<uint32_t>(page.data() + maps + 4);
        }
        seen.insert(at);
        const int header = at == firstPage ? 0 : 8;
        definition.append(reinterpret_cast<const char*>(page.data()) + header, pages_.pageSize() - header);
        at = qFromLittleEndian<uint32_t>(page.data() + 4);
    }
    if (!columnsWithin(definition, header_.isJet3() ? kJet3Definition : kJet4Definition)) return false;
    int start = 0, end = 0;
    return usageMapSound(usageMap) && mapRow(freeMap, page, start, end);
}

// libmdb copies a table's usage map and free space map with the table definition, from where
// the map's row offset points, flags and all, once it has read the row's page. The map's row
// must be in the file and its offset a plain one. Gives the row's bytes [start, end) of `page`.
bool AccessFile::mapRow(uint32_t pageRow, std::vector<unsigned char>& page, int& start, int& end) const {
    if (!pages_.findRow(pageRow, page, start, end)) return false;
    const int rowOffsets = (header_.isJet3() ? 0x08 : 0x0c) + 2;
    return qFromLittleEndian<uint16_t>(page.data() + rowOffsets + 2 * (pageRow & 0xff)) == start;
}

// The usage map is also followed before a pass can use it: the map pages it names must be
// inside the file.
bool AccessFile::usageMapSound(uint32_t pageRow) const {
    std::vector<unsigned char> page;
    int start = 0, end = 0;
    return mapRow(pageRow, page, start, end) && usageMapPages(pages_, page.data() + start, end - start).has_value();
}

// The catalog (MSysObjects) is read here rather than by libmdb, which prints on standard output
// and error what it makes of a damaged row and parses every object's property block, trusting
// every length in it. A table or query whose row gives no usable name cannot be chosen: it is
// left out and counted. Answers false when the catalog's own definition or pages are damaged.
bool AccessFile::readCatalog() {
    MdbHandlePtr handle = cloneHandle();
    MdbCatalogEntry catalog{};
    catalog.mdb = handle.get();
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = kCatalogDefinitionPage;
    std::strcpy(catalog.object_name, "MSysObjects");
    MdbTableDefPtr table(mdb_read_table(&catalog));
    if (!table || !mdb_read_columns(table.get())) return false;
    const auto column = [&table](const char* name, int type) {
        for (guint i = 0; i < table->num_cols; ++i) {
            const auto* found = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (g_ascii_strcasecmp(found->name, name) == 0) return found->col_type == type ? static_cast<int>(i) : -1;
        }
        return -1;
    };
    const int id = column("Id", MDB_LONGINT), name = column("Name", MDB_TEXT), type = column("Type", MDB_INT),
              flags = column("Flags", MDB_LONGINT);
    if (id < 0 || name < 0 || type < 0 || flags < 0) return false;
    const int database = column("Database", MDB_MEMO), connect = column("Connect", MDB_MEMO),
              foreignName = column("ForeignName", MDB_TEXT);

    mdb_free_catalog(handle_.get());
    handle_->catalog = g_ptr_array_new();
    handle_->num_catalog = 0;
    TableCursor rows(std::move(handle), std::move(table));
    for (;;) {
        switch (rows.advance(pages_)) {
        case TableCursor::Step::End: return true;
        case TableCursor::Step::Damaged: return false;
        case TableCursor::Step::Row: break;
        }
        const auto integer = [&rows](int at, int size) -> std::optional<int32_t> {
            const unsigned char* bytes = rows.bytes(at);
            if (rows.field(at).is_null || rows.field(at).siz != size || !bytes) return std::nullopt;
            return size == 2 ? qFromLittleEndian<int16_t>(bytes) : qFromLittleEndian<int32_t>(bytes);
        };
        // A text or memo's text; empty for Null, a column the catalog lacks or a damaged memo.
        const auto text = [&rows, this](int at, bool memo = false) {
            const unsigned char* bytes = at < 0 ? nullptr : rows.bytes(at);
            if (!bytes || rows.field(at).is_null) return QString();
            if (!memo) return decodeText(bytes, rows.field(at).siz);
            const std::optional<QByteArray> stored = readLongValue(pages_, bytes, rows.field(at).siz);
            if (!stored) return QString();
            return decodeText(reinterpret_cast<const unsigned char*>(stored->constData()), static_cast<int>(stored->size()));
        };
        // The high bits mark the objects of Access itself (forms, reports -32764, ...): only the
        // tables and queries are taken by the low bits, links by their whole type.
        const std::optional<int32_t> kind = integer(type, 2);
        const int low = kind ? *kind & 0x7f : 0;
        const int objectKind = low == kLocalTable || low == kStoredQuery ? low : kind ? *kind : 0;
        if (objectKind != kLocalTable && objectKind != kStoredQuery && objectKind != kAccessLink && objectKind != kOdbcLink)
            continue;
        const QString objectName = text(name);
        const QByteArray utf8 = objectName.toUtf8();
        const std::optional<int32_t> page = integer(id, 4);
        if (!usableName(objectName) || utf8.size() > MDB_MAX_OBJ_NAME || !page) {
            ++unreadableEntries_;
            continue;
        }
        if (objectKind == kStoredQuery) {
            queriesByKey_.insert(nameKey(objectName), queryNames_.size());
            queryNames_.append(objectName);
            continue;
        }
        CatalogTable table{*page, integer(flags, 4).value_or(0), std::nullopt};
        tablesById_.insert(*page, tableNames_.size());
        tablesByKey_.insert(nameKey(objectName), tableNames_.size());
        tableNames_.append(objectName);
        if (objectKind != kLocalTable) {
            table.link.emplace(objectKind == kAccessLink ? TableLink::Kind::Access : TableLink::Kind::Odbc,
                               text(database, true), text(foreignName), text(connect, true));
            tables_.push_back(std::move(table));
            tableEntries_.push_back(0);
            continue;
        }
        tables_.push_back(std::move(table));
        auto* entry = static_cast<MdbCatalogEntry*>(g_malloc0(sizeof(MdbCatalogEntry)));
        entry->mdb = handle_.get();
        std::memcpy(entry->object_name, utf8.constData(), static_cast<size_t>(utf8.size()));
        entry->object_type = MDB_TABLE;
        entry->table_pg = static_cast<uint32_t>(*page) & 0x00ffffff;
        entry->flags = tables_.back().flags;
        tableEntries_.push_back(handle_->num_catalog++);
        g_ptr_array_add(handle_->catalog, entry);
    }
}

qsizetype AccessFile::tableIndex(QStringView name) const { return tablesByKey_.value(nameKey(name), -1); }

qsizetype AccessFile::queryIndex(QStringView name) const { return queriesByKey_.value(nameKey(name), -1); }

qsizetype AccessFile::tableOfId(int32_t id) const { return tablesById_.value(id, -1); }

bool AccessFile::flaggedSystem(qsizetype index) const {
    return (static_cast<uint32_t>(tables_[static_cast<size_t>(index)].flags) & kSystemObjectFlags) != 0;
}

MdbHandlePtr AccessFile::cloneHandle() const {
    MdbHandlePtr clone(mdb_clone_handle(handle_.get()));
    useCodePage(clone.get());
    return clone;
}

Result<MdbTableDefPtr> AccessFile::readTable(qsizetype index, MdbHandle* handle) const {
    if (!handle) handle = handle_.get();
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle->catalog, tableEntries_[index]));
    if (entry->table_pg > UINT32_MAX || !tableDefinitionSound(static_cast<uint32_t>(entry->table_pg)))
        return unrecognisedFormat(path_);
    MdbTableDefPtr table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get())) return unrecognisedFormat(path_);
    // The engine's own tables keep definitions of their own making; the users' tables are checked.
    for (guint i = 0; i < table->num_cols && !mdb_is_system_table(entry); ++i)
        if (!columnSound(*static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)), *table, pages_.pageSize()))
            return damagedTable(path_, QString::fromUtf8(entry->object_name));
    return table;
}

QList<FieldDef> AccessFile::fieldDefs(const MdbTableDef& table) const {
    QList<FieldDef> fields;
    fields.reserve(table.num_cols);
    for (guint i = 0; i < table.num_cols; ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table.columns, i));
        // The file's Decimal is 16, the engine's Large Number; the engine numbers Decimal 20.
        const TypeCode type = column->col_type == MDB_NUMERIC       ? dbDecimal
                              : column->col_type == kFileLargeNumber ? dbBigInt
                                                                     : column->col_type;
        FieldDef field{QString::fromUtf8(column->name), type, column->col_size};
        if (field.type == dbMemo || field.type == dbLongBinary) field.size = 0;
        if (field.type == dbText && !header_.isJet3()) field.size /= 2;
        fields.append(field);
    }
    return fields;
}

QString AccessFile::decodeText(const unsigned char* bytes, int length) const {
    if (!codePage_) return decodeUnicodeText(bytes, length);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) ascii = bytes[i] < 0x80;
    if (ascii) return QString::fromLatin1(reinterpret_cast<const char*>(bytes), length);
    return codePage_->decode(QByteArrayView(reinterpret_cast<const char*>(bytes), length));
}

}  // namespace tolvik::mdb
