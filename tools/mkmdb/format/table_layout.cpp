// Laying a table's columns out in fixed and variable parts.

#include "format/table_layout.h"

#include "format/text.h"

namespace mkmdb::format {

// Text, Binary, Memo and OLE Object fall to 0, which layoutTable takes to mean variable length.
uint16_t fixedLength(TypeCode type)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
    case dbBigInt:
        return 8;
    case dbDecimal:
        return 17;
    default:
        return 0;
    }
}

// Only Decimal and Large Number are stored under a code other than the engine's own.
uint8_t fileTypeCode(TypeCode type)
{
    switch (type) {
    case dbDecimal: return 0x10;
    case dbBigInt: return 0x13;
    default: return uint8_t(type);
    }
}

const char* typeName(TypeCode type)
{
    switch (type) {
    case dbBoolean: return "Yes/No";
    case dbByte: return "Byte";
    case dbInteger: return "Integer";
    case dbLong: return "Long Integer";
    case dbCurrency: return "Currency";
    case dbSingle: return "Single";
    case dbDouble: return "Double";
    case dbDate: return "Date/Time";
    case dbBinary: return "Binary";
    case dbText: return "Text";
    case dbLongBinary: return "OLE Object";
    case dbMemo: return "Memo";
    case dbBigInt: return "Large Number";
    case dbDecimal: return "Decimal";
    default: return "unknown";
    }
}

bool isKnownType(TypeCode type)
{
    // Relies on the engine codes from dbBoolean to dbMemo being contiguous.
    return (type >= dbBoolean && type <= dbMemo) || type == dbBigInt || type == dbDecimal;
}

TableLayout layoutTable(const std::vector<Column>& columns, bool system)
{
    TableLayout table;
    table.system = system;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        ColumnLayout col;
        col.name = c.name;
        // Invalid UTF-8 would give an empty stored name, which the precondition on `columns` rules
        // out.
        col.storedName = toUtf16(c.name).value_or(u"");
        col.type = c.type;
        col.number = uint16_t(i);
        col.fixed = fixedLength(c.type) > 0;
        col.longValue = c.type == dbMemo || c.type == dbLongBinary;
        // Compression applies only to Text and Memo columns of user tables.
        col.compressed = !system && c.compressed && (c.type == dbText || c.type == dbMemo);
        if (c.type == dbDecimal) {
            col.precision = uint8_t(c.precision);
            col.scale = uint8_t(c.scale);
        }
        // A size of 0 or less means 255. For example, a Text column of 255 characters gets a
        // length of 510 bytes.
        const int size = c.size > 0 ? c.size : 255;
        if (col.fixed) {
            col.length = fixedLength(c.type);
            // Yes/No takes no fixed bytes, since its value lives in the null mask. For example,
            // Long, Yes/No and Double get offsets 0, 0 and 4, and fixedSize 12.
            col.fixedOffset = c.type == dbBoolean ? 0 : table.fixedSize;
            if (c.type != dbBoolean)
                table.fixedSize = uint16_t(table.fixedSize + col.length);
            col.varColumnsBefore = table.variableCount;
        } else {
            // Memo and OLE Object get length 0 because the row holds only their reference.
            col.length = c.type == dbText ? uint16_t(size * 2) : c.type == dbBinary ? uint16_t(size) : 0;
            // Variable slots and long value indices count up in column order, each from 0.
            col.varIndex = table.variableCount++;
            if (col.longValue)
                col.longValueIndex = table.longValueCount++;
        }
        table.columns.push_back(std::move(col));
    }
    return table;
}

}  // namespace mkmdb::format
