#pragma once

// Table, query and column names written in Jet SQL: bare, or in brackets when they need them.

#include <QString>

namespace tolvik::engine {

// A table, query, alias or column name as Access writes it in SQL: as it is when it is a plain
// identifier, in brackets when it holds other characters, starts with a digit or is a reserved
// word. A name that already carries brackets is left alone.
QString sqlName(const QString& name);

// A declared parameter's name as Access writes it in a PARAMETERS clause: a form reference stored
// as "Forms!Orders!OrderID" becomes "[Forms]![Orders]![OrderID]"; any other name as sqlName.
QString sqlParameterName(const QString& name);

}  // namespace tolvik::engine
