// Writing bound expressions as SQLite SQL, with the engine's operators and functions.

#include "emitter.h"

#include "common/error_catalog.h"
#include "engine/functions/jet_functions.h"
#include "engine/values/dates.h"
#include "engine/values/sqlite_value.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tolvik::engine {

namespace {

// Operands that AND, OR, XOR, EQV, IMP and NOT treat as truth values rather than as numbers for
// bitwise work. Null counts as boolean-like, so `Null AND x` stays a logical expression.
bool isBooleanLike(const Typed& e) { return e.predicate || e.type == mdb::dbBoolean || e.type == kNullType; }

// Builds the result of an operator from its parts. It is an aggregate if any part is, and each
// part's `free` is added into the result's, so an enclosing expression sees everything its
// operands carried.
Typed merged(QString sql, mdb::TypeCode type, std::initializer_list<const Typed*> parts, bool predicate = false) {
    Typed out;
    out.sql = std::move(sql);
    out.type = type;
    out.predicate = predicate;
    for (const Typed* p : parts) {
        out.aggregate = out.aggregate || p->aggregate;
        out.free += p->free;
    }
    return out;
}

// The same as `merged`, over a vector of parts, for functions whose argument count varies.
Typed mergedAll(QString sql, mdb::TypeCode type, const std::vector<Typed>& parts, bool predicate = false) {
    Typed out;
    out.sql = std::move(sql);
    out.type = type;
    out.predicate = predicate;
    for (const Typed& p : parts) {
        out.aggregate = out.aggregate || p.aggregate;
        out.free += p.free;
    }
    return out;
}

// A value as the engine's date number: text is parsed by jet_cdate, and anything else goes through
// numberOf, so Currency, Decimal and Date/Time Extended arrive as plain numbers.
QString dateOf(const Typed& e) {
    if (isText(e.type)) return QStringLiteral("jet_cdate(%1)").arg(e.sql);
    return numberOf(e);
}

// Whole types up to Long, plus predicates, which are 0 or 1 in SQLite. Large Number is left out,
// unlike in isWholeType, so a Large Number is never compared as Currency.
bool isWhole(const Typed& e) {
    return e.predicate || e.type == mdb::dbBoolean || e.type == mdb::dbByte || e.type == mdb::dbInteger || e.type == mdb::dbLong;
}

// Compared with Currency without passing through a double: Currency itself, whole numbers and
// literals that the type holds exactly. Null compares as Null either way.
bool exactAsCurrency(const Typed& e) {
    // A Currency comparison can use the scaled integer form for every operand in this list without
    // rounding; any other operand makes comparisonOf fall back to another form.
    return e.type == mdb::dbCurrency || e.type == kNullType || e.exactCurrency || isWhole(e);
}

// Read as a number wherever a function or arithmetic takes one: the types SQLite carries in a
// form of their own.
bool carriedInOwnForm(mdb::TypeCode type) {
    // numberOf has a conversion of its own for each of these three types, so they are never handed
    // to a function in their raw stored form.
    return type == mdb::dbCurrency || type == mdb::dbDecimal || type == mdb::dbDateTimeExtended;
}

// Checks a bare type code, so it cannot see predicates. Large Number counts here, which lets
// arithmeticType keep Large Number results whole.
bool isWholeType(mdb::TypeCode t) {
    return t == mdb::dbBoolean || t == mdb::dbByte || t == mdb::dbInteger || t == mdb::dbLong || t == mdb::dbBigInt;
}

// The common type of two branches one of which is a Large Number, a Decimal or a Date/Time
// Extended and neither text: a moment with a date is a moment, Decimal holds every whole number
// and Currency exactly, a Large Number every whole number; anything else meets them as a Double.
mdb::TypeCode commonExtendedType(mdb::TypeCode a, mdb::TypeCode b) {
    // Example: Decimal with Long gives Decimal; Large Number with Integer gives Large Number;
    // Date/Time Extended with Date gives Date/Time Extended, but with Long it gives Double;
    // Decimal with Single gives Double.
    const auto either = [&](mdb::TypeCode t) { return a == t || b == t; };
    const auto numeric = [](mdb::TypeCode t) { return isNumeric(t) || isExtendedNumeric(t); };
    // A text or non-number branch, such as binary or GUID, makes the pair text.
    if (!numeric(a) || !numeric(b)) return mdb::dbText;
    if (either(mdb::dbDateTimeExtended)) {
        const mdb::TypeCode other = a == mdb::dbDateTimeExtended ? b : a;
        return other == mdb::dbDate || other == mdb::dbDateTimeExtended ? mdb::dbDateTimeExtended : mdb::dbDouble;
    }
    if (either(mdb::dbDate) || either(mdb::dbSingle) || either(mdb::dbDouble)) return mdb::dbDouble;
    if (either(mdb::dbDecimal) || either(mdb::dbCurrency)) return mdb::dbDecimal;
    return mdb::dbBigInt;
}

// Widening order for commonType over the classic numeric types: the higher rank wins. Date ranks
// highest, but commonType turns a mix with Date into Double before rank is consulted.
int rank(mdb::TypeCode t) {
    switch (t) {
    case mdb::dbBoolean: return 1;
    case mdb::dbByte: return 2;
    case mdb::dbInteger: return 3;
    case mdb::dbLong: return 4;
    case mdb::dbCurrency: return 5;
    case mdb::dbSingle: return 6;
    case mdb::dbDouble: return 7;
    case mdb::dbDate: return 8;
    default: return 7;  // text read as a number
    }
}

// Result type of + - * from the operand types. Examples: Date + Long gives Date; Date - Date gives
// Double; Date * 2 gives Double; Single with Integer gives Single, but Single with Long or
// Currency gives Double; Currency with Long gives Currency; text with anything gives Double.
mdb::TypeCode arithmeticType(mdb::TypeCode a, mdb::TypeCode b, const QString& op) {
    // A Null operand takes the other operand's type, so `Null + 1` is typed as Long.
    if (a == kNullType) a = b;
    if (b == kNullType) b = a;
    // Both operands are Null: Long is used.
    if (a == kNullType) return mdb::dbLong;
    // Large Numbers stay whole with whole numbers (SQLite goes over to a double rather than
    // overflow); Decimal and Date/Time Extended are reckoned as a Double and a Date are.
    if (isWholeType(a) && isWholeType(b) && (a == mdb::dbBigInt || b == mdb::dbBigInt)) return mdb::dbBigInt;
    // After this mapping, Decimal + Long is reckoned as Double + Long, which gives Double, and
    // Date/Time Extended + Long is reckoned as Date + Long, which gives Date.
    const auto reckonedAs = [](mdb::TypeCode t) {
        return t == mdb::dbDateTimeExtended ? mdb::dbDate : t == mdb::dbDecimal || t == mdb::dbBigInt ? mdb::dbDouble : t;
    };
    a = reckonedAs(a);
    b = reckonedAs(b);
    // Only + and - keep a Date result. Every other operator over a Date, and the difference of two
    // Dates, gives a Double.
    if (a == mdb::dbDate || b == mdb::dbDate) {
        if (op == u"+") return mdb::dbDate;
        if (op == u"-") return (a == mdb::dbDate && b == mdb::dbDate) ? mdb::dbDouble : mdb::dbDate;
        return mdb::dbDouble;
    }
    if (isText(a) || isText(b) || a == mdb::dbDouble || b == mdb::dbDouble) return mdb::dbDouble;
    if (a == mdb::dbSingle || b == mdb::dbSingle) {
        const mdb::TypeCode other = a == mdb::dbSingle ? b : a;
        return (other == mdb::dbLong || other == mdb::dbCurrency) ? mdb::dbDouble : mdb::dbSingle;
    }
    if (a == mdb::dbCurrency || b == mdb::dbCurrency) return mdb::dbCurrency;
    return mdb::dbLong;
}

// + - * of whole numbers are SQLite's own, which go over to a double rather than overflow;
// over doubles and dates the engine's functions report an overflow.
QString arithmetic(const QString& op, mdb::TypeCode type, const QString& a, const QString& b) {
    // arithmeticType returns Date only for + and -, so jet_date_sub always stands for a minus.
    // Currency never reaches this function, because binary writes it through jet_cur_*.
    const char* name = nullptr;
    if (type == mdb::dbDate) name = op == u"+" ? "jet_date_add" : "jet_date_sub";
    else if (type == mdb::dbDouble || type == mdb::dbSingle) name = op == u"+" ? "jet_add" : op == u"-" ? "jet_sub" : "jet_mul";
    // Long, Integer and Large Number results fall through to SQLite's own infix operator.
    if (!name) return QStringLiteral("(%1 %2 %3)").arg(a, op, b);
    return QStringLiteral("%1(%2, %3)").arg(QLatin1String(name), a, b);
}

// Operands of a comparison, made comparable as the engine compares them, in the form that
// `comparison` gives all operands compared with each other.
Result<std::pair<QString, QString>> comparable(const Typed& l, const Typed& r, Comparison comparison, const QString& where) {
    // Null compares as Null whatever the other side's type, so no mismatch check is made.
    if (l.type == kNullType || r.type == kNullType) return std::pair{comparedForm(l, comparison), comparedForm(r, comparison)};
    const bool lt = isText(l.type), rt = isText(r.type);
    // SQLite applies an explicit COLLATE from either operand, so putting it on the right side is
    // enough to compare in the engine's text order.
    if (lt && rt) return std::pair{valueOf(l), withCollation(valueOf(r))};
    // Text met by a moment is read as a date, as it is when it meets a date.
    if (comparison == Comparison::AsMoments && lt != rt) return std::pair{momentOf(l), momentOf(r)};
    // Text met by a Date is parsed as a date by dateOf, so `'1/2/2000' = SomeDate` compares two
    // date numbers.
    if (lt && r.type == mdb::dbDate) return std::pair{dateOf(l), valueOf(r)};
    if (rt && l.type == mdb::dbDate) return std::pair{valueOf(l), dateOf(r)};
    // Text against a number is a mismatch unless one side is binary; binary operands pass through
    // in their compared forms.
    if (lt != rt) {
        const bool binaryL = l.type == mdb::dbLongBinary || l.type == mdb::dbBinary;
        const bool binaryR = r.type == mdb::dbLongBinary || r.type == mdb::dbBinary;
        if (!binaryL && !binaryR) return criteriaTypeMismatch(where);
    }
    return std::pair{comparedForm(l, comparison), comparedForm(r, comparison)};
}

}  // namespace

