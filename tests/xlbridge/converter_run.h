#pragma once

#include "common/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvik::xlbridge::test {

// What XLBRIDGE.EXE did when started as the program starts it.
struct ConverterRun {
    int exitCode = -1;
    QString err;
};

inline ConverterRun runConverter(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(XLBRIDGE_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << "XLBRIDGE.EXE did not end";
    return ConverterRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                        QString::fromLocal8Bit(process.readAllStandardError())};
}

// Debian's openpyxl belongs to the system's python3, which a python3 earlier on the path may
// not see; empty when neither has it.
inline QString pythonWithOpenpyxl() {
    static const QString found = [] {
        for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

inline constexpr const char* kNoOpenpyxl =
    "python3 with openpyxl (Debian python3-openpyxl) is not installed: no independent reader for the workbook";

// Runs the openpyxl helper; its standard output.
inline QByteArray runProbe(const QString& command, const QString& book) {
    QProcess process;
    process.start(pythonWithOpenpyxl(), {QStringLiteral(WORKBOOK_PROBE), command, book});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The workbook as openpyxl reads it: {"sheets": [...], "cells": {sheet: {"A1": {...}}}}.
inline QJsonObject readWorkbook(const QString& book) {
    return QJsonDocument::fromJson(runProbe(QStringLiteral("cells"), book)).object();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A CSV file as the program writes it: CP932 lines ended by CR LF.
inline void writeCsv(const QString& path, const QString& lines) {
    writeBytes(path, CodePage::cp932().encode(lines).bytes);
}

}  // namespace tolvik::xlbridge::test
