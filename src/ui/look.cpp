// Applies the style sheet resource, the icon and Qt's Japanese texts.

#include "ui/look.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tolvik::ui {

namespace {

// Qt's own translation of its standard buttons and dialogs (Debian: qt6-translations-l10n).
void installQtJapanese(QApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator))
        delete translator;
}

}  // namespace

void applyLook(QApplication& application) {
    QFile sheet(QStringLiteral(":/tolvik/tolvik.qss"));
    if (sheet.open(QIODevice::ReadOnly)) application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    application.setWindowIcon(programIcon());
    installQtJapanese(application);
}

QIcon programIcon() { return QIcon(QStringLiteral(":/tolvik/tolvik.png")); }

}  // namespace tolvik::ui