Comparison comparisonOf(const std::vector<const Typed*>& operands) {
    const auto any = [&](mdb::TypeCode type) {
        return std::any_of(operands.begin(), operands.end(), [&](const Typed* e) { return e->type == type; });
    };
    if (any(mdb::dbDateTimeExtended)) return Comparison::AsMoments;
    // A Large Number meets Currency, and a number literal beyond a Long (which a double need not
    // hold exactly), as Decimals.
    const bool wideLiteral = std::any_of(operands.begin(), operands.end(),
                                         [](const Typed* e) { return e->exactDecimal && e->type == mdb::dbDouble; });
    if (any(mdb::dbDecimal) || (any(mdb::dbBigInt) && (any(mdb::dbCurrency) || wideLiteral))) return Comparison::AsDecimal;
    const bool allExact = std::all_of(operands.begin(), operands.end(), [](const Typed* e) { return exactAsCurrency(*e); });
    return allExact && any(mdb::dbCurrency) ? Comparison::AsCurrency : Comparison::AsValues;
}

// In value form, Currency, Decimal and Date/Time Extended are read as numbers. Other types,
// including predicates turned into 0/-1, are compared as they are.
QString comparedForm(const Typed& e, Comparison comparison) {
    switch (comparison) {
    case Comparison::AsCurrency: return currencyOf(e);
    case Comparison::AsDecimal: return decimalOf(e);
    case Comparison::AsMoments: return momentOf(e);
    case Comparison::AsValues: break;
    }
    return carriedInOwnForm(e.type) ? numberOf(e) : valueOf(e);
}

