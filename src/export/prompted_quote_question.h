#pragma once

// The double-quote question of an export run as a message box.

#include "export/export_seams.h"

#include "common/prompter.h"

namespace tolvik::exporting {

// The double-quote question as a message box, with the progress window out of the way.
class PromptedQuoteQuestion final : public DoubleQuoteQuestion {
public:
    PromptedQuoteQuestion(Prompter& prompter, ExportProgress& progress)
        : prompter_(prompter), progress_(progress) {}

    bool replaceWithApostrophes(const QString& valueText) override;

private:
    Prompter& prompter_;
    ExportProgress& progress_;
};

}  // namespace tolvik::exporting
