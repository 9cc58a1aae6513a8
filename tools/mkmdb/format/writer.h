#pragma once

// Writes a described database into a Jet 4 file.

#include "mkmdb.h"

namespace mkmdb::format {

// Lays out and writes the whole file; `db` has passed validateNames().
tolvik::Result<void> writeDatabase(const Database& db, const std::vector<Database::Query>& queries,
                                   DateTime created, const std::string& path);

}  // namespace mkmdb::format
