#pragma once

// The seam through which the program shows message boxes and asks questions.

#include <QString>

namespace tolvik {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptIcon { None, Information, Exclamation, Critical };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Message boxes and questions. The program shows them through this seam so that tests can
// script the answers and read what would have been shown.
class Prompter {
public:
    virtual ~Prompter() = default;

    // The application's title, carried by every box that gives no title of its own.
    static QString applicationTitle() { return QStringLiteral("Tolvik for ACCESS"); }

    virtual PromptAnswer show(const QString& text, PromptButtons buttons, PromptIcon icon,
                              const QString& title = applicationTitle()) = 0;
};

}  // namespace tolvik