// Scans generated SQL for a word written directly before `(` that is neither an SQL keyword nor
// jet_like; such a word is taken as a function call that can fail on a row. Example: `(t0.a IN (1,
// 2))` gives false, while `(jet_num(t0.a) > 0)` gives true.
bool mayFail(QStringView sql) {
    // Words of SQL's own that an opening parenthesis may follow.
    static constexpr const char* kKeywords[] = {"AND",  "OR",   "NOT",  "IN",     "EXISTS", "CAST", "AS",
                                                "IS",   "BETWEEN", "CASE", "WHEN", "THEN", "ELSE", "SELECT",
                                                "FROM", "WHERE", "JOIN", "ON",   "UNION", "ALL", "DISTINCT", "WITH"};
    const auto isWordStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    const auto isWordPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // The scan moves forward only. Quoted runs and whole words are each stepped over in one pass.
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name, its quote doubled inside.
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != c) continue;
                // A doubled quote is an escaped quote and stays inside the literal; a single quote
                // ends it.
                if (i + 1 < sql.size() && sql[i + 1] == c) ++i;
                else break;
            }
            // Steps past the closing quote. On an unterminated literal this goes past the end,
            // which ends the outer loop.
            ++i;
            continue;
        }
        // Letters that do not start a word, such as the `e` in `1e5`, are skipped one at a time,
        // so only whole words are checked.
        if (!isWordStart(c) || (i > 0 && isWordPart(sql[i - 1]))) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < sql.size() && isWordPart(sql[i])) ++i;
        const QStringView word = sql.sliced(begin, i - begin);
        qsizetype next = i;
        while (next < sql.size() && sql[next].isSpace()) ++next;
        // Whitespace may stand between a name and its parenthesis. A word with no `(` after it is
        // a column, an alias or a keyword.
        if (next == sql.size() || sql[next] != u'(') continue;
        // jet_like is passed over: it is not counted as a call that may fail.
        if (word.compare(QLatin1StringView("jet_like"), Qt::CaseInsensitive) == 0) continue;
        if (std::none_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* keyword) {
                return word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
            }))
            return true;
    }
    return false;
}

// Makes SQLite compare and sort the expression under the engine's collation, kCollation.
QString withCollation(QStringView sql) {
    return QStringLiteral("%1 COLLATE %2").arg(sql, QLatin1StringView(kCollation));
}

// Text is sorted by a key that jet_sort_key computes, not by the collation.
QString sortKeyOf(QStringView sql) { return QStringLiteral("jet_sort_key(%1)").arg(sql); }

// Only Text and Memo count as text; GUID does not, although sqlTypeName gives GUID columns the
// collation.
bool isText(mdb::TypeCode type) { return type == mdb::dbText || type == mdb::dbMemo; }

// Relies on every type code from dbBoolean to dbDate being a classic number or a date.
bool isNumeric(mdb::TypeCode type) { return type >= mdb::dbBoolean && type <= mdb::dbDate; }

bool isExtendedNumeric(mdb::TypeCode type) {
    return type == mdb::dbBigInt || type == mdb::dbDecimal || type == mdb::dbDateTimeExtended;
}

// Declared SQLite column type for a catalog type. Currency and Date/Time Extended are stored as
// integers, matching the scaled form of currencyOf and the tick count nz uses. Decimal, binary and
// any other code fall to BLOB.
QString sqlTypeName(mdb::TypeCode type) {
    switch (type) {
    case mdb::dbBoolean:
    case mdb::dbByte:
    case mdb::dbInteger:
    case mdb::dbLong:
    case mdb::dbCurrency:
    case mdb::dbBigInt:
    case mdb::dbDateTimeExtended: return QStringLiteral("INTEGER");
    case mdb::dbSingle:
    case mdb::dbDouble:
    case mdb::dbDate: return QStringLiteral("REAL");
    case mdb::dbText:
    case mdb::dbMemo:
    case mdb::dbGUID: return withCollation(u"TEXT");
    default: return QStringLiteral("BLOB");
    }
}

// A typed expression with no predicate, aggregate or exact-literal flags.
Typed plain(QString sql, mdb::TypeCode type) {
    Typed t;
    t.sql = std::move(sql);
    t.type = type;
    return t;
}

// A predicate is 0 or 1 in SQLite; negating it maps 1 to -1 and leaves 0 as 0.
QString valueOf(const Typed& e) {
    if (e.predicate) return QStringLiteral("(-(%1))").arg(e.sql);
    return e.sql;
}

// A predicate is used as it is. Other values are true when non-zero, and text or Decimal is first
// read as a number so the `<> 0` test is numeric. Null stays NULL.
QString truthOf(const Typed& e) {
    if (e.predicate) return e.sql;
    if (e.type == kNullType) return QStringLiteral("NULL");
    if (isText(e.type) || e.type == mdb::dbDecimal) return QStringLiteral("(%1 <> 0)").arg(numberOf(e));
    return QStringLiteral("(%1 <> 0)").arg(e.sql);
}

// The type code goes with the value, so jet_text can format each type the engine's way. A
// predicate is first given as 0/-1 by valueOf.
QString textOf(const Typed& e) {
    if (isText(e.type)) return e.sql;
    if (e.type == kNullType) return QStringLiteral("NULL");
    return QStringLiteral("jet_text(%1, %2)").arg(valueOf(e)).arg(e.type);
}

