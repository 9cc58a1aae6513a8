#pragma once

// The engine's built-in functions, one row each: what the emitter checks and writes, and what
// SQLite runs.

#include "mdb/value.h"

#include <sqlite3.h>

#include <QString>
#include <QStringView>

#include <span>

namespace tolvik::engine {

using SqliteFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// How the emitter writes a call.
enum class Writing {
    Call,                     // the function's SQLite name over its arguments as `kinds` says, of type `result`
    KeepingNumberType,        // Abs, Round: over numbers, of the argument's number type
    KeepingNumberOrDateType,  // Int, Fix: the same, and a date stays a date
    // Written by the emitter as SQL of its own, through the implementation where there is one.
    IIf, Nz, IsNull, Switch, Choose, Date, Now, Time, CStr, CVar, CCur, Format, InStr,
};

struct JetFunction {
    const char* name;  // as Jet SQL spells it; calls find it whatever their case
    int minArgs;
    int maxArgs;
    // How each argument is passed, the last letter standing for the rest: t as text, n as a
    // number, d as a date, v as it is.
    const char* kinds;
    mdb::TypeCode result;  // 0 where it follows the arguments
    Writing writing;
    SqliteFunction implementation;  // null where the emitter's SQL needs none
};

// Every built-in function, each registered with SQLite under sqliteName() when it has an
// implementation.
std::span<const JetFunction> jetFunctions();
// Nothing when the engine has no function of that name.
const JetFunction* findJetFunction(QStringView name);
// jet_<name in lower case>: the name of its implementation in SQL.
QString sqliteName(const JetFunction& function);

}  // namespace tolvik::engine
