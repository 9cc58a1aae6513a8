#pragma once

#include "common/prompter.h"

#include <QList>
#include <QString>

namespace tolvik::test {

// A Prompter for tests: records every box it was asked to show and answers from a queue
// (Ok, or the first offered button, when the queue is empty).
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString text;
        PromptButtons buttons;
        PromptIcon icon;
        QString title;
    };

    QList<PromptAnswer> answers;
    QList<Shown> shown;

    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                      const QString& title) override {
        shown.append({text, buttons, icon, title});
        if (!answers.isEmpty()) return answers.takeFirst();
        return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok
                                                                                  : PromptAnswer::Yes;
    }
};

}  // namespace tolvik::test
