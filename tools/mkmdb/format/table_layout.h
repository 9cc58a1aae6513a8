#pragma once

// Where each column of a table lives in its rows.

#include "mkmdb.h"

#include <string>
#include <vector>

namespace mkmdb::format {

// Where each column of a table lives in its rows.
struct ColumnLayout {
    std::string name;
    std::u16string storedName;
    TypeCode type = dbText;
    uint16_t number = 0;
    bool fixed = false;
    uint16_t fixedOffset = 0;    // fixed columns: bytes after the column count
    uint16_t varIndex = 0;       // variable columns: slot in the offset table
    uint16_t varColumnsBefore = 0;
    uint16_t length = 0;         // bytes (Text: two per character)
    bool compressed = false;
    uint8_t precision = 0;       // Decimal only
    uint8_t scale = 0;
    bool longValue = false;      // Memo and OLE object: stored through a 12-byte reference
    uint16_t longValueIndex = 0; // long value columns: 0, 1, ... in column order
};

struct TableLayout {
    std::vector<ColumnLayout> columns;
    uint16_t variableCount = 0;
    uint16_t fixedSize = 0;
    uint16_t longValueCount = 0;
    bool system = false;
    uint16_t sortOrder = kGeneralSortOrder;  // written on every column, as Access does
};

// Fixed size in bytes of each fixed-length type; 0 for variable-length types.
uint16_t fixedLength(TypeCode type);
// The code the file stores for the type, which differs from the engine's for the newer types.
uint8_t fileTypeCode(TypeCode type);
const char* typeName(TypeCode type);
bool isKnownType(TypeCode type);

// `columns` must already be valid (known types, sizes in range, names valid UTF-8).
TableLayout layoutTable(const std::vector<Column>& columns, bool system);

}  // namespace mkmdb::format
