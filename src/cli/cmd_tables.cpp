// tolvik-cli tables: the tables and stored queries of a database, one a line.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"
#include "mdb/database.h"

#include <cstdio>

namespace {

// Tables, then stored queries marked " *", one a line. A tab and a tag follow the name of the
// engine's system objects ("system") and of linked tables ("linked" to an Access database,
// "odbc" to a data source), so that scripts can tell them apart.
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
    auto print = [](const QString& line, const char* tag) {
        std::printf("%s%s%s\n", line.toUtf8().constData(), *tag ? "\t" : "", tag);
    };
    const tolvik::mdb::Database& db = **database;
    for (qsizetype i = 0; i < db.tableNames().size(); ++i) {
        const auto& link = db.link(i);
        const char* tag = db.isSystemTable(i) ? "system"
                          : !link                 ? ""
                          : link->kind() == tolvik::mdb::TableLink::Kind::Odbc ? "odbc"
                                                                               : "linked";
        print(db.tableNames()[i], tag);
    }
    for (const QString& query : db.queryNames())
        print(query + QStringLiteral(" *"), tolvik::mdb::isSystemObjectName(query) ? "system" : "");
    return 0;
}

tolvik::cli::CommandRegistration reg({"tables", "DB", listTables});

}  // namespace
