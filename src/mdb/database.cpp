// Opening a database, listing its tables and queries, opening table readers.

#include "database.h"

#include "common/error_catalog.h"
#include "mdb/access_file.h"
#include "mdb/back_end.h"
#include "mdb/complex_columns.h"
#include "mdb/table_cursor.h"
#include "mdb/table_reader.h"

#include <mutex>
#include <unordered_map>

namespace tolvik::mdb {

namespace {

// Links followed from the database the user opened before a back-end's own links are refused.
constexpr int kMostLinksFollowed = 4;

// The type code of a complex column (multi-valued, attachment, version history) in the file.
constexpr TypeCode kComplexType = 0x12;

// What MSysComplexColumns says of the complex columns; none in a file without it.
Result<ComplexCatalog> readComplexCatalog(const Database& database, const AccessFile& file) {
    // An older file without this table gets an empty catalog, so none of its columns counts as
    // complex.
    const QString table = QStringLiteral("MSysComplexColumns");
    if (database.tableIndex(table) < 0) return ComplexCatalog();
    auto rows = database.openTable(table);
    if (!rows) return rows.error();
    // Maps a catalog Id to its table name, or to "" when no table has that Id.
    const auto tableName = [&file](int32_t id) {
        const qsizetype index = file.tableOfId(id);
        return index < 0 ? QString() : file.tableNames()[index];
    };
    // fields() follows links like any other table. A type table with no fields is reported as an
    // unreadable catalog rather than giving an empty column name.
    const auto firstColumn = [&database](const QString& typeTable) -> Result<QString> {
        auto typeFields = database.fields(typeTable);
        if (!typeFields) return typeFields.error();
        if (typeFields->isEmpty()) return unreadableCatalog(typeTable);
        return typeFields->front().name;
    };
    return ComplexCatalog::read(**rows, tableName, firstColumn);
}

}  // namespace

// The mutex guards only the map. Each item is made once, is never removed, and guards its own
// contents.
struct Database::Kept {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> items;
};

// The back-ends opened for this database's links, by the path they were found at, and what
// opening the next one takes. The password given for this database is not kept here.
struct Database::BackEnds {
    // These options are the ones for opening back-ends: the constructor has already cleared the
    // password and raised the link depth.
    std::mutex mutex;
    OpenOptions options;
    std::unordered_map<QString, std::shared_ptr<Database>> opened;
};

Database::Database(std::shared_ptr<AccessFile> file, OpenOptions options)
    : file_(std::move(file)), kept_(std::make_unique<Kept>()), backEnds_(std::make_unique<BackEnds>()) {
    // The password is cleared so that back-ends never receive this database's password. Each
    // database stores a depth one above the one it was opened with. For example, opening A at
    // depth 0 stores 1, its back-end B stores 2, and so on to E, which stores 5; backEnd() on E is
    // then refused because 5 exceeds kMostLinksFollowed.
    options.password.clear();
    ++options.linkDepth;
    backEnds_->options = std::move(options);
}

Database::~Database() = default;

Result<std::shared_ptr<Database>> Database::open(const QString& path, const OpenOptions& options) {
    auto file = AccessFile::open(path, options);
    if (!file) return file.error();
    // The constructor is private, so std::make_shared cannot reach it and the pointer is built
    // from `new`.
    return std::shared_ptr<Database>(new Database(std::move(*file), options));
}

bool Database::opensWithPassword(const QString& path) { return AccessFile::opensWithPassword(path); }

const QString& Database::path() const { return file_->path(); }

const QStringList& Database::tableNames() const { return file_->tableNames(); }

const QStringList& Database::queryNames() const { return file_->queryNames(); }

int Database::unreadableCatalogEntries() const { return file_->unreadableCatalogEntries(); }

qsizetype Database::tableIndex(QStringView name) const { return file_->tableIndex(name); }

qsizetype Database::queryIndex(QStringView name) const { return file_->queryIndex(name); }

bool Database::isSystemTable(qsizetype index) const {
    // `index` must be a valid table position, because tableNames() is indexed without a check.
    return file_->flaggedSystem(index) || isSystemObjectName(file_->tableNames()[index]);
}

const std::optional<TableLink>& Database::link(qsizetype index) const { return file_->link(index); }

void Database::addLinkFolder(const QString& folder) {
    const std::lock_guard lock(backEnds_->mutex);
    // Duplicate folders are skipped. The new folder only matters for back-ends not yet opened,
    // because opened ones are cached by path.
    if (!backEnds_->options.linkFolders.contains(folder)) backEnds_->options.linkFolders.append(folder);
}

Result<std::shared_ptr<Database>> Database::backEnd(const TableLink& link) const {
    // ODBC links are refused before the lock is taken, since they never open a file.
    if (link.kind() == TableLink::Kind::Odbc) return odbcConnectionFailed(link.source());
    const std::lock_guard lock(backEnds_->mutex);
    // The options are copied under the lock, so addLinkFolder() cannot change them midway. The
    // lock stays held through the open and any password prompt, so concurrent calls wait for it.
    OpenOptions options = backEnds_->options;
    // The depth is checked before the cache, so a database at too great a depth follows no links
    // at all.
    if (options.linkDepth > kMostLinksFollowed) return invalidPath(link.database());
    const QString found = findBackEnd(link.database(), path(), options.linkFolders);
    if (found.isEmpty()) return invalidPath(link.database());
    // The cache is keyed by the found path, so links from different tables to the same file share
    // one Database.
    if (const auto opened = backEnds_->opened.find(found); opened != backEnds_->opened.end()) return opened->second;
    options.password = link.password();
    // The link's own password comes first. The prompt runs only when the link has none, a prompt
    // is set and the file takes a password. If the prompt gives nothing, the file is opened
    // without a password.
    if (options.password.isEmpty() && options.backEndPassword && opensWithPassword(found))
        if (std::optional<Password> typed = options.backEndPassword(found)) options.password = std::move(*typed);
    auto database = open(found, options);
    if (!database) return database.error();
    backEnds_->opened.emplace(found, *database);
    return database;
}

QByteArray Database::textCodePage() const { return file_->textCodePage(); }

uint16_t Database::sortOrder() const { return file_->header().sortOrder; }

void* Database::keptOf(std::type_index type, std::shared_ptr<void> (*make)()) const {
    const std::lock_guard lock(kept_->mutex);
    // operator[] inserts a null entry on first use, which make() then fills. The raw pointer
    // returned stays valid while this database lives, because entries are never erased.
    std::shared_ptr<void>& item = kept_->items[type];
    if (!item) item = make();
    return item.get();
}

Result<ShownColumns> Database::shownColumns(qsizetype index, QList<FieldDef> fields, bool withTexts) const {
    ShownColumns shown;
    ComplexColumnsKept* complex = nullptr;
    // stored[i] keeps each shown field's position among the stored columns, and texts runs
    // parallel with null for plain columns. For example, the stored columns [A, History, B], where
    // History is a version history, show as A and B with stored 0 and 2.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        FieldDef field = std::move(fields[i]);
        std::shared_ptr<const ComplexTexts> texts;
        if (field.type == kComplexType) {
            // The kept object is looked up once per call. The catalog is then read under its lock,
            // once per database.
            if (!complex) complex = &kept<ComplexColumnsKept>();
            const std::lock_guard lock(complex->mutex);
            if (!complex->catalog) {
                auto read = readComplexCatalog(*this, *file_);
                if (!read) return read.error();
                complex->catalog = std::move(*read);
            }
            const std::optional<ComplexColumn> column = complex->catalog->column(file_->tableId(index), field.name);
            if (column && column->kind == ComplexColumn::Kind::VersionHistory) continue;
            // A complex-typed field the catalog does not list keeps type 0x12 and gets no texts.
            if (column) {
                field.type = dbMemo;
                field.size = 0;
                if (withTexts) {
                    // Texts are cached by flat table, so every reader after the first shares one
                    // read.
                    std::shared_ptr<const ComplexTexts>& known = complex->texts[column->flatTable];
                    if (!known) {
                        auto flat = openTable(column->flatTable);
                        if (!flat) return flat.error();
                        auto read = readComplexTexts(**flat, *column);
                        if (!read) return read.error();
                        known = std::move(*read);
                    }
                    texts = known;
                }
            }
        }
        shown.fields.append(std::move(field));
        shown.stored.push_back(static_cast<int>(i));
        shown.texts.push_back(std::move(texts));
    }
    return shown;
}

