// Applies the style sheet resource and the icon.

#include "ui/look.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace tolvik::ui {

void applyLook(QApplication& application) {
    QFile sheet(QStringLiteral(":/tolvik/tolvik.qss"));
    if (sheet.open(QIODevice::ReadOnly)) application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    application.setWindowIcon(programIcon());
}

QIcon programIcon() { return QIcon(QStringLiteral(":/tolvik/tolvik.png")); }

}  // namespace tolvik::ui