// Text keeps the engine's collation, in parentheses so it reads as one operand wherever it is
// placed; other values pass through valueOf.
QString collatedOf(const Typed& e) {
    if (isText(e.type)) return u'(' + withCollation(e.sql) + u')';
    return valueOf(e);
}

// Used for ORDER BY keys: text sorts by jet_sort_key's result, other values as they are.
QString sortedOf(const Typed& e) {
    if (isText(e.type)) return sortKeyOf(e.sql);
    return valueOf(e);
}

// The `.0` makes SQLite divide as reals; integer division would cut off the fractional part of a
// scaled Currency.
QString numberOf(const Typed& e) {
    if (isText(e.type)) return QStringLiteral("jet_num(%1)").arg(e.sql);
    if (e.type == mdb::dbCurrency) return QStringLiteral("(%1 / %2.0)").arg(e.sql).arg(kCurrencyScale);
    if (e.type == mdb::dbDecimal) return QStringLiteral("jet_dec_num(%1)").arg(e.sql);
    if (e.type == mdb::dbDateTimeExtended) return QStringLiteral("jet_moment_days(%1)").arg(e.sql);
    return valueOf(e);
}

// Gives the scaled integer form Currency is stored in. Exact literals become a constant at bind
// time, and whole numbers are multiplied by kCurrencyScale. Anything else, such as a Double or
// text, is rounded by jet_ccur from its number.
QString currencyOf(const Typed& e) {
    if (e.type == mdb::dbCurrency || e.type == kNullType) return e.sql;
    if (e.exactCurrency) return QString::number(e.exactCurrency->scaled);
    if (isWhole(e)) return QStringLiteral("(%1 * %2)").arg(valueOf(e)).arg(kCurrencyScale);
    return QStringLiteral("jet_ccur(%1)").arg(numberOf(e));
}

// An exact literal becomes a Decimal constant. Other values go to jet_dec with their type code, so
// the conversion knows what it is reading.
QString decimalOf(const Typed& e) {
    if (e.type == mdb::dbDecimal || e.type == kNullType) return e.sql;
    if (e.exactDecimal) return sqlLiteral(*e.exactDecimal);
    return QStringLiteral("jet_dec(%1, %2)").arg(valueOf(e)).arg(e.type);
}

// Text reaches jet_moment already parsed by jet_cdate through dateOf.
QString momentOf(const Typed& e) {
    if (e.type == mdb::dbDateTimeExtended || e.type == kNullType) return e.sql;
    return QStringLiteral("jet_moment(%1)").arg(dateOf(e));
}

// The checks run in order: Currency and Date are numeric by isNumeric, so they must be tested
// before the general number case. Binary and GUID targets keep their values.
QString convertedTo(const Typed& e, mdb::TypeCode type) {
    if (isText(type)) return textOf(e);
    if (type == mdb::dbCurrency) return currencyOf(e);
    if (type == mdb::dbDecimal) return decimalOf(e);
    if (type == mdb::dbDateTimeExtended) return momentOf(e);
    if (type == mdb::dbDate) return dateOf(e);
    if (isNumeric(type)) return numberOf(e);
    return valueOf(e);
}

// Folds the types of alternative branches, as in IIf, Nz, Switch and Choose, into one. Nulls are
// skipped, and if all are Null the result is kNullType. Examples: Integer with Long gives Long;
// Long with Single gives Single; Currency with Double gives Double; Text with Memo gives Memo;
// Text with Long gives Text.
mdb::TypeCode commonType(const std::vector<mdb::TypeCode>& types) {
    mdb::TypeCode out = kNullType;
    for (mdb::TypeCode t : types) {
        if (t == kNullType) continue;
        if (out == kNullType || out == t) {
            out = t;
        } else if (isText(out) || isText(t)) {
            out = (out == mdb::dbMemo || t == mdb::dbMemo) ? mdb::dbMemo : mdb::dbText;
        } else if (isExtendedNumeric(out) || isExtendedNumeric(t)) {
            out = commonExtendedType(out, t);
        } else if (isNumeric(out) && isNumeric(t)) {
            // A Date mixed with another classic number gives Double.
            if (out == mdb::dbDate || t == mdb::dbDate) out = mdb::dbDouble;
            else if ((out == mdb::dbCurrency) != (t == mdb::dbCurrency) && std::max(rank(out), rank(t)) < rank(mdb::dbCurrency))
                out = mdb::dbCurrency;
            else out = rank(out) >= rank(t) ? out : t;
        } else {
            // Two distinct non-text, non-number types, such as binary and GUID, meet as Text.
            out = mdb::dbText;
        }
    }
    return out;
}

// `text` is the literal as written. For a Long or Double literal it is kept as an exact Currency
// and Decimal reading, so that 0.1 compares with Currency or Decimal without passing through a
// double.
Typed literal(const mdb::Value& value, QStringView text) {
    Typed out;
    if (std::holds_alternative<int32_t>(value) || std::holds_alternative<double>(value)) {
        out.exactCurrency = exactCurrency(text);
        out.exactDecimal = exactDecimal(text);
    }
    out.sql = sqlLiteral(value);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Byte, Integer and Long values are all typed Long. Any alternative not listed here is
            // taken as Long Binary.
            if constexpr (std::is_same_v<T, std::monostate>) out.type = kNullType;
            else if constexpr (std::is_same_v<T, bool>) out.type = mdb::dbBoolean;
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
                out.type = mdb::dbLong;
            else if constexpr (std::is_same_v<T, Currency>) out.type = mdb::dbCurrency;
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) out.type = mdb::dbDouble;
            else if constexpr (std::is_same_v<T, mdb::DateTime>) out.type = mdb::dbDate;
            else if constexpr (std::is_same_v<T, QString>) out.type = mdb::dbText;
            else if constexpr (std::is_same_v<T, int64_t>) out.type = mdb::dbBigInt;
            else if constexpr (std::is_same_v<T, Decimal>) out.type = mdb::dbDecimal;
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) out.type = mdb::dbDateTimeExtended;
            else out.type = mdb::dbLongBinary;
        },
        value);
    return out;
}