Result<QList<FieldDef>> Database::fields(const QString& table) const {
    const qsizetype index = file_->tableIndex(table);
    if (index < 0) return noSuchObject(table);
    if (const std::optional<TableLink>& link = file_->link(index)) {
        auto database = backEnd(*link);
        if (!database) return database.error();
        return (*database)->fields(link->foreignName());
    }
    auto definition = file_->readTable(index);
    if (!definition) return definition.error();
    // Only the fields are needed here, so the complex texts are not read.
    auto shown = shownColumns(index, file_->fieldDefs(**definition), false);
    if (!shown) return shown.error();
    return std::move(shown->fields);
}

Result<std::unique_ptr<TableReader>> Database::openTable(const QString& table) const {
    const qsizetype index = file_->tableIndex(table);
    if (index < 0) return noSuchObject(table);
    if (const std::optional<TableLink>& link = file_->link(index)) {
        auto database = backEnd(*link);
        if (!database) return database.error();
        return (*database)->openTable(link->foreignName());
    }
    // Each reader gets its own handle, which the cursor then owns, so readers open at once do not
    // share a read position.
    MdbHandlePtr handle = file_->cloneHandle();
    auto definition = file_->readTable(index, handle.get());
    if (!definition) return definition.error();
    auto shown = shownColumns(index, file_->fieldDefs(**definition), true);
    if (!shown) return shown.error();
    auto cursor = std::make_unique<TableCursor>(std::move(handle), std::move(*definition));
    return std::unique_ptr<TableReader>(
        new TableReader(file_, file_->tableNames()[index], std::move(cursor), std::move(*shown)));
}

}  // namespace tolvik::mdb
