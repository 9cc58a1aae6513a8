// Preloaded (LD_PRELOAD) into an installed tolvik by the package tests, it plays the user: it
// notes what the database selection shows and presses 実行, notes whether the main window offers
// the Excel conversion and presses 閉じる, and answers the question at the exit. What it saw goes
// to the file named by TOLVIK_DRIVER_REPORT as key=value lines; TOLVIK_DRIVER_CSV, when set, is
// typed as the CSV file first; TOLVIK_DRIVER_SAVE is "yes" or "no", the answer at the exit.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

void report(const QString& key, const QString& value) {
    QFile file(qEnvironmentVariable("TOLVIK_DRIVER_REPORT"));
    if (file.open(QIODevice::Append)) file.write((key + QLatin1Char('=') + value + QLatin1Char('\n')).toUtf8());
}

QString textOf(QWidget* window, const char* name) {
    auto* box = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    return box ? box->text() : QStringLiteral("(missing)");
}

void press(QWidget* window, const char* name) {
    if (auto* button = window->findChild<QPushButton*>(QString::fromLatin1(name))) button->click();
}

void chooseDatabase(QWidget* dialog) {
    report(QStringLiteral("database"), textOf(dialog, "txtDbname"));
    report(QStringLiteral("csv"), textOf(dialog, "txtCsvname"));
    const QString csv = qEnvironmentVariable("TOLVIK_DRIVER_CSV");
    if (!csv.isEmpty()) dialog->findChild<QLineEdit*>(QStringLiteral("txtCsvname"))->setText(csv);
    press(dialog, "cmdGo");
}

void closeMainWindow(QWidget* window) {
    auto* convert = window->findChild<QPushButton*>(QStringLiteral("cmdCnv"));
    report(QStringLiteral("converter"), convert && !convert->isHidden() ? QStringLiteral("offered") : QStringLiteral("hidden"));
    press(window, "cmdEnd");
}

void answer(QMessageBox* box) {
    report(QStringLiteral("message"), box->text());
    const bool save = qEnvironmentVariable("TOLVIK_DRIVER_SAVE") == QLatin1String("yes");
    QAbstractButton* button = box->button(save ? QMessageBox::Yes : QMessageBox::No);
    if (!button) button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
    if (button) button->click();
}

// Acts once the shown window's own event loop runs, as a user's click would come.
class Driver : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        const QString name = window->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            QPointer<QMessageBox> shown = box;
            QMetaObject::invokeMethod(this, [shown] { if (shown) answer(shown); }, Qt::QueuedConnection);
        } else if (name == QLatin1String("frmDBsel")) {
            QMetaObject::invokeMethod(this, [window] { if (window) chooseDatabase(window); }, Qt::QueuedConnection);
        } else if (name == QLatin1String("frmExcel")) {
            QMetaObject::invokeMethod(this, [window] { if (window) closeMainWindow(window); }, Qt::QueuedConnection);
        }
        return false;
    }
};

void startDriving() {
    QCoreApplication::instance()->installEventFilter(new Driver(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
