// tolvik-cli: dispatches to the sub-command named first on the command line.

#include "cli/command.h"
#include "cli/database_password.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>

namespace tolvik::cli {

namespace {

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> all;
    return all;
}

int usage() {
    std::fputs("usage: tolvik-cli COMMAND [ARGUMENTS]\n", stderr);
    for (const auto& [name, command] : commands())
        std::fprintf(stderr, "  tolvik-cli %s %s\n", name.c_str(), command.usage);
    std::fputs("A database protected by a password: --password-file FILE (its first line), or the\n"
               "environment variable TOLVIK_DB_PASSWORD, or typed at the prompt on a terminal.\n",
               stderr);
    return 2;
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
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!tolvik::cli::takePasswordSources(args)) return 2;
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
