#pragma once

// The tokens of Jet SQL: names, brackets, literals, dates and operators.

#include "common/result.h"

#include <QList>
#include <QString>

namespace tolvik::engine {

struct Token {
    enum Kind {
        Word,      // a bare word: a keyword, a name or a function name
        Name,      // [bracketed] or `backquoted`: always a name
        String,    // 'text' or "text", quotes undone
        Number,    // digits with an optional fraction and exponent
        Date,      // #...#, the text between the signs
        Symbol,    // operators and punctuation, multi-character ones joined (<=, >=, <>)
        End,
    };
    Kind kind = End;
    QString text;
    int begin = 0;  // offset in the statement, for messages
    int end = 0;

    bool isWord(const char* keyword) const;
    bool isSymbol(const char* symbol) const;
};

// Splits Jet SQL text into tokens. Unclosed quotes, brackets and date signs are errors
// that quote the statement from the point where the unclosed item starts.
Result<QList<Token>> tokenize(const QString& sql);

}  // namespace tolvik::engine