// NOT on a truth value is logical; on text it is a mismatch; on a number it is bitwise and gives
// Long. Unary minus keeps the number's type where it can.
Result<Typed> unary(const QString& op, Typed e, const QString& where) {
    if (op == u"NOT") {
        if (isBooleanLike(e)) return merged(QStringLiteral("(NOT %1)").arg(truthOf(e)), mdb::dbBoolean, {&e}, true);
        if (isText(e.type)) return criteriaTypeMismatch(where);
        return merged(QStringLiteral("(~%1)").arg(numberOf(e)), mdb::dbLong, {&e});
    }
    if (op == u"+") return e;
    mdb::TypeCode type = e.type;
    // Boolean and Byte are widened to Integer under negation.
    if (type == mdb::dbBoolean || type == mdb::dbByte) type = mdb::dbInteger;
    if (isText(type) || type == mdb::dbDecimal || type == mdb::dbDateTimeExtended) type = mdb::dbDouble;
    // Currency is negated in its scaled form as 0 minus the value, staying Currency.
    if (type == mdb::dbCurrency) return merged(QStringLiteral("jet_cur_sub(0, %1)").arg(e.sql), type, {&e});
    Typed out = merged(QStringLiteral("(-%1)").arg(numberOf(e)), type, {&e});
    // The exact readings are negated too, so a literal such as -0.5 still compares exactly with
    // Currency and Decimal.
    if (e.exactCurrency) out.exactCurrency = currencyDifference(Currency{}, *e.exactCurrency);
    if (e.exactDecimal) out.exactDecimal = Decimal::of(e.exactDecimal->magnitude(), e.exactDecimal->scale, !e.exactDecimal->negative);
    return out;
}

// Each operator writes a new expression from its operands; an operator not handled here is a
// syntax error.
Result<Typed> binary(const QString& op, Typed l, Typed r, const QString& where) {
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
        auto operands = comparable(l, r, comparisonOf({&l, &r}), where);
        if (!operands.ok()) return operands.error();
        // The comparison is a 0/1 predicate, turned into 0/-1 only when used as a value.
        return merged(QStringLiteral("(%1 %2 %3)").arg(operands->first, op, operands->second), mdb::dbBoolean, {&l, &r}, true);
    }
    if (op == u"&") {
        const mdb::TypeCode type = (l.type == mdb::dbMemo || r.type == mdb::dbMemo) ? mdb::dbMemo : mdb::dbText;
        // Both sides go through textOf, so numbers are formatted the engine's way. The result is
        // Memo if either side is Memo.
        return merged(QStringLiteral("jet_cat(%1, %2)").arg(textOf(l), textOf(r)), type, {&l, &r});
    }
    if (op == u"AND" || op == u"OR" || op == u"XOR" || op == u"EQV" || op == u"IMP") {
        if (isBooleanLike(l) && isBooleanLike(r)) {
            const QString a = truthOf(l), b = truthOf(r);
            QString sql;
            if (op == u"AND") sql = QStringLiteral("(%1 AND %2)").arg(a, b);
            else if (op == u"OR") sql = QStringLiteral("(%1 OR %2)").arg(a, b);
            else if (op == u"XOR") sql = QStringLiteral("((%1) <> (%2))").arg(a, b);
            else if (op == u"EQV") sql = QStringLiteral("((%1) = (%2))").arg(a, b);
            else sql = QStringLiteral("((NOT %1) OR %2)").arg(a, b);
            return merged(sql, mdb::dbBoolean, {&l, &r}, true);
        }
        // Operands that are not truth values are combined bitwise as Long numbers.
        const QString a = numberOf(l), b = numberOf(r);
        QString sql;
        if (op == u"AND") sql = QStringLiteral("(%1 & %2)").arg(a, b);
        else if (op == u"OR") sql = QStringLiteral("(%1 | %2)").arg(a, b);
        else if (op == u"XOR") sql = QStringLiteral("((%1 | %2) - (%1 & %2))").arg(a, b);
        else if (op == u"EQV") sql = QStringLiteral("(~((%1 | %2) - (%1 & %2)))").arg(a, b);
        else sql = QStringLiteral("((~%1) | %2)").arg(a, b);
        return merged(sql, mdb::dbLong, {&l, &r});
    }
    // + of two texts concatenates with ||, which gives NULL if either side is Null, unlike &.
    if (op == u"+" && isText(l.type) && isText(r.type))
        return merged(QStringLiteral("(%1 || %2)").arg(l.sql, r.sql), mdb::dbText, {&l, &r});
    const QString a = numberOf(l), b = numberOf(r);
    if (op == u"+" || op == u"-" || op == u"*") {
        const mdb::TypeCode type = arithmeticType(l.type, r.type, op);
        // Currency arithmetic runs on both operands in scaled form through jet_cur_*, so the
        // result never passes through a double.
        if (type == mdb::dbCurrency) {
            const char* name = op == u"+" ? "jet_cur_add" : op == u"-" ? "jet_cur_sub" : "jet_cur_mul";
            return merged(QStringLiteral("%1(%2, %3)").arg(QLatin1String(name), currencyOf(l), currencyOf(r)), type, {&l, &r});
        }
        return merged(arithmetic(op, type, a, b), type, {&l, &r});
    }
    if (op == u"/") return merged(QStringLiteral("jet_div(%1, %2)").arg(a, b), mdb::dbDouble, {&l, &r});
    if (op == u"\\") return merged(QStringLiteral("jet_idiv(%1, %2)").arg(a, b), mdb::dbLong, {&l, &r});
    if (op == u"MOD") return merged(QStringLiteral("jet_mod(%1, %2)").arg(a, b), mdb::dbLong, {&l, &r});
    if (op == u"^") return merged(QStringLiteral("jet_pow(%1, %2)").arg(a, b), mdb::dbDouble, {&l, &r});
    return syntaxInExpression(where);
}

