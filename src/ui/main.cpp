// The desktop program's entry: the desktop's own seams handed to the program's start.

#include "app/program_places.h"
#include "app/settings.h"
#include "app/version.h"
#include "common/clock.h"
#include "desktop/dbus_screen_saver.h"
#include "desktop/desktop_launcher.h"
#include "ui/look.h"
#include "ui/message_box_prompter.h"
#include "ui/program.h"
#include "ui/qt_file_dialogs.h"
#include "ui/termination_signals.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

// Written to stdout for --help or -h, and to stderr with exit status 2 when the arguments are
// refused.
constexpr const char* kUsage =
    "usage: tolvik [FILE]\n"
    "  FILE: an Access database (.mdb, .accdb, .mde) to choose, or a condition file (.tkd) to load\n"
    "  tolvik --help | --version\n"
    "Settings: tolvik.ini beside the program, or ~/.config/tolvik/tolvik.ini when installed.\n";

// Every argument after the program name is compared exactly, so "--help" counts even when it
// follows a file name.
bool asked(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvik;
    // Answered before the application exists, which needs a display.
    if (asked(argc, argv, "--help") || asked(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
        // The exit status is 1 when stdout cannot be flushed, for example when it is a closed
        // pipe.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (asked(argc, argv, "--version")) {
        std::printf("tolvik %s\n", app::fullVersionText().toUtf8().constData());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication application(argc, argv);
    ui::applyLook(application);
    // Kept for the whole of main, so that its hold on the termination signals lasts through the
    // event loop.
    const ui::TerminationSignals terminationSignals;
    // These are QApplication's arguments without the program name. More than one, or a single one
    // starting with '-', is refused.
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('-')))) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const QString folder = app::programFolder();
    ui::MessageBoxPrompter prompter;
    // The file dialogs open in the files folder of the program's places.
    ui::QtFileDialogs fileDialogs(app::programPlaces(folder).filesFolder);
    desktop::DesktopLauncher launcher;
    const SystemClock clock;
    desktop::DBusScreenSaver screenSaver;
    ui::Program program(folder, prompter, fileDialogs, {launcher, clock, screenSaver});
    // A start that does not go on returns status 0 without entering the event loop.
    if (!program.start(QDir::homePath(), arguments.value(0))) return 0;
    return application.exec();
}
