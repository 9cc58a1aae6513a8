// Splitting Jet SQL text into tokens.

#include "lexer.h"

#include "common/error_catalog.h"

namespace tolvik::engine {

namespace {

// Any code unit at or above 0x80 can start or continue a name, so every non-ASCII character is
// read as part of a word; digits may continue a name but never start one.
bool isNameStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; }
bool isNamePart(QChar c) { return isNameStart(c) || c.isDigit(); }

}  // namespace

// Keywords match without regard to case and only against Word tokens, so a bracketed [Select] is
// never taken for the keyword.
bool Token::isWord(const char* keyword) const {
    return kind == Word && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// Symbols compare exactly; multi-character operators arrive already joined, so isSymbol("<") is
// false for a "<=" token.
bool Token::isSymbol(const char* symbol) const { return kind == Symbol && text == QLatin1String(symbol); }

Result<QList<Token>> tokenize(const QString& sql) {
    QList<Token> tokens;
    const int n = int(sql.size());
    int i = 0;
    // The error quotes the statement from the opening character of the unclosed item to the end of
    // the text.
    auto unclosed = [&](int start, const QString& what) {
        return unclosedInExpression(sql.mid(start), what);
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.begin = i;
        // Inside a string, a doubled quote of the same kind stands for one quote character:
        // 'It''s' gives It's. The other quote kind needs no doubling.
        if (c == u'\'' || c == u'"') {
            t.kind = Token::String;
            int j = i + 1;
            for (;;) {
                if (j >= n) return unclosed(i, QStringLiteral("文字列"));
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        t.text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += sql[j++];
            }
            i = j + 1;
        } else if (c == u'[' || c == u'`') {
            // Names have no doubling rule: the first closing character ends the name.
            const QChar close = c == u'[' ? u']' : u'`';
            t.kind = Token::Name;
            const int j = int(sql.indexOf(close, i + 1));
            if (j < 0) return unclosed(i, QStringLiteral("名前のかっこ"));
            t.text = sql.mid(i + 1, j - i - 1);
            // An opening bracket inside a bracketed name is refused, quoting the whole bracketed
            // text; a backquoted name may contain one.
            if (c == u'[' && t.text.contains(u'['))
                return badNameBrackets(sql.mid(i, j - i + 1));
            i = j + 1;
        } else if (c == u'#') {
            t.kind = Token::Date;
            const int j = int(sql.indexOf(u'#', i + 1));
            if (j < 0) return unclosed(i, QStringLiteral("日付の # "));
            t.text = sql.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            t.kind = Token::Number;
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == u'.') {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            // The exponent is taken only when a digit follows the optional sign. Otherwise the e
            // starts a word: 1e+x gives Number 1, Word e, Symbol +, Word x.
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-')) ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit()) ++k;
                    j = k;
                }
            }
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (isNameStart(c)) {
            t.kind = Token::Word;
            int j = i;
            while (j < n && isNamePart(sql[j])) ++j;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            t.kind = Token::Symbol;
            // Only <=, >= and <> are joined; any other character becomes a one-character symbol,
            // so != gives ! then =.
            const QString two = sql.mid(i, 2);
            if (two == u"<=" || two == u">=" || two == u"<>") {
                t.text = two;
                i += 2;
            } else {
                t.text = QString(c);
                ++i;
            }
        }
        t.end = i;
        tokens.append(std::move(t));
    }
    // The final End token sits at the text's length, so the parser can look past the last real
    // token and quote "the end" with valid offsets.
    Token end;
    end.kind = Token::End;
    end.begin = end.end = n;
    tokens.append(end);
    return tokens;
}

}  // namespace tolvik::engine