// Value and pattern are both read as text, so a number can be matched against a pattern.
Typed like(Typed value, Typed pattern, bool negated) {
    const QString sql = QStringLiteral("jet_like(%1, %2)").arg(textOf(value), textOf(pattern));
    return merged(negated ? QStringLiteral("(NOT %1)").arg(sql) : sql, mdb::dbBoolean, {&value, &pattern}, true);
}

namespace {

// A bound written as a plain decimal number whose whole part a double holds exactly, so that
// two of them order here as SQLite orders them.
std::optional<double> literalNumber(const QString& sql) {
    // Up to 15 integer digits, an optional minus and an optional fraction. "-12.5" matches; "1e3"
    // and a 16-digit whole part do not, so they are left for min/max.
    static const QRegularExpression number(QStringLiteral(R"(^-?\d{1,15}(\.\d+)?$)"));
    if (!number.match(sql).hasMatch()) return std::nullopt;
    return sql.toDouble();
}

}  // namespace

// One comparison form is chosen for all three operands, so the value and both bounds meet in the
// same form. The value's side is taken from the pair made with the low bound.
Result<Typed> between(Typed value, Typed low, Typed high, bool negated, const QString& where) {
    const Comparison comparison = comparisonOf({&value, &low, &high});
    auto lo = comparable(value, low, comparison, where);
    if (!lo.ok()) return lo.error();
    auto hi = comparable(value, high, comparison, where);
    if (!hi.ok()) return hi.error();
    // The engine accepts the bounds in either order. Numbers are put in order here, which
    // leaves SQLite constants it can hand to the table being read.
    const QString no = negated ? QStringLiteral("NOT ") : QString();
    // Example: `x BETWEEN 10 AND 2` is written as `x BETWEEN 2 AND 10`. When either bound is not a
    // plain number, min/max put the bounds in order when the row is read.
    const std::optional<double> lowNumber = literalNumber(lo->second), highNumber = literalNumber(hi->second);
    const QString sql =
        lowNumber && highNumber
            ? QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                  .arg(lo->first, no, *lowNumber <= *highNumber ? lo->second : hi->second,
                       *lowNumber <= *highNumber ? hi->second : lo->second)
            : QStringLiteral("(%1 %2BETWEEN min(%3, %4) AND max(%3, %4))").arg(lo->first, no, lo->second, hi->second);
    return merged(sql, mdb::dbBoolean, {&value, &low, &high}, true);
}

// One comparison form is chosen across the value and every item, and each item is written in that
// form.
Result<Typed> inList(Typed value, std::vector<Typed> items, bool negated, const QString& where) {
    std::vector<const Typed*> operands{&value};
    for (const Typed& item : items) operands.push_back(&item);
    const Comparison comparison = comparisonOf(operands);
    QStringList parts;
    QString left;
    for (const Typed& item : items) {
        auto operands = comparable(value, item, comparison, where);
        if (!operands.ok()) return operands.error();
        // The value's form does not change from item to item, since the value and the comparison
        // are fixed.
        left = operands->first;
        parts.append(operands->second);
    }
    // SQLite's IN takes its collation from the left operand, so text is collated on the value's
    // side.
    if (isText(value.type)) left = collatedOf(value);
    Typed out = mergedAll(QStringLiteral("(%1 %2IN (%3))").arg(left, negated ? QStringLiteral("NOT ") : QString(), parts.join(u", ")),
                          mdb::dbBoolean, items, true);
    // mergedAll saw only the items; the value's aggregate flag and `free` are added here.
    out.aggregate = out.aggregate || value.aggregate;
    out.free += value.free;
    return out;
}

// The value goes through valueOf, so a predicate is tested on its 0/-1 form.
Typed isNull(Typed value, bool negated) {
    return merged(QStringLiteral("(%1 IS %2NULL)").arg(valueOf(value), negated ? QStringLiteral("NOT ") : QString()), mdb::dbBoolean,
                  {&value}, true);
}

// The match ignores case, so `sum` and `Sum` are both aggregates.
bool isAggregateFunction(const QString& name) {
    static const QStringList kNames = {"SUM", "COUNT", "AVG", "MAX", "MIN", "FIRST", "LAST", "STDEV", "STDEVP", "VAR", "VARP"};
    return kNames.contains(name.toUpper());
}

