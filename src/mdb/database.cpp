// Opening a database, listing its tables and queries, opening table readers.

#include "database.h"

#include "common/error_catalog.h"
#include "mdb/access_file.h"
#include "mdb/table_cursor.h"
#include "mdb/table_reader.h"

#include <mutex>
#include <unordered_map>

namespace tolvik::mdb {

struct Database::Kept {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> items;
};

Database::Database(std::shared_ptr<AccessFile> file)
    : file_(std::move(file)), kept_(std::make_unique<Kept>()) {}

Database::~Database() = default;

Result<std::shared_ptr<Database>> Database::open(const QString& path, const OpenOptions& options) {
    auto file = AccessFile::open(path, options);
    if (!file) return file.error();
    return std::shared_ptr<Database>(new Database(std::move(*file)));
}

bool Database::opensWithPassword(const QString& path) { return AccessFile::opensWithPassword(path); }

const QString& Database::path() const { return file_->path(); }

const QStringList& Database::tableNames() const { return file_->tableNames(); }

const QStringList& Database::queryNames() const { return file_->queryNames(); }

int Database::unreadableCatalogEntries() const { return file_->unreadableCatalogEntries(); }

qsizetype Database::tableIndex(QStringView name) const { return file_->tableIndex(name); }

qsizetype Database::queryIndex(QStringView name) const { return file_->queryIndex(name); }

QByteArray Database::textCodePage() const { return file_->textCodePage(); }

uint16_t Database::sortOrder() const { return file_->header().sortOrder; }

void* Database::keptOf(std::type_index type, std::shared_ptr<void> (*make)()) const {
    const std::lock_guard lock(kept_->mutex);
    std::shared_ptr<void>& item = kept_->items[type];
    if (!item) item = make();
    return item.get();
}

Result<QList<FieldDef>> Database::fields(const QString& table) const {
    const qsizetype index = file_->tableIndex(table);
    if (index < 0) return noSuchObject(table);
    auto definition = file_->readTable(index);
    if (!definition) return definition.error();
    return file_->fieldDefs(**definition);
}

Result<std::unique_ptr<TableReader>> Database::openTable(const QString& table) const {
    const qsizetype index = file_->tableIndex(table);
    if (index < 0) return noSuchObject(table);
    MdbHandlePtr handle = file_->cloneHandle();
    auto definition = file_->readTable(index, handle.get());
    if (!definition) return definition.error();
    QList<FieldDef> fields = file_->fieldDefs(**definition);
    auto cursor = std::make_unique<TableCursor>(std::move(handle), std::move(*definition));
    return std::unique_ptr<TableReader>(
        new TableReader(file_, file_->tableNames()[index], std::move(cursor), std::move(fields)));
}

}  // namespace tolvik::mdb
