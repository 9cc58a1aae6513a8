#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmExcel"));
    window.setWindowTitle(QStringLiteral("Tolvik for Access"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