// Writes an aggregate and records in `call` how the engine can compute it itself. An aggregate
// over an aggregate is an error.
Result<Typed> aggregate(const QString& rawName, Typed arg, bool star, const QString& where) {
    const QString name = rawName.toUpper();
    if (arg.aggregate)
        return nestedAggregate(where);
    Typed out;
    out.aggregate = true;
    if (name == u"COUNT") {
        out.sql = star ? QStringLiteral("count(*)") : QStringLiteral("count(%1)").arg(valueOf(arg));
        out.type = mdb::dbLong;
        // Count(*) keeps no argument; Count(x) counts the non-Null values of x.
        out.call = star ? AggregateCall{AggregateCall::CountAll, QString()} : AggregateCall{AggregateCall::Count, valueOf(arg)};
        return out;
    }
    // `*` is accepted only by Count.
    if (star) return syntaxInExpression(where);
    const QString v = valueOf(arg);
    // Sums of Currency, Date, Decimal and Large Number keep their type through their own
    // functions. Any other argument is summed as a number and gives Double.
    if (name == u"SUM") {
        if (arg.type == mdb::dbCurrency) {
            out.sql = QStringLiteral("jet_sum_currency(%1)").arg(v);
            out.type = mdb::dbCurrency;
            out.call = AggregateCall{AggregateCall::SumCurrency, v};
        } else if (arg.type == mdb::dbDate) {
            out.sql = QStringLiteral("jet_sum_date(%1)").arg(v);
            out.type = mdb::dbDate;
            out.call = AggregateCall{AggregateCall::SumDate, v};
        } else if (arg.type == mdb::dbDecimal) {
            out.sql = QStringLiteral("jet_sum_decimal(%1)").arg(v);
            out.type = mdb::dbDecimal;
            out.call = AggregateCall{AggregateCall::SumDecimal, v};
        } else if (arg.type == mdb::dbBigInt) {
            // Whole numbers add up exactly, and a total beyond the type overflows.
            out.sql = QStringLiteral("jet_sum(%1)").arg(v);
            out.type = mdb::dbBigInt;
            out.call = AggregateCall{AggregateCall::Sum, v};
        } else {
            out.sql = QStringLiteral("jet_sum(%1)").arg(numberOf(arg));
            out.type = mdb::dbDouble;
            out.call = AggregateCall{AggregateCall::Sum, numberOf(arg)};
        }
    } else if (name == u"AVG") {
        // Avg of a Date or Date/Time Extended gives a Date, averaged over day numbers by jet_avg.
        // Currency and Decimal keep their type, and everything else gives Double.
        const bool dated = arg.type == mdb::dbDate || arg.type == mdb::dbDateTimeExtended;
        out.type = dated ? mdb::dbDate : arg.type == mdb::dbCurrency || arg.type == mdb::dbDecimal ? arg.type : mdb::dbDouble;
        if (out.type == mdb::dbCurrency) {
            // Currency is averaged by dividing its exact sum by the count of non-Null values.
            out.sql = QStringLiteral("jet_cur_div(jet_sum_currency(%1), count(%1))").arg(v);
        } else if (out.type == mdb::dbDecimal) {
            out.sql = QStringLiteral("jet_avg_decimal(%1)").arg(v);
            out.call = AggregateCall{AggregateCall::AvgDecimal, v};
        } else {
            out.sql = QStringLiteral("jet_avg(%1)").arg(numberOf(arg));
            out.call = AggregateCall{AggregateCall::Avg, numberOf(arg)};
        }
    } else if (name == u"MAX" || name == u"MIN") {
        // The second argument tells jet_max or jet_min whether to compare in the engine's text
        // order (1) or as values (0).
        out.sql = QStringLiteral("jet_%1(%2, %3)").arg(name.toLower(), v, isText(arg.type) ? QStringLiteral("1") : QStringLiteral("0"));
        // A predicate argument is seen here as 0/-1, so its Max or Min is typed Boolean.
        out.type = arg.predicate ? mdb::dbBoolean : arg.type;
        out.call = AggregateCall{name == u"MAX" ? AggregateCall::Max : AggregateCall::Min, v, isText(arg.type)};
    } else if (name == u"FIRST" || name == u"LAST") {
        out.sql = QStringLiteral("jet_%1(%2)").arg(name.toLower(), v);
        out.type = arg.predicate ? mdb::dbBoolean : arg.type;
        out.call = AggregateCall{name == u"FIRST" ? AggregateCall::First : AggregateCall::Last, v};
    } else {
        // StDev, StDevP, Var and VarP are computed over the argument as a number and give Double.
        out.sql = QStringLiteral("jet_%1(%2)").arg(name.toLower(), numberOf(arg));
        out.type = mdb::dbDouble;
    }
    return out;
}

namespace {

// Everything a writer needs for one call. `args` refers to the vector owned by `function`, which
// lives for the whole dispatch.
struct FunctionContext {
    const JetFunction& function;
    std::vector<Typed>& args;
    double now;
    const QString& where;
};

// The function's SQLite implementation over its arguments, each converted as its kind says.
Typed call(FunctionContext& c) {
    QStringList parts;
    const QLatin1StringView kinds(c.function.kinds);
    char kind = 'v';
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (qsizetype(i) < kinds.size()) kind = kinds[i].toLatin1();
        const Typed& a = c.args[i];
        parts.append(kind == 't' ? textOf(a) : kind == 'n' || carriedInOwnForm(a.type) ? numberOf(a) : kind == 'd' ? dateOf(a) : valueOf(a));
    }
    return mergedAll(QStringLiteral("%1(%2)").arg(sqliteName(c.function), parts.join(u", ")), c.function.result, c.args);
}

// The argument's own type, with text read as a number (Int, Fix, Abs, Round).
Typed keepingNumberType(FunctionContext& c, bool keepsDates) {
    mdb::TypeCode type = c.args[0].type;
    if (!isNumeric(type) || type == mdb::dbBoolean) type = type == kNullType ? kNullType : mdb::dbDouble;
    if (type == mdb::dbDate && !keepsDates) type = mdb::dbDouble;
    QStringList parts;
    for (const Typed& a : c.args) parts.append(numberOf(a));
    const QString sql = QStringLiteral("%1(%2)").arg(sqliteName(c.function), parts.join(u", "));
    // The arguments were passed as plain numbers, so a Currency result is turned back into its
    // scaled form by jet_ccur.
    return mergedAll(type == mdb::dbCurrency ? QStringLiteral("jet_ccur(%1)").arg(sql) : sql, type, c.args);
}

// Date(), Now() and Time() are written as a literal fixed at bind time from `now`.
Typed constant(FunctionContext& c, double days) {
    return mergedAll(sqlLiteral(mdb::DateTime{days}), c.function.result, c.args);
}

// Both branches are converted to their common type, so the column has one type whichever branch a
// row takes.
Typed iif(FunctionContext& c) {
    const mdb::TypeCode type = commonType({c.args[1].type, c.args[2].type});
    return mergedAll(QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
                         .arg(truthOf(c.args[0]), convertedTo(c.args[1], type), convertedTo(c.args[2], type)),
                     type, c.args);
}

