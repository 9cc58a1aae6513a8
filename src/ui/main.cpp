// tolvik: the desktop program's start.

#include "app/app_state.h"
#include "app/connection.h"
#include "app/settings.h"
#include "query/table_entries.h"
#include "ui/look.h"
#include "ui/message_box_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {

// Until the database selection dialog exists, the program opens the database named in the
// settings file, or the sample database bundled beside the program when none is named.
QString databaseToOpen(const tolvik::AppState& state) {
    if (!state.DbName.isEmpty()) return state.DbName;
    return QDir(tolvik::programFolder()).filePath(QStringLiteral("sample.mdb"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tolvik::ui::applyLook(app);
    tolvik::AppState state;
    tolvik::loadSettings(state, tolvik::programFolder());
    state.DbName = databaseToOpen(state);

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmExcel"));
    window.setWindowTitle(QStringLiteral("Tolvik for Access"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* tables = new QComboBox(central);
    tables->setObjectName(QStringLiteral("cmbTable"));
    auto* message = new QLabel(central);
    message->setObjectName(QStringLiteral("lblMsg"));
    layout->addWidget(tables);
    layout->addWidget(message);
    layout->addStretch();
    window.setCentralWidget(central);
    window.resize(640, 480);

    tolvik::Error failure;
    if (tolvik::MDB_Open(state, &failure) == 0) {
        tables->addItems(tolvik::query::tableEntries(*state.Database));
        message->setText(state.DbName);
    } else {
        message->setText(failure.message);
    }

    window.show();
    const int exitCode = app.exec();
    tolvik::ui::MessageBoxPrompter prompter;
    tolvik::MDB_Close(state, prompter);
    return exitCode;
}
