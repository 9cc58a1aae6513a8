// The labels shown for field type codes beside a condition field and in the extended dialog.
#pragma once

#include "mdb/value.h"

#include <QString>

#include <optional>

namespace tolvik::query {

// "(テキスト型)" for Text, "数値(長整数)型" for Long and so on, a newer type's that of its nearest
// classic type; empty for a code without a label (a replication identifier).
std::optional<QString> typeLabel(mdb::TypeCode type);

}  // namespace tolvik::query
