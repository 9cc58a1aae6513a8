// tolvik-cli run: a saved set-up (.tkd) exported to CSV as the main window's run button does.

#include "cli/command.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"
#include "query/table_entries.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "common/clock.h"
#include "condfile/condition_file.h"
#include "export/export_csv.h"
#include "query/restore_setup.h"

#include <QDate>

#include <memory>
#include <optional>

namespace {

using namespace tolvik;

// Shared by the usage message and the command's registration.
constexpr const char* kUsage =
    "FILE.tkd [--today YYYY-MM-DD] [--db PATH] [--csv PATH] [--quotes keep|replace]";

// An optional left empty keeps the value the settings and the condition file gave.
struct RunOptions {
    QString conditionFile;
    std::optional<QDate> today;
    std::optional<QString> database;
    std::optional<QString> csvFile;
    bool replaceQuotes = false;
};

std::optional<RunOptions> parseOptions(const QStringList& args) {
    RunOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--today") && hasValue) {
            const QDate today = QDate::fromString(args[++i], QStringLiteral("yyyy-MM-dd"));
            if (!today.isValid()) {
                // This message comes on top of the usage line that run prints for any rejected
                // line.
                cli::printError(QStringLiteral("--today には YYYY-MM-DD の日付を指定してください: ") + args[i]);
                return std::nullopt;
            }
            options.today = today;
        } else if (arg == QLatin1String("--db") && hasValue) {
            options.database = args[++i];
        } else if (arg == QLatin1String("--csv") && hasValue) {
            options.csvFile = args[++i];
        } else if (arg == QLatin1String("--quotes") && hasValue) {
            const QString answer = args[++i];
            // Any word but keep or replace rejects the whole command line.
            if (answer != QLatin1String("keep") && answer != QLatin1String("replace")) return std::nullopt;
            options.replaceQuotes = answer == QLatin1String("replace");
        } else if (options.conditionFile.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            options.conditionFile = arg;
        } else {
            return std::nullopt;
        }
    }
    // Options alone, with no condition file, are refused.
    if (options.conditionFile.isEmpty()) return std::nullopt;
    return options;
}

// Says what laying the stored set-up out on the chosen table left out, as the window does.
void noteSkipped(const query::RestoredSetup& restored) {
    if (const QString skipped = query::skippedNote(restored); !skipped.isEmpty()) cli::printNote(skipped);
}

// The set-up as the main window shows it after loading the file: an unknown table or query
// leaves the window empty, which the checks then refuse.
std::optional<query::QuerySetup> layOut(const app::AppState& state) {
    // An error means the set-up could not be laid out at all; an empty result means the table or
    // query it names is not in the database.
    const Result<std::optional<query::RestoredSetup>> loaded =
        query::loadSavedSetup(*state.Database, query::savedSetupOf(state));
    if (!loaded) {
        cli::printError(loaded.error());
        return std::nullopt;
    }
    if (!*loaded) {
        // An empty table name gives no note, only the empty set-up.
        if (const QString& entry = state.Query.TableName; !entry.isEmpty())
            cli::printNote(QStringLiteral("テーブルまたはクエリ「%1」がデータベースにないため、条件を使えません").arg(entry));
        return query::QuerySetup();
    }
    noteSkipped(**loaded);
    return (*loaded)->setup;
}

// The cancelled code 9 is the same one the signal handlers exit with, so scripts see one code for
// any cancellation.
int exitCode(exporting::ExportResult result) {
    switch (result) {
    case exporting::ExportResult::Written: return 0;
    case exporting::ExportResult::Cancelled: return 9;
    case exporting::ExportResult::NotWritten: return 1;
    }
    // Reached only by a value outside the three enumerators.
    return 1;
}

int run(const QStringList& args) {
    const std::optional<RunOptions> options = parseOptions(args);
    if (!options) {
        cli::printError(QStringLiteral("usage: tolvik-cli run ") + QLatin1String(kUsage));
        return 2;
    }

    app::AppState state;
    // The order matters: settings first, then the condition file over them, then the command-line
    // options over both.
    app::loadSettings(state, app::programFolder());
    if (const auto read = condfile::readConditionFile(options->conditionFile, state); !read.ok()) {
        cli::printError(read.error());
        return 1;
    }
    state.RunConditionFile = options->conditionFile;
    if (options->database) state.DbName = *options->database;
    if (options->csvFile) state.CsvFile = *options->csvFile;

    // Opened only after the overrides, so that --db decides which database is used.
    auto database = cli::openDatabase(state.DbName);
    if (!database) {
        cli::printError(database.error());
        return 1;
    }
    state.Database = *database;

    const std::optional<query::QuerySetup> setup = layOut(state);
    if (!setup) return 1;

    // With --today the date conditions are computed against that day instead of the system date.
    const std::unique_ptr<Clock> clock = options->today
        ? std::unique_ptr<Clock>(std::make_unique<FixedClock>(*options->today))
        : std::make_unique<SystemClock>();
    cli::ConsolePrompter prompter;
    cli::ConsoleCheckFailure checkFailure;
    cli::ConsolePreview preview;
    cli::ConsoleProgress progress;
    // Gets the progress bar so that it can clear the bar before its note and redraw it after.
    cli::ConsoleQuoteQuestion quoteQuestion(options->replaceQuotes, progress);
    cli::NoScreenSaver screenSaver;
    InPlaceWorker worker;
    const exporting::ExportSeams seams{prompter, checkFailure, preview, progress, quoteQuestion, screenSaver, worker};

    // The cancel flag is targeted only from here to the return; a Ctrl+C during settings,
    // condition file or database opening still ends the program at once with 9.
    const cli::InterruptCatcher interrupts(state.CancelReq);
    const exporting::ExportResult result = exporting::ExportCsv(*setup, state.CsvFile, state, *clock, seams);
    // A termination that came before the run reset its cancel still withdrew the output; a file
    // that replaced the old one was written, whatever signal came after.
    if (result != exporting::ExportResult::Written && cli::terminationRequested()) return 9;
    return exitCode(result);
}

// Registered during static initialisation, before main runs.
const cli::CommandRegistration reg({"run", kUsage, run});

}  // namespace
