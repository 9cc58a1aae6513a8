// Starting a program and waiting for it on a worker; opening documents.

#include "env_sub.h"

#include "desktop/csv_import_options.h"

#include <QProcess>

namespace tolvik::desktop {

namespace {

QString associationMessage(int code) {
    switch (code) {
    case 0: return QStringLiteral("システムエラー発生");
    case 2: return QStringLiteral("指定したファイルが存在しません。");
    case 3: return QStringLiteral("パスが見つかりません。");
    case 5: return QStringLiteral("共用バイオレーションが発生");
    case 8: return QStringLiteral("メモリ不足でタスクが起動できません。");
    case 27: return QStringLiteral("関連付けが不完全です。");
    case 32: return QStringLiteral("ＤＬＬが見つかりません。");
    default: return QStringLiteral("FindExecutable でエラーが発生しました(%1)").arg(code);
    }
}

}  // namespace

std::optional<ProgramEnd> RunAndWait(Launcher& launcher, const QString& program, const QStringList& arguments,
                                     Worker& worker) {
    std::optional<ProgramEnd> end;
    worker.run([&] {
        if (const auto running = launcher.startWatched(program, arguments)) end = running->waitForEnd();
    });
    return end;
}

QString associationFileName(const QString& text) {
    const qsizetype firstBlank = text.indexOf(QLatin1Char(' '));
    if (firstBlank < 0) return text;
    const qsizetype dot = text.indexOf(QLatin1Char('.'), firstBlank + 1);
    if (dot < 0) return text.left(firstBlank);
    const qsizetype blankAfterDot = text.indexOf(QLatin1Char(' '), dot + 1);
    return blankAfterDot < 0 ? text : text.left(blankAfterDot);
}

int OpenWithAssociation(QString& document, uint32_t ownerWindow, const QString& addOwner,
                        Launcher& launcher, Prompter& prompter) {
    const Association association = launcher.findAssociation(associationFileName(document));
    if (!association.found()) {
        // 31: no application for this type, which the user learns from nothing opening.
        if (association.code != 31)
            prompter.show(associationMessage(association.code), PromptButtons::Ok,
                          PromptIcon::Critical, QStringLiteral("アプリ起動失敗"));
        return -1;
    }
    // The document is itself the program: open the program.
    if (document.toUpper() == association.application.toUpper()) document.clear();
    if (addOwner == QLatin1String("Y")) document += QLatin1Char(' ') + QString::number(ownerWindow);
    launcher.openWithDefaultApplication(document, {});
    return 0;
}

void openCsvAfterExport(Launcher& launcher, Prompter& prompter, const QString& excelCommand, const QString& csvName,
                        app::CsvEncoding encoding) {
    const QString name = csvName.trimmed();
    const auto inTextEditor = [&launcher, &prompter, csvName, name] {
        if (!launcher.openInTextEditor(csvName))
            prompter.show(QStringLiteral("ＣＳＶファイルを開けるプログラムが見つかりません。\r") + name, PromptButtons::Ok,
                          PromptIcon::Exclamation);
    };
    if (excelCommand.isEmpty()) {
        // LibreOffice, opened by the desktop's opener, would guess the character set: it is
        // started here instead, told the file's.
        QStringList associated = launcher.defaultApplicationCommand(name);
        if (addLibreOfficeImportOptions(associated, name, encoding) && launcher.start(associated.takeFirst(), associated))
            return;
        launcher.openWithDefaultApplication(name, inTextEditor);
        return;
    }
    // The configured command is the user's own: it is split like a command line, and the
    // file name is added as one more argument, never pasted into the command's text.
    QStringList command = QProcess::splitCommand(excelCommand);
    if (command.isEmpty()) {
        inTextEditor();
        return;
    }
    command << name;
    addLibreOfficeImportOptions(command, name, encoding);
    const QString program = command.takeFirst();
    if (!launcher.start(program, command)) inTextEditor();
}

}  // namespace tolvik::desktop
