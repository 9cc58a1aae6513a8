#pragma once

// Owners of libmdb's database handle and table definition, which free them with libmdb.

// The C++ headers go first: mdbtools.h includes glib inside extern "C", and glib includes
// <type_traits> when it is not yet there.
#include <memory>

#include <mdbtools.h>

namespace tolvik::mdb {

struct MdbHandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
using MdbHandlePtr = std::unique_ptr<MdbHandle, MdbHandleCloser>;

struct MdbTableDefFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using MdbTableDefPtr = std::unique_ptr<MdbTableDef, MdbTableDefFreer>;

}  // namespace tolvik::mdb
