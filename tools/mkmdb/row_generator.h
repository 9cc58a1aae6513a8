#pragma once

// Rows made up from a seed, for tables too large to describe value by value. The same recipe
// always gives the same rows.

#include "mkmdb.h"

#include <nlohmann/json_fwd.hpp>

namespace mkmdb {

struct GeneratedRows {
    uint64_t rowCount = 0;
    RowGenerator generator;
};

// recipe: {"rows": N, "seed": S, "columns": {"name": COLUMN, ...}} where COLUMN may give
//   "nulls": 0.25                 share of Null values (not for Yes/No)
//   "sequence": 1                 1, 2, 3, ... (numbers)
//   "value": V                    always V
//   "values": [V, ...]            one of these, picked at random
//   "min": A, "max": B            uniform in [A, B] (numbers, Currency; dates as
//                                 "yyyy-mm-dd" or "today-N" days before the day of writing)
//   "length": N or [A, B]         text, memo and bytes of that many characters or bytes
//   "alphabet": "あいう..."       characters to make text from
// Columns not named get random values of their type.
tolvik::Result<GeneratedRows> makeRowGenerator(const nlohmann::json& recipe,
                                               const std::vector<Column>& columns);

}  // namespace mkmdb
