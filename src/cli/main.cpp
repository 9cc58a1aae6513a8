// tolvik-cli: dispatches to the sub-command named first on the command line.

#include "cli/command.h"
#include "app/version.h"
#include "cli/console_seams.h"
#include "cli/database_password.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>

namespace tolvik::cli {

namespace {

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}

void printUsage(std::FILE* to) {
    std::fputs("usage: tolvik-cli COMMAND [ARGUMENTS]\n", to);
    for (const auto& [name, command] : commands())
        std::fprintf(to, "  tolvik-cli %s %s\n", name.c_str(), command.usage);
    std::fputs("  tolvik-cli --help | --version\n"
               "A database protected by a password: --password-file FILE (its first line), or the\n"
               "environment variable TOLVIK_DB_PASSWORD, or typed at the prompt on a terminal.\n"
               "Linked tables: their back-end is looked for where the link says, beside the database,\n"
               "then in each --link-folder DIR.\n"
               "Exit status: 0 done, 1 failed (the reason on standard error), 2 wrong arguments,\n"
               "9 cancelled (Ctrl+C, SIGTERM, SIGHUP).\n",
               to);
}

int usage() {
    printUsage(stderr);
    return 2;
}

// What a user asks of any program first: answered on standard output, before anything opens.
std::optional<int> answerInformationOption(const QStringList& args) {
    if (args.size() != 1) return std::nullopt;
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(stdout);
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("tolvik-cli %s\n", app::fullVersionText().toUtf8().constData());
        return 0;
    }
    return std::nullopt;
}

// A full disk or a closed file behind standard output must not pass for a listing written.
bool standardOutputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "標準出力に書き込めませんでした: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) {
    commands().emplace(command.name, std::move(command));
}

}  // namespace tolvik::cli

int main(int argc, char** argv) {
    // A file size limit fails the write that meets it, which says so, instead of killing the
    // program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    tolvik::cli::catchInterrupts();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> answered = tolvik::cli::answerInformationOption(args))
        return tolvik::cli::standardOutputWritten() ? *answered : 1;
    if (!tolvik::cli::takePasswordSources(args) || !tolvik::cli::takeLinkFolders(args)) return 2;
    if (args.isEmpty()) return tolvik::cli::usage();
    const auto found = tolvik::cli::commands().find(args.takeFirst().toStdString());
    if (found == tolvik::cli::commands().end()) return tolvik::cli::usage();
    int code = 1;
    // The last guard: no input may end a script's run with an abort instead of a message.
    try {
        code = found->second.run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "内部エラー: %s\n", e.what());
    }
    return tolvik::cli::standardOutputWritten() ? code : 1;
}
