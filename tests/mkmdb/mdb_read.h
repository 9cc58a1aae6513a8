#pragma once

// Reads a database back through libmdb, the reader the program itself uses, as text: the way
// a test compares what was written with what a reader sees.

#include <optional>
#include <string>
#include <vector>

namespace mkmdb::test {

struct ReadColumn {
    std::string name;
    int type = 0;
    int size = 0;
};

// nullopt: Null. Binary and OLE object values come as hex digits.
using ReadValue = std::optional<std::string>;

struct ReadTable {
    std::vector<ReadColumn> columns;
    std::vector<std::vector<ReadValue>> rows;
};

// User tables, or every table with `withSystem`; nullopt when the file does not open.
std::optional<std::vector<std::string>> readTableNames(const std::string& path,
                                                        bool withSystem = false);
// Names of the stored queries in the catalog.
std::optional<std::vector<std::string>> readQueryNames(const std::string& path);
// Dates come as "yyyy-mm-dd hh:mm:ss".
std::optional<ReadTable> readTable(const std::string& path, const std::string& name);

}  // namespace mkmdb::test