// With one argument, Null is replaced by an empty string for text or Null, a zero Decimal, the
// moment of day zero, or 0. A Null-typed argument gives a Text result. With two arguments, both
// are converted to their common type.
Typed nz(FunctionContext& c) {
    if (c.args.size() == 1) {
        const mdb::TypeCode type = c.args[0].type;
        const QString fallback = isText(type) || type == kNullType ? QStringLiteral("''")
                                 : type == mdb::dbDecimal                  ? sqlLiteral(Decimal{})
                                 : type == mdb::dbDateTimeExtended         ? QString::number(kTicksAtDayZero)
                                                                           : QStringLiteral("0");
        return mergedAll(QStringLiteral("coalesce(%1, %2)").arg(valueOf(c.args[0]), fallback),
                         type == kNullType ? mdb::dbText : type, c.args);
    }
    const mdb::TypeCode type = commonType({c.args[0].type, c.args[1].type});
    return mergedAll(QStringLiteral("coalesce(%1, %2)").arg(convertedTo(c.args[0], type), convertedTo(c.args[1], type)),
                     type, c.args);
}

// Arguments come in condition/value pairs, so an odd count is a syntax error. With no ELSE, a row
// where no condition holds gives NULL.
Result<Typed> switchOf(FunctionContext& c) {
    if (c.args.size() % 2 != 0) return syntaxInExpression(c.where);
    std::vector<mdb::TypeCode> types;
    for (size_t i = 1; i < c.args.size(); i += 2) types.push_back(c.args[i].type);
    const mdb::TypeCode type = commonType(types);
    QString sql = QStringLiteral("(CASE");
    for (size_t i = 0; i < c.args.size(); i += 2)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(truthOf(c.args[i]), convertedTo(c.args[i + 1], type));
    return mergedAll(sql + QStringLiteral(" END)"), type, c.args);
}

// The index is cut to a whole number with jet_fix. Example: Choose(2.7, 'a', 'b') matches WHEN 2
// and gives 'b'. An index outside 1..n gives NULL.
Typed choose(FunctionContext& c) {
    std::vector<mdb::TypeCode> types;
    for (size_t i = 1; i < c.args.size(); ++i) types.push_back(c.args[i].type);
    const mdb::TypeCode type = commonType(types);
    QString sql = QStringLiteral("(CASE jet_fix(%1)").arg(numberOf(c.args[0]));
    for (size_t i = 1; i < c.args.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(i).arg(convertedTo(c.args[i], type));
    return mergedAll(sql + QStringLiteral(" END)"), type, c.args);
}

// The value is passed with its nearest classic type code, so the formatter knows how to read it. A
// missing format becomes an empty string.
Typed format(FunctionContext& c) {
    const Typed& v = c.args[0];
    const QString format = c.args.size() > 1 ? textOf(c.args[1]) : QStringLiteral("''");
    const QString value = carriedInOwnForm(v.type) ? numberOf(v) : valueOf(v);
    return mergedAll(QStringLiteral("%1(%2, %3, %4)").arg(sqliteName(c.function), value).arg(mdb::nearestClassicType(v.type)).arg(format),
                     c.function.result, c.args);
}

// InStr([start,] text, sought[, compare])
Result<Typed> inStr(FunctionContext& c) {
    QStringList parts;
    if (isText(c.args[0].type) || c.args.size() == 2) {
        parts = {QStringLiteral("1"), textOf(c.args[0]), textOf(c.args[1])};
        if (c.args.size() > 2) parts.append(numberOf(c.args[2]));
    } else {
        if (c.args.size() < 3) return syntaxInExpression(c.where);
        parts = {numberOf(c.args[0]), textOf(c.args[1]), textOf(c.args[2])};
        if (c.args.size() > 3) parts.append(numberOf(c.args[3]));
    }
    return mergedAll(QStringLiteral("%1(%2)").arg(sqliteName(c.function), parts.join(u", ")), c.function.result, c.args);
}

// Picks the writer the function's table entry names. IsNull gives a predicate and CVar passes its
// argument through unchanged.
Result<Typed> write(FunctionContext& c) {
    switch (c.function.writing) {
    case Writing::Call: return call(c);
    case Writing::KeepingNumberType: return keepingNumberType(c, false);
    case Writing::KeepingNumberOrDateType: return keepingNumberType(c, true);
    case Writing::IIf: return iif(c);
    case Writing::Nz: return nz(c);
    case Writing::IsNull: return isNull(c.args[0], false);
    case Writing::Switch: return switchOf(c);
    case Writing::Choose: return choose(c);
    case Writing::Date: return constant(c, datePart(c.now));
    case Writing::Now: return constant(c, c.now);
    case Writing::Time: return constant(c, timeFraction(c.now));
    case Writing::CStr: return mergedAll(textOf(c.args[0]), c.function.result, c.args);
    case Writing::CVar: return c.args[0];
    case Writing::CCur: return mergedAll(currencyOf(c.args[0]), c.function.result, c.args);
    case Writing::Format: return format(c);
    case Writing::InStr: return inStr(c);
    }
    // Reached only for a `writing` value that the switch does not list.
    return syntaxInExpression(c.where);
}

}  // namespace

// Nothing when the name is not one of the engine's functions. A known function with too few or too
// many arguments gives a wrong-argument-count error before any writer runs.
std::optional<Result<Typed>> function(const QString& name, std::vector<Typed> args, double now, const QString& where) {
    const JetFunction* found = findJetFunction(name);
    if (!found) return std::nullopt;
    if (int(args.size()) < found->minArgs || int(args.size()) > found->maxArgs)
        return Result<Typed>(wrongArgumentCount(name, where));
    FunctionContext context{*found, args, now, where};
    return write(context);
}

}  // namespace tolvik::engine
