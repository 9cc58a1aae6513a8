// Laying out and writing a whole database file.

#include "format/writer.h"

#include "format/data_pages.h"
#include "format/header.h"
#include "format/long_values.h"
#include "format/page_file.h"
#include "format/row_encoder.h"
#include "format/system_tables.h"
#include "format/table_def.h"
#include "format/usage_map.h"

namespace mkmdb::format {

namespace {

// How many usage-map rows fit on one data page after its header, counting two bytes per row beyond
// the row itself. writeUsageMaps and mapPointer both use this figure, so each pointer lands on the
// row that was written there.
constexpr uint32_t kMapsPerPage = (kPageSize - kDataPageHeader) / (kUsageMapRowSize + 2);

// One table on its way into the file.
struct TableJob {
    std::string name;
    TableLayout layout;
    // Set only for user tables. writeRows takes rows from here when it is non-null and from
    // systemRows otherwise.
    const Table* user = nullptr;   // rows of a user table
    std::vector<Row> systemRows;   // rows of a catalog table
    std::vector<uint32_t> definitionPages;
    // Each table owns mapCount() consecutive map rows starting here, numbered across all map
    // pages. writeDatabase hands these out in job order before any row is written.
    uint32_t firstMap = 0;         // index of its first usage map row
    uint32_t rowCount = 0;
    std::vector<uint32_t> dataPages;
    // One page list per long-value column, in column order, filled by writeRows after LongValues
    // finishes.
    std::vector<std::vector<uint32_t>> longValuePages;

