// tolvik-cli fields: the fields of a table or stored query with their type codes.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"
#include "engine/results/query_fields.h"
#include "mdb/database.h"

#include <cstdio>

namespace {

// A table's fields, or a stored query's when no table has the name.
tolvik::Result<QList<tolvik::mdb::FieldDef>> fieldsOf(const tolvik::mdb::Database& database, const QString& name) {
    if (database.tableIndex(name) < 0 && database.queryIndex(name) >= 0)
        return tolvik::engine::storedQueryFields(database, name);
    return database.fields(name);
}

// Each field of a table or stored query, in column order: its name, a tab and its type code.
int listFields(const QStringList& args) {
    if (args.size() != 2) {
        std::fputs("usage: tolvik-cli fields DB TABLE|QUERY\n", stderr);
        return 2;
    }
    const auto database = tolvik::cli::openDatabase(args[0]);
    const auto fields = database ? fieldsOf(**database, args[1]) : database.error();
    if (!fields) {
        tolvik::cli::printError(fields.error());
        return 1;
    }
    for (const auto& field : *fields) std::printf("%s\t%d\n", field.name.toUtf8().constData(), field.type);
    return 0;
}

tolvik::cli::CommandRegistration reg({"fields", "DB TABLE|QUERY", listFields});

}  // namespace
