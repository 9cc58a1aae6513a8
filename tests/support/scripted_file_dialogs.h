// A FileDialogs for tests: records each request and answers from a queue.
#pragma once

#include "common/file_dialog.h"

#include <QList>
#include <QString>

namespace tolvik::test {

// Answers "" (a cancelled dialog) when the queue is empty.
class ScriptedFileDialogs final : public FileDialogs {
public:
    QList<QString> answers;
    QList<FileDialogRequest> requests;

    QString Dlg_FileOpen(const FileDialogRequest& request) override {
        requests.append(request);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

}  // namespace tolvik::test
