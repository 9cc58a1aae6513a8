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
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <zip.h>

#include <sys/resource.h>

namespace tolvik::xlbridge::test {

// What XLBRIDGE.EXE did when started as the program starts it.
struct ConverterRun {
    int exitCode = -1;
    QString err;
};

// Limits the converter runs under, 0 for none: the largest file it may write (a disk that is
// full past it) and the memory it may take.
struct ConverterLimits {
    rlim_t fileBytes = 0;
    rlim_t memoryBytes = 0;
};

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a converter
// built with it cannot run under an address-space limit; the ordinary build holds the bound.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceCanBeLimited = false;
#else
inline constexpr bool kAddressSpaceCanBeLimited = true;
#endif

inline ConverterRun runConverter(const QStringList& arguments, ConverterLimits limits = {}) {
    QProcess process;
    process.setChildProcessModifier([limits] {
        if (limits.fileBytes != 0) {
            // SIGXFSZ keeps its default action: the converter itself must turn a write past
            // the limit into an error it reports.
            const rlimit file{limits.fileBytes, limits.fileBytes};
            setrlimit(RLIMIT_FSIZE, &file);
        }
        if (limits.memoryBytes != 0 && kAddressSpaceCanBeLimited) {
            const rlimit memory{limits.memoryBytes, limits.memoryBytes};
            setrlimit(RLIMIT_AS, &memory);
        }
    });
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

// Every XML part of the workbook read by a namespace-aware parser that refuses what is not
// well-formed (a repeated attribute, an undeclared prefix, a character XML cannot carry).
inline void expectWellFormedParts(const QString& book) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(book).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr) << book.toStdString();
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels"))) continue;
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        ASSERT_NE(file, nullptr) << name.toStdString();
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size)) << name.toStdString();
        zip_fclose(file);
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd()) reader.readNext();
        EXPECT_FALSE(reader.hasError()) << name.toStdString() << ": " << reader.errorString().toStdString() << " at line "
                                        << reader.lineNumber() << ", column " << reader.columnNumber();
    }
    zip_discard(archive);
}

}  // namespace tolvik::xlbridge::test
