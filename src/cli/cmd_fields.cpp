#include "command.h"
#include "db/database.h"

#include <cstdio>

namespace {

// Each field of a table, in column order: its name, a tab and its type code.
int listFields(const QStringList& args) {
    if (args.size() != 2) {
        std::fputs("usage: tolvik-cli fields DB TABLE\n", stderr);
        return 2;
    }
    const auto database = tolvik::db::Database::open(args[0]);
    const auto fields = database ? (*database)->fields(args[1]) : database.error();
    if (!fields) {
        std::fprintf(stderr, "%d: %s\n", fields.error().number, fields.error().message.toUtf8().constData());
        return 1;
    }
    for (const auto& field : *fields) std::printf("%s\t%d\n", field.name.toUtf8().constData(), field.type);
    return 0;
}

tolvik::cli::CommandRegistration reg({"fields", "DB TABLE", listFields});

}  // namespace
