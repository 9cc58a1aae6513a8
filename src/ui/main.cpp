#include "app/app_state.h"
#include "app/settings.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tolvik::AppState state;
    tolvik::loadSettings(state, tolvik::programFolder());

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmExcel"));
    window.setWindowTitle(QStringLiteral("Tolvik for Access"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
