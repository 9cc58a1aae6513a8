#include "command.h"

#include <QCoreApplication>

#include <cstdio>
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
    return 2;
}

}  // namespace

CommandRegistration::CommandRegistration(Command command) {
    commands().emplace(command.name, std::move(command));
}

}  // namespace tolvik::cli

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return tolvik::cli::usage();
    const auto found = tolvik::cli::commands().find(args.takeFirst().toStdString());
    if (found == tolvik::cli::commands().end()) return tolvik::cli::usage();
    return found->second.run(args);
}
