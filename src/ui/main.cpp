// The desktop program's entry: the settings, the database selection until a database opens,
// then the main window.

#include "app/app_state.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "ui/condition_file_browser.h"
#include "ui/database_selection_dialog.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/message_box_prompter.h"
#include "ui/qt_file_dialogs.h"
#include "ui/window_context.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    using namespace tolvik;
    QApplication application(argc, argv);
    ui::applyLook(application);

    AppState state;
    const QString folder = programFolder();
    loadSettings(state, folder);
    offerSampleDatabase(state, folder, QDir::homePath());

    ui::MessageBoxPrompter prompter;
    ui::QtFileDialogs fileDialogs(folder);
    ui::WindowContext context{state, prompter, fileDialogs, folder, {}};
    context.loadConditionFile = [&context](QWidget* owner) { ui::showConditionFileBrowser(context, owner); };
    const auto showSelection = [&context] {
        ui::DatabaseSelectionDialog dialog(context);
        dialog.exec();
        return !dialog.endsProgram();
    };
    if (!chooseDatabaseAtStartUp(state, showSelection, prompter)) return 0;

    ui::MainWindow window(context);
    window.show();
    return application.exec();
}