    // Two rows for the data (its usage map, then an empty free map) and the same pair for each
    // long-value column, so a table with two long-value columns takes 6 rows.
    uint32_t mapCount() const { return 2 + 2 * uint32_t(layout.longValueCount); }
};

// Prefixes the message with the table name and a 1-based row number, so index 0 reads as "row 1".
tolvik::Error rowError(const TableJob& job, uint64_t index, const tolvik::Error& error)
{
    return tolvik::Error{0, QString::fromStdString("table \"" + job.name + "\", row " +
                                                   std::to_string(index + 1) + ", ") +
                                error.message};
}

// Encodes every row of the job into data pages and long-value pages, counting rows as it goes. On
// success the job's dataPages and longValuePages hold the pages used, which writeUsageMaps needs
// next.
tolvik::Result<void> writeRows(PageFile& file, TableJob& job)
{
    // The stream is tied to the table's first definition page, the same page number the catalog
    // records for the table.
    DataPageStream data(file, job.definitionPages.front());
    LongValues longValues(file, job.layout.longValueCount);
    RowEncoder encoder(job.layout, longValues);
    ByteBuffer encoded;
    // Starts out successful. store replaces it with the first error, and both row loops stop as
    // soon as it fails.
    tolvik::Result<void> failure;
    auto store = [&](uint64_t index, const Row& row) {
        // The row count is kept in 32 bits, so index 2^32-1 and beyond is refused before encoding.
        if (index >= UINT32_MAX) {
            failure = rowError(job, index, tolvik::Error{0, "a table holds fewer rows"});
            return false;
        }
        // The encoder may hand long values to longValues. encoded is reused for each row.
        if (auto done = encoder.encode(row, encoded); !done) {
            failure = rowError(job, index, done.error());
            return false;
        }
        if (auto stored = data.add(encoded.data(), encoded.size()); !stored) {
            failure = stored.error();
            return false;
        }
        ++job.rowCount;
        return true;
    };
    if (job.user) {
        job.user->forEachRow(store);
    } else {
        // The loop checks failure before each row because store's return value is not used here.
        for (size_t i = 0; i < job.systemRows.size() && failure; ++i)
            store(i, job.systemRows[i]);
    }
    if (!failure)
        return failure;
    // Both streams are finished before their page lists are read, so the last partly filled pages
    // are included.
    if (auto done = data.finish(); !done)
        return done;
    if (auto done = longValues.finish(); !done)
        return done;
    job.dataPages = data.pages();
    for (uint16_t i = 0; i < job.layout.longValueCount; ++i)
        job.longValuePages.push_back(longValues.pages(i));
    return {};
}

// Index kMapsPerPage + 1, for instance, is row 1 on the second map page.
uint32_t mapPointer(const std::vector<uint32_t>& mapPages, uint32_t index)
{
    return rowPointer(mapPages[index / kMapsPerPage], index % kMapsPerPage);
}

// Builds one map row per list, in the order mapCount() counts them, then packs consecutive rows
// onto the map pages allocated for them, kMapsPerPage to a page.
tolvik::Result<void> writeUsageMaps(PageFile& file, const std::vector<TableJob>& jobs,
                                    const std::vector<uint32_t>& mapPages)
{
    std::vector<ByteBuffer> rows;
    // Stands for every free map, which this writer leaves without pages.
    const std::vector<uint32_t> none;
    for (const TableJob& job : jobs) {
        std::vector<const std::vector<uint32_t>*> lists{&job.dataPages, &none};
        for (const auto& pages : job.longValuePages) {
            lists.push_back(&pages);
            lists.push_back(&none);
        }
        for (const auto* pages : lists) {
            auto row = buildUsageMap(file, *pages);
            if (!row)
                return row.error();
            rows.push_back(std::move(*row));
        }
    }
    for (size_t p = 0; p < mapPages.size(); ++p) {
        DataPage page(mapPages[p], 0);
        // Page p takes rows p*kMapsPerPage up to the next page's first row or the end, whichever
        // comes first, so the last page may be partly filled.
        for (size_t i = p * kMapsPerPage; i < std::min(rows.size(), (p + 1) * kMapsPerPage); ++i)
            page.add(rows[i].data(), rows[i].size());
        if (auto written = file.write(page.number(), page.bytes()); !written)
            return written;
    }
    return {};
}

// Called after every other page is allocated, since the map of free pages is built from the final
// page count. An all-zero usage-map row follows it.
tolvik::Result<void> writeFreePageMap(PageFile& file, uint32_t pageNumber)
{
    DataPage page(pageNumber, pageNumber);
    const ByteBuffer free = freePagesMap(file.pageCount());
    const ByteBuffer empty(kUsageMapRowSize, 0);
    page.add(free.data(), free.size());
    page.add(empty.data(), empty.size());
    return file.write(page.number(), page.bytes());
}

}  // namespace

// Allocates pages in a fixed order before writing: header, free-page map, every table's definition
// pages, then the usage-map pages. Catalog rows need every table's first definition page, so those
// are known before any row is encoded.
tolvik::Result<void> writeDatabase(const Database& db, const std::vector<Database::Query>& queries,
                                   DateTime created, const std::string& path)
{
    PageFile file(path);
    if (auto opened = file.open(); !opened)
        return opened;
    // The first two allocations reserve the header and free-page-map pages. Both are filled in
    // only at the end.
    const uint32_t headerPageNumber = file.allocate();
    const uint32_t freeMapPage = file.allocate();

    std::vector<TableJob> jobs;
    const std::vector<Column> systemColumns[] = {objectsColumns(), accessControlColumns(),
                                                 queriesColumns(), relationshipsColumns()};
    // The catalog tables come first in jobs, in the order of kSystemTableNames, which the indexes
    // 0 to 2 below and the catalog loops rely on.
    for (size_t i = 0; i < std::size(systemColumns); ++i) {
        TableJob job;
        job.name = kSystemTableNames[i];
        job.layout = layoutTable(systemColumns[i], true);
        job.layout.sortOrder = db.sortOrder();
        jobs.push_back(std::move(job));
    }
    for (const auto& table : db.tables()) {
        TableJob job;
        job.name = table->name();
        job.layout = layoutTable(table->columns(), false);
        job.layout.sortOrder = db.sortOrder();
        job.user = table.get();
        jobs.push_back(std::move(job));
    }
    // Map rows are numbered across all tables in job order. For example, 10 rows with kMapsPerPage
    // 4 need (10+3)/4 = 3 pages.
    uint32_t mapCount = 0;
    for (TableJob& job : jobs) {
        const uint32_t pages = tableDefinitionPageCount(job.layout);
        for (uint32_t k = 0; k < pages; ++k)
            job.definitionPages.push_back(file.allocate());
        job.firstMap = mapCount;
        mapCount += job.mapCount();
    }
    std::vector<uint32_t> mapPages;
    for (uint32_t k = 0; k < (mapCount + kMapsPerPage - 1) / kMapsPerPage; ++k)
        mapPages.push_back(file.allocate());

    CatalogEntries catalog;
    catalog.created = created;
    for (size_t i = 0; i < std::size(kSystemTableNames); ++i)
        catalog.systemTablePages.push_back(jobs[i].definitionPages.front());
    for (size_t i = std::size(kSystemTableNames); i < jobs.size(); ++i)
        catalog.userTables.emplace_back(jobs[i].name, jobs[i].definitionPages.front());
    for (const auto& query : queries)
        catalog.queries.push_back(&query);
    for (const auto& link : db.links())
        catalog.links.push_back(&link);
    // The fourth catalog table is given no rows here.
    jobs[0].systemRows = objectsRows(catalog);
    jobs[1].systemRows = accessControlRows(catalog);
    jobs[2].systemRows = queriesRows(queries);

    // Row writing allocates data and long-value pages as it goes, after all the fixed pages.
    for (TableJob& job : jobs) {
        if (auto written = writeRows(file, job); !written)
            return written;
    }
    // Usage maps wait until every table's pages are known.
    if (auto written = writeUsageMaps(file, jobs, mapPages); !written)
        return written;
    // Table definitions come after the rows because they record the row count and the map
    // pointers.
    for (const TableJob& job : jobs) {
        TableDefPointers pointers;
        pointers.rowCount = job.rowCount;
        pointers.usageMap = mapPointer(mapPages, job.firstMap);
        pointers.freeMap = mapPointer(mapPages, job.firstMap + 1);
        for (uint32_t i = 0; i < job.layout.longValueCount; ++i)
            pointers.longValueMaps.emplace_back(mapPointer(mapPages, job.firstMap + 2 + 2 * i),
                                                mapPointer(mapPages, job.firstMap + 3 + 2 * i));
        if (auto written = writeTableDefinition(file, job.definitionPages, job.layout, pointers);
            !written)
            return written;
    }
    if (auto written = writeFreePageMap(file, freeMapPage); !written)
        return written;
    // The header is written last, and then commit finishes the file.
    const auto header = headerPage(created, db.password(), db.sortOrder());
    if (auto written = file.write(headerPageNumber, header.data()); !written)
        return written;
    return file.commit();
}

}  // namespace mkmdb::format
