#pragma once

// The Prompter of the desktop program: modal Qt message boxes.

#include "common/prompter.h"

class QWidget;

namespace tolvik::ui {

// The Prompter of the desktop program: a modal Qt message box over the given window.
class MessageBoxPrompter final : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                      const QString& title) override;

private:
    QWidget* parent_;
};

}  // namespace tolvik::ui
