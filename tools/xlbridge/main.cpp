// XLBRIDGE.EXE: puts a CSV file into a sheet of an Excel workbook (.xlsx), started by the
// program with the command line it builds. Its exit codes and messages are those of
// converter_errors.h.
#include "cell_value.h"
#include "command_line.h"
#include "conversion.h"
#include "converter_errors.h"
#include "replacing_file.h"

#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    tolvik::xlbridge::installTerminationHandlers();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    const auto say = [](const QString& message) { std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData()); };
    const auto fail = [&](const tolvik::Error& error) {
        say(error.message);
        // A failure never ends as success, whatever number it came with.
        return error.number == tolvik::xlbridge::kWritten ? tolvik::xlbridge::kNotWritten : error.number;
    };
    const auto request = tolvik::xlbridge::parseCommandLine(arguments);
    if (!request) return fail(request.error());
    const auto converted = tolvik::xlbridge::convert(*request);
    if (!converted) return fail(converted.error());
    if (converted->rowsLeftOut > 0)
        say(QStringLiteral("最大行 %1 を超えた %2 行は書き込みませんでした").arg(request->maxRows).arg(converted->rowsLeftOut));
    if (converted->textsShortened > 0)
        say(QStringLiteral("セルに入る %1 文字を超えた %2 個の値は、%1 文字までを書き込みました")
                .arg(tolvik::xlbridge::kCellTextLimit)
                .arg(converted->textsShortened));
    return tolvik::xlbridge::kWritten;
}
