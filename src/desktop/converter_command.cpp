// Building the converter's command line from the settings.

#include "converter_command.h"

namespace tolvik::desktop {

namespace {

// Only a space triggers the quotes: a path with a space comes back wrapped in double quotes, any
// other path bare, and no quote inside it is escaped.
QString quotedWhenBlank(const QString& path) {
    return path.contains(QLatin1Char(' ')) ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

}  // namespace

ConverterCommand converterCommand(const app::AppState& state, const QString& csvFile) {
    ConverterCommand command{state.ConverterPath,
                             {csvFile, state.ExcelFile,
                              QStringLiteral("-Sheet:") + state.SheetName.trimmed(),
                              QStringLiteral("-Row:%1").arg(state.StartRow),
                              QStringLiteral("-Col:%1").arg(state.StartCol)}};
    // A zero maximum leaves out both -Max: and -Clear. -Clear needs ClearToMax to be exactly 1, so
    // ExcelMaxRows 500 with ClearToMax 1 adds -Max:500 and -Clear.
    if (state.ExcelMaxRows != 0) {
        command.arguments << QStringLiteral("-Max:%1").arg(state.ExcelMaxRows);
        if (state.ClearToMax == 1) command.arguments << QStringLiteral("-Clear");
    }
    // -NoDisp and -NoSave always come last, after any optional arguments.
    command.arguments << QStringLiteral("-NoDisp") << QStringLiteral("-NoSave");
    return command;
}

QString ConverterCommand::commandLine() const {
    QString line = program;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first two arguments are the CSV file and the workbook.
        line += QLatin1Char(' ') + (i < 2 ? quotedWhenBlank(arguments[i]) : arguments[i]);
    }
    return line;
}

}  // namespace tolvik::desktop
