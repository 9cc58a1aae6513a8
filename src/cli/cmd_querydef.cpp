// tolvik-cli querydef: the SQL of a stored query as rebuilt from the query catalog.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"
#include "engine/stored/stored_query.h"
#include "mdb/database.h"

#include <cstdio>

namespace {

// The SQL of a stored query as rebuilt from the query catalog, with plain line ends.
int printQueryDef(const QStringList& args) {
    if (args.size() != 2) {
        std::fputs("usage: tolvik-cli querydef DB QUERY\n", stderr);
        return 2;
    }
    const auto database = tolvik::cli::openDatabase(args[0]);
    const auto query = database ? tolvik::engine::storedQuery(**database, args[1]) : database.error();
    if (!query) {
        tolvik::cli::printError(query.error());
        return 1;
    }
    QString sql = query->sql;
    sql.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!sql.endsWith(QLatin1Char('\n'))) sql += QLatin1Char('\n');
    std::fputs(sql.toUtf8().constData(), stdout);
    return 0;
}

tolvik::cli::CommandRegistration reg({"querydef", "DB QUERY", printQueryDef});

}  // namespace
