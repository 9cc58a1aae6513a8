#pragma once

// Values as descriptions write them, turned into typed values at the edge.

#include "mkmdb.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace mkmdb {

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or "yyyy-mm-dd hh:mm:ss" ("T" may stand for the space).
std::optional<DateTime> parseDateTime(std::string_view text);
// A decimal amount with at most four decimal places: "-1234.5678".
std::optional<Currency> parseCurrency(std::string_view text);
std::optional<Bytes> parseHex(std::string_view text);

// The value `json` gives for a column of `type`; the error says what does not fit.
tolvik::Result<Value> valueFromJson(const nlohmann::json& json, TypeCode type);

}  // namespace mkmdb
