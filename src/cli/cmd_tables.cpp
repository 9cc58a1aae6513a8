// tolvik-cli tables: the tables and stored queries of a database, one a line.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"
#include "mdb/database.h"

#include <cstdio>

namespace {

// Tables, then stored queries marked " *", one a line; the engine's system objects carry a
// trailing tab and "system" so that scripts can drop them.
int listTables(const QStringList& args) {
    if (args.size() != 1) {
        std::fputs("usage: tolvik-cli tables DB\n", stderr);
        return 2;
    }
    const auto database = tolvik::cli::openDatabase(args[0]);
    if (!database) {
        tolvik::cli::printError(database.error());
        return 1;
    }
    auto print = [](const QString& line, bool system) {
        std::printf("%s%s\n", line.toUtf8().constData(), system ? "\tsystem" : "");
    };
    for (const QString& table : (*database)->tableNames()) print(table, tolvik::mdb::isSystemObjectName(table));
    for (const QString& query : (*database)->queryNames()) print(query + QStringLiteral(" *"), tolvik::mdb::isSystemObjectName(query));
    return 0;
}

tolvik::cli::CommandRegistration reg({"tables", "DB", listTables});

}  // namespace
