// tolvik-cli sql-of: the statement the main window builds from a condition file.

#include "cli/command.h"

#include "app/app_state.h"
#include "common/clock.h"
#include "condfile/condition_file.h"
#include "query/build_sql.h"
#include "query/check_conditions.h"
#include "query/restore_setup.h"

#include <QDate>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kUsage = "FILE.tkd [--today YYYY-MM-DD]";

int usage() {
    std::fprintf(stderr, "usage: tolvik-cli sql-of %s\n", kUsage);
    return 2;
}

// Writes the text in UTF-8 followed by a line end.
void printLine(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// The statement the main window builds after loading the file. Field types come only from a
// database, so the checks that need them are left out here.
int sqlOf(const QStringList& args) {
    QString path;
    // The system date is used unless --today replaces it; a later --today replaces an earlier one.
    std::unique_ptr<tolvik::Clock> clock = std::make_unique<tolvik::SystemClock>();
    for (qsizetype i = 0; i < args.size(); ++i) {
        // A --today with no value after it starts with "--" and so falls through to the usage
        // error.
        if (args[i] == QStringLiteral("--today") && i + 1 < args.size()) {
            const QDate today = QDate::fromString(args[++i], QStringLiteral("yyyy-MM-dd"));
            if (!today.isValid()) {
                printLine(stderr, QStringLiteral("--today には YYYY-MM-DD の日付を指定してください: ") + args[i]);
                // A bad date exits 2 like a usage error, with its own message instead of the usage
                // line.
                return 2;
            }
            clock = std::make_unique<tolvik::FixedClock>(today);
        } else if (path.isEmpty() && !args[i].startsWith(QStringLiteral("--"))) {
            path = args[i];
        } else {
            return usage();
        }
    }
    if (path.isEmpty()) return usage();

    tolvik::app::AppState state;
    // A fresh state with no settings loaded, unlike run: only the condition file fills it, and
    // only the error's message is printed, without its number.
    if (const auto read = tolvik::condfile::readConditionFile(path, state); !read.ok()) {
        printLine(stderr, read.error().message);
        return 1;
    }
    // No database is given, so no field types are known; when restoring gives no set-up, the empty
    // one goes on to the checks.
    const auto restored = tolvik::query::restoreSetup(tolvik::query::savedSetupOf(state), std::nullopt);
    const tolvik::query::QuerySetup setup = restored ? restored->setup : tolvik::query::QuerySetup();
    const tolvik::query::ConditionCheck check = tolvik::query::checkConditions(setup);
    if (!check.passed()) {
        printLine(stderr, check.failure->message);
        return 1;
    }
    // Only a set-up that passes the checks reaches buildSql.
    printLine(stdout, tolvik::query::buildSql(setup, *clock));
    return 0;
}

const tolvik::cli::CommandRegistration reg({"sql-of", kUsage, sqlOf});

}  // namespace
