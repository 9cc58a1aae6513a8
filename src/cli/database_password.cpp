// Where tolvik-cli finds a database's password: a file, the environment, or the terminal.

#include "cli/database_password.h"

#include "cli/console_seams.h"
#include "common/password.h"
#include "query/table_entries.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace tolvik::cli {

namespace {

// The variable is read and removed from the environment once, by takePasswordSources, before any
// command runs.
constexpr const char* kPasswordVariable = "TOLVIK_DB_PASSWORD";

// What takePasswordSources and takeLinkFolders took from the command line and the environment,
// kept for openDatabase and its back-end callback to read later.
struct PasswordSources {
    // Empty when no --password-file was given; when set, the file is the only source asked.
    QString file;
    std::optional<Password> fromEnvironment;
    QStringList linkFolders;
};

PasswordSources& sources() {
    // One instance for the whole run, shared by the take functions and openDatabase.
    static PasswordSources taken;
    return taken;
}

// The first line of the file, without its line end.
Result<Password> firstLineOf(const QString& path) {
    // A file that cannot be opened becomes an error naming the path and the reason, not an empty
    // password.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{0, QStringLiteral("パスワードファイル '%1' を読めません: %2").arg(path, file.errorString())};
    // Only the first line is read; any lines after it are ignored.
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // The loop above strips every trailing CR and LF, so "secret\r\n" gives "secret".
    Password password(QString::fromUtf8(line));
    // The raw bytes are overwritten once the Password holds its own copy, so they do not stay in
    // the buffer.
    line.fill('\0');
    return password;
}

// Asks on the terminal with echo off; nothing when standard input is not a terminal.
std::optional<Password> typedAtTerminal(const QString& database) {
    // Without a terminal, for example under a pipe, no prompt is written and no password is given,
    // so a protected database is refused.
    if (!::isatty(STDIN_FILENO)) return std::nullopt;
    // The prompt goes to standard error so that standard output holds only the command's output.
    std::fprintf(stderr, "%s のパスワード: ", database.toUtf8().constData());
    std::fflush(stderr);
    termios saved{};
    // Echo is turned off only when the terminal settings could be read; otherwise the line is read
    // with echo on and nothing is restored.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    // Reads up to the newline or end of input; end of input at once gives an empty password.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) line.push_back(static_cast<char>(c));
    // Echo is restored before anything else is written.
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Ends the prompt line, because the Enter key was not echoed.
    std::fputc('\n', stderr);
    Password password(QString::fromStdString(line));
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

// Nothing when no source gives one; an error when the file given cannot be read, which is the
// whole story: no wrong password follows it.
Result<std::optional<Password>> databasePassword(const QString& database) {
    // Order of sources: the file, then the environment, then the terminal; a later source is asked
    // only when the earlier ones give nothing.
    if (!sources().file.isEmpty()) {
        Result<Password> read = firstLineOf(sources().file);
        // An unreadable file ends the search here rather than falling back to the environment or
        // the prompt.
        if (!read) return read.error();
        return std::optional<Password>(std::move(*read));
    }
    if (sources().fromEnvironment) return sources().fromEnvironment;
    return typedAtTerminal(database);
}

}  // namespace

bool takePasswordSources(QStringList& args) {
    // The value is copied, then unset at once, so processes started later do not inherit it.
    if (const char* value = std::getenv(kPasswordVariable)) {
        sources().fromEnvironment = Password(QString::fromLocal8Bit(value));
        ::unsetenv(kPasswordVariable);
    }
    // Only the first occurrence is taken; the option may stand anywhere among the arguments.
    const qsizetype at = args.indexOf(QStringLiteral("--password-file"));
    if (at < 0) return true;
    // The option is the last argument and has no file after it.
    if (at + 1 >= args.size()) {
        printError(QStringLiteral("--password-file にはパスワードを書いたファイルを指定してください"));
        return false;
    }
    sources().file = args[at + 1];
    // Removes both the option and its value, so the command sees only its own arguments.
    args.remove(at, 2);
    return true;
}

bool takeLinkFolders(QStringList& args) {
    // Searches again from the start after each removal, so the folders keep their command-line
    // order.
    for (qsizetype at = args.indexOf(QStringLiteral("--link-folder")); at >= 0;
         at = args.indexOf(QStringLiteral("--link-folder"))) {
        if (at + 1 >= args.size()) {
            printError(QStringLiteral("--link-folder にはリンク先のデータベースを探すフォルダを指定してください"));
            return false;
        }
        sources().linkFolders << args[at + 1];
        args.remove(at, 2);
    }
    return true;
}

Result<std::shared_ptr<mdb::Database>> openDatabase(const QString& path) {
    mdb::OpenOptions options;
    // The folders are copied into the options, so the database object does not read the shared
    // sources later.
    options.linkFolders = sources().linkFolders;
    // A back-end whose password cannot be read is refused as one without it (3031).
    options.backEndPassword = [](const QString& backEnd) -> std::optional<Password> {
        Result<std::optional<Password>> password = databasePassword(backEnd);
        return password ? std::move(*password) : std::nullopt;
    };
    // Sources are asked only for a protected database, so opening an unprotected one never prompts
    // or reads the file.
    if (mdb::Database::opensWithPassword(path)) {
        Result<std::optional<Password>> password = databasePassword(path);
        if (!password) return password.error();
        // When no source gives a password, options.password stays unset.
        if (*password) options.password = std::move(**password);
    }
    auto database = mdb::Database::open(path, options);
    // Entries that could not be read are noted only when opening succeeded.
    if (database)
        if (const QString note = query::unreadableEntriesNote(**database); !note.isEmpty()) printNote(note);
    return database;
}

}  // namespace tolvik::cli
