// The value picker's texts and statement.

#include "query/value_picker.h"

#include "query/table_entry.h"

#include <array>
#include <limits>

namespace tolvik::query {

namespace {

// The caption is what the picker lists; the sign and letter are written into the parameter. "当日"
// has neither.
struct UnitForm {
    const char16_t* caption;
    QChar sign;
    QChar letter;
};

// Index by DateUnit.
const std::array<UnitForm, 7>& unitForms() {
    // The row order must match DateUnit's enumerators, because dateParameterText indexes by the
    // cast unit.
    static const std::array<UnitForm, 7> forms{{
        {u"当日", QChar(), QChar()},
        {u"日前", u'-', u'D'},
        {u"日後", u'+', u'D'},
        {u"月前", u'-', u'M'},
        {u"月後", u'+', u'M'},
        {u"年前", u'-', u'Y'},
        {u"年後", u'+', u'Y'},
    }};
    return forms;
}

// The number as a 16-bit integer would hold it; a number beyond that range counts as 0.
int shortNumber(const QString& digits) {
    bool ok = false;
    const int n = digits.toInt(&ok);
    // "40000" and any text too long for an int both give 0, which makes the parameter %%TODAY%%.
    return ok && n <= std::numeric_limits<int16_t>::max() ? n : 0;
}

}  // namespace

QStringList dateUnitTexts() {
    QStringList texts;
    for (const UnitForm& form : unitForms()) texts.append(QString::fromUtf16(form.caption));
    return texts;
}

QString dateParameterText(const QString& number, std::optional<DateUnit> unit) {
    const QString start = QStringLiteral("%%TODAY");
    const QString end = QStringLiteral("%%");
    // Example: "3" with DaysBefore takes {'-', 'D'} and gives "%%TODAY-3D%%".
    const int n = number.isEmpty() ? 0 : shortNumber(number);
    if (n == 0) return start + end;
    // A number without a unit returns only the opening part, with no closing "%%".
    if (!unit) return start;
    const UnitForm& form = unitForms()[static_cast<std::size_t>(*unit)];
    if (form.sign.isNull()) return start + end;
    return start + form.sign + QString::number(n) + form.letter + end;
}

QString pickedTableName(const QString& entry) { return parseTableEntry(entry).name; }

std::optional<QString> keyTextOfPick(const QString& picked, std::optional<mdb::TypeCode> fieldType) {
    if (picked.isEmpty()) return std::nullopt;
    // With no field type, kind stays empty, neither quote applies, and the pick is returned as
    // typed.
    const std::optional<mdb::TypeCode> kind = fieldType ? std::optional(mdb::nearestClassicType(*fieldType)) : std::nullopt;
    if (kind == mdb::dbDate) return QLatin1Char('#') + picked + QLatin1Char('#');
    if (kind == mdb::dbText) return QLatin1Char('\'') + picked + QLatin1Char('\'');
    return picked;
}

}  // namespace tolvik::query
