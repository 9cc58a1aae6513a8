#pragma once

// An open Access file: the libmdb handle, its catalog and the checks made before libmdb reads.

#include "common/codepage.h"
#include "common/result.h"
#include "mdb/field_def.h"
#include "mdb/file_header.h"
#include "mdb/libmdb_handles.h"
#include "mdb/open_options.h"
#include "mdb/page_file.h"
#include "mdb/table_link.h"

#include <mdbtools.h>

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tolvik::mdb {

// An open database file: the libmdb handle, its catalog and what the layer checks before it
// lets libmdb read a page. Shared by the Database and every reader opened from it.
class AccessFile {
public:
    static Result<std::shared_ptr<AccessFile>> open(const QString& path, const OpenOptions& options);
    ~AccessFile();
    // Whether the file at `path` is a database its password opens (3031 without it), rather
    // than one encrypted by other means or not protected at all.
    static bool opensWithPassword(const QString& path);

    const QString& path() const { return path_; }
    const FileHeader& header() const { return header_; }
    const PageFile& pages() const { return pages_; }
    const QByteArray& textCodePage() const { return codePageName_; }

    const QStringList& tableNames() const { return tableNames_; }
    const QStringList& queryNames() const { return queryNames_; }
    // Tables and queries of the catalog left out of the lists for want of a usable name.
    int unreadableCatalogEntries() const { return unreadableEntries_; }
    qsizetype tableIndex(QStringView name) const;
    qsizetype queryIndex(QStringView name) const;
    // The catalog Id of table `index`, and the position of the table whose Id is `id`, or -1.
    int32_t tableId(qsizetype index) const { return tables_[static_cast<size_t>(index)].id; }
    qsizetype tableOfId(int32_t id) const;
    // Whether the catalog flags table `index` as one the engine keeps for itself.
    bool flaggedSystem(qsizetype index) const;
    // Where table `index` lives when it is linked; nothing for a table of this file.
    const std::optional<TableLink>& link(qsizetype index) const { return tables_[static_cast<size_t>(index)].link; }

    // A libmdb handle of its own for one reader: its page buffer is not disturbed by others.
    MdbHandlePtr cloneHandle() const;
    // The definition and columns of table `index` (one of this file, not linked) read through
    // `handle` (the file's own when null), after the definition's pages have been checked.
    Result<MdbTableDefPtr> readTable(qsizetype index, MdbHandle* handle = nullptr) const;
    QList<FieldDef> fieldDefs(const MdbTableDef& table) const;

    // Text of a Text or Memo value as stored in this file's format.
    QString decodeText(const unsigned char* bytes, int length) const;

private:
    AccessFile() = default;
    Result<void> load(const QString& path, const OpenOptions& options);
    Result<void> unlock(int fd, int64_t size, const Password& password);
    void useCodePage(MdbHandle* handle) const;
    bool tableDefinitionSound(uint32_t firstPage) const;
    bool usageMapSound(uint32_t pageRow) const;
    bool mapRow(uint32_t pageRow, std::vector<unsigned char>& page, int& start, int& end) const;
    bool readCatalog();

    QString path_;
    QByteArray libmdbPath_;  // the file's own, or its clear copy's
    FileHeader header_;
    PageFile pages_;
    QByteArray codePageName_;
    std::unique_ptr<CodePage> codePage_;
    MdbHandlePtr handle_;
    QStringList tableNames_;
    QStringList queryNames_;
    // What the catalog says of each table besides its name.
    struct CatalogTable {
        int32_t id = 0;
        int32_t flags = 0;
        std::optional<TableLink> link;
    };
    std::vector<CatalogTable> tables_;
    std::vector<guint> tableEntries_;  // libmdb's catalog position of each table of this file
    QHash<int32_t, qsizetype> tablesById_;
    QHash<QString, qsizetype> tablesByKey_;
    QHash<QString, qsizetype> queriesByKey_;
    int unreadableEntries_ = 0;
};

}  // namespace tolvik::mdb
