// Opening an Access file: header and catalog checked, then read through libmdb.

#include "access_file.h"

#include "common/error_catalog.h"
#include "mdb/file_text.h"
#include "mdb/clear_copy.h"
#include "mdb/jet_password.h"
#include "mdb/long_value.h"
#include "mdb/office_encryption.h"
#include "mdb/property_check.h"
#include "mdb/table_cursor.h"
#include "mdb/usage_map.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvik::mdb {

namespace {

constexpr uint32_t kCatalogDefinitionPage = 2;
constexpr unsigned char kTableDefinitionPage = 0x02;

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
    case MDB_BINARY:
    case MDB_TEXT:
    case MDB_OLE:
    case MDB_MEMO: return 0;
    default: return -1;
    }
}

// A column definition the format can hold: a known type, of its size where the type fixes
// one, stored where the type is stored (a Memo or OLE value never in the fixed part), inside
// the row as the table's own counts give it. libmdb takes every byte as it finds it, and a
// damaged one reads every value of the column wrong without a sign of it.
bool columnSound(const MdbColumn& column, const MdbTableDef& table, int pageSize) {
    const int size = fixedSize(column.col_type);
    if (size < 0 || column.col_size < 0 || column.col_size > pageSize) return false;
    const bool variableType = column.col_type == MDB_MEMO || column.col_type == MDB_OLE;
    if (variableType && column.is_fixed) return false;
    if (!column.is_fixed) return column.var_col_num < table.num_var_cols;
    if (size > 0 && column.col_size != size) return false;
    return column.fixed_offset >= 0 && column.fixed_offset + column.col_size <= pageSize;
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
    if (!catalogPropertiesSound()) return unrecognisedFormat(path);
    if (!mdb_read_catalog(handle_.get(), MDB_ANY)) return unrecognisedFormat(path);

    for (guint i = 0; i < handle_->num_catalog; ++i) {
        const auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle_->catalog, i));
        const QString name = QString::fromUtf8(entry->object_name);
        // A damaged catalog row can leave an entry without a name, which nothing could choose.
        if (name.trimmed().isEmpty()) continue;
        if (entry->object_type == MDB_TABLE) {
            tablesByKey_.insert(nameKey(name), tableNames_.size());
            tableNames_.append(name);
            tableEntries_.push_back(i);
        } else if (entry->object_type == MDB_QUERY) {
            queriesByKey_.insert(nameKey(name), queryNames_.size());
            queryNames_.append(name);
        }
    }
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
// leads; a damaged chain would have it read outside the file or in circles.
bool AccessFile::tableDefinitionSound(uint32_t firstPage) const {
    std::vector<unsigned char> page(static_cast<size_t>(pages_.pageSize()));
    uint32_t usageMap = 0;
    QSet<uint32_t> seen;
    for (uint32_t at = firstPage; at != 0;) {
        if (seen.contains(at) || !pages_.read(at, page.data())) return false;
        if (page[0] != kTableDefinitionPage) return false;
        if (at == firstPage)
            usageMap = qFromLittleEndian<uint32_t>(page.data() + (header_.isJet3() ? 35 : 55));
        seen.insert(at);
        at = qFromLittleEndian<uint32_t>(page.data() + 4);
    }
    return usageMapSound(usageMap);
}

// libmdb reads the usage map with the table definition; the map must be there, and the map
// pages it names inside the file, before a pass can follow it.
bool AccessFile::usageMapSound(uint32_t pageRow) const {
    std::vector<unsigned char> page;
    int start = 0, end = 0;
    return pages_.findRow(pageRow, page, start, end) && usageMapPages(pages_, page.data() + start, end - start);
}

// libmdb parses the property block of every catalog row while it reads the catalog, trusting
// every length in it; the blocks are read and checked here first.
bool AccessFile::catalogPropertiesSound() const {
    MdbHandlePtr handle = cloneHandle();
    MdbCatalogEntry catalog{};
    catalog.mdb = handle.get();
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = kCatalogDefinitionPage;
    std::strcpy(catalog.object_name, "MSysObjects");
    MdbTableDefPtr table(mdb_read_table(&catalog));
    if (!table || !mdb_read_columns(table.get())) return false;
    int properties = -1;
    for (guint i = 0; i < table->num_cols; ++i)
        if (g_ascii_strcasecmp(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name, "LvProp") == 0)
            properties = static_cast<int>(i);
    if (properties < 0) return true;

    TableCursor rows(std::move(handle), std::move(table));
    for (;;) {
        switch (rows.advance(pages_)) {
        case TableCursor::Step::End: return true;
        case TableCursor::Step::Damaged: return false;
        case TableCursor::Step::Row: break;
        }
        const MdbField& field = rows.field(properties);
        if (field.is_null) continue;
        const unsigned char* bytes = rows.bytes(properties);
        if (!bytes) return false;
        const auto block = longValueRows(pages_, bytes, field.siz);
        if (!block || !propertiesSound(*block)) return false;
    }
}

qsizetype AccessFile::tableIndex(QStringView name) const { return tablesByKey_.value(nameKey(name), -1); }

qsizetype AccessFile::queryIndex(QStringView name) const { return queriesByKey_.value(nameKey(name), -1); }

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
        FieldDef field{QString::fromUtf8(column->name), column->col_type, column->col_size};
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
