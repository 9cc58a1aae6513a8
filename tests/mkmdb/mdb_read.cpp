#include "mdb_read.h"

#include <mdbtools.h>

#include <cstdio>
#include <memory>

namespace mkmdb::test {

namespace {

struct Closer {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, Closer>;

Handle open(const std::string& path)
{
    Handle mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (mdb && !mdb_read_catalog(mdb.get(), MDB_ANY))
        mdb.reset();
    return mdb;
}

std::string hex(const void* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> readTableNames(const std::string& path, bool withSystem)
{
    Handle mdb = open(path);
    if (!mdb)
        return std::nullopt;
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && (withSystem || !mdb_is_system_table(entry)))
            names.emplace_back(entry->object_name);
    }
    return names;
}

std::optional<std::vector<std::string>> readQueryNames(const std::string& path)
{
    Handle mdb = open(path);
    if (!mdb)
        return std::nullopt;
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_QUERY)
            names.emplace_back(entry->object_name);
    }
    return names;
}

std::optional<ReadTable> readTable(const std::string& path, const std::string& name)
{
    Handle mdb = open(path);
    if (!mdb)
        return std::nullopt;
    constexpr size_t kBindSize = 1 << 20;
    constexpr size_t kShortBindSize = 4096;
    mdb_set_bind_size(mdb.get(), kBindSize);
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    std::vector<char> tableName(name.begin(), name.end());
    tableName.push_back('\0');
    MdbTableDef* table = mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE);
    if (!table)
        return std::nullopt;
    mdb_read_columns(table);
    mdb_rewind_table(table);
    ReadTable result;
    const unsigned count = table->num_cols;
    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        const bool longValue = col->col_type == MDB_MEMO || col->col_type == MDB_OLE;
        buffers[i].resize(longValue ? kBindSize : kShortBindSize);
        result.columns.push_back(ReadColumn{col->name, col->col_type, col->col_size});
        mdb_bind_column(table, int(i + 1), buffers[i].data(), &lengths[i]);
    }
    while (mdb_fetch_row(table)) {
        std::vector<ReadValue> row;
        for (unsigned i = 0; i < count; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (col->col_type == MDB_BOOL) {
                row.emplace_back(buffers[i].data());
            } else if (lengths[i] == 0) {
                row.emplace_back(std::nullopt);
            } else if (col->col_type == MDB_BINARY) {
                row.emplace_back(hex(buffers[i].data(), size_t(lengths[i])));
            } else if (col->col_type == MDB_OLE) {
                size_t size = 0;
                void* data = mdb_ole_read_full(mdb.get(), col, &size);
                row.emplace_back(hex(data, size));
                g_free(data);
            } else {
                row.emplace_back(std::string(buffers[i].data()));
            }
        }
        result.rows.push_back(std::move(row));
    }
    mdb_free_tabledef(table);
    return result;
}

}  // namespace mkmdb::test
