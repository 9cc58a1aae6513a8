// Asking the double-quote question with the progress window out of the way.

#include "prompted_quote_question.h"

namespace tolvik::exporting {

bool PromptedQuoteQuestion::replaceWithApostrophes(const QString& valueText) {
    progress_.hideForQuestion();
    const QString text = QStringLiteral("データ中に[\"]が含まれています。\n［’］に置き換えますか？\n") + valueText;
    const bool yes = prompter_.show(text, PromptButtons::YesNo, PromptIcon::None) == PromptAnswer::Yes;
    progress_.showAfterQuestion();
    return yes;
}

}  // namespace tolvik::exporting
