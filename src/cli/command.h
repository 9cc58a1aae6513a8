#pragma once

// The sub-commands of tolvik-cli: what each registers, and the registration itself.

#include <QStringList>

#include <functional>

namespace tolvik::cli {

// One sub-command of tolvik-cli. `run` gets the arguments after the command's name and
// answers the process exit code. Each command lives in its own file and registers itself
// with a static CommandRegistration, so that adding a command touches no other file.
struct Command {
    const char* name;
    const char* usage;
    std::function<int(const QStringList& args)> run;
};

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

}  // namespace tolvik::cli
