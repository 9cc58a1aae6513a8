#pragma once

// One field of a table as the catalog describes it: name, type code and size.

#include "mdb/value.h"

#include <QString>

namespace tolvik::mdb {

struct FieldDef {
    QString name;
    TypeCode type = 0;
    // Characters for Text, bytes for the fixed-size types, 0 for Memo and OLE objects.
    int size = 0;
};

}  // namespace tolvik::mdb
