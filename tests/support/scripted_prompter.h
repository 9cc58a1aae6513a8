#pragma once

#include "common/prompter.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolvik::test {

// A Prompter for tests: records every box it was asked to show and answers from a queue
// (Ok, or the first offered button, when the queue is empty); passwords likewise, from their
// own queue (キャンセル when it is empty).
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString text;
        PromptButtons buttons;
        PromptIcon icon;
        QString title;
    };

    struct PasswordAsked {
        QString database;
        bool again;
    };

    QList<PromptAnswer> answers;
    QList<Shown> shown;
    QList<std::optional<QString>> passwords;
    QList<PasswordAsked> passwordsAsked;

    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                      const QString& title) override {
        shown.append({text, buttons, icon, title});
        if (!answers.isEmpty()) return answers.takeFirst();
        return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok
                                                                                  : PromptAnswer::Yes;
    }

    std::optional<Password> askPassword(const QString& database, bool again) override {
        passwordsAsked.append({database, again});
        const std::optional<QString> typed = passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
        if (!typed) return std::nullopt;
        return Password(*typed);
    }
};

}  // namespace tolvik::test
