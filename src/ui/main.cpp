// The desktop program's entry: the desktop's own seams handed to the program's start.

#include "app/settings.h"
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

int main(int argc, char** argv) {
    using namespace tolvik;
    QApplication application(argc, argv);
    ui::applyLook(application);
    const ui::TerminationSignals terminationSignals;

    const QString folder = app::programFolder();
    ui::MessageBoxPrompter prompter;
    ui::QtFileDialogs fileDialogs(folder);
    desktop::DesktopLauncher launcher;
    const SystemClock clock;
    desktop::DBusScreenSaver screenSaver;
    ui::Program program(folder, prompter, fileDialogs, {launcher, clock, screenSaver});
    if (!program.start(QDir::homePath())) return 0;
    return application.exec();
}
