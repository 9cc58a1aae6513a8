// Reserved words and the bracketing of names in Jet SQL.

#include "jet_names.h"

#include <QSet>
#include <QStringList>

namespace tolvik::engine {

namespace {

// Words that cannot stand unbracketed as a name in Jet SQL.
const QSet<QString>& reservedWords() {
    // The set is built once, on the first call.
    static const QSet<QString> words = [] {
        const QStringList list = QStringLiteral(
            "ADD ALL ALPHANUMERIC ALTER AND ANY AS ASC AUTOINCREMENT AVG BETWEEN BINARY BIT "
            "BOOLEAN BY BYTE CHAR CHARACTER COLUMN CONSTRAINT COUNT COUNTER CREATE CURRENCY "
            "DATABASE DATE DATETIME DELETE DESC DISALLOW DISTINCT DISTINCTROW DOUBLE DROP EQV "
            "EXISTS FALSE FLOAT FLOAT4 FLOAT8 FOREIGN FROM FULL GENERAL GROUP GUID HAVING "
            "IEEEDOUBLE IEEESINGLE IGNORE IMP IN INDEX INNER INSERT INT INTEGER INTEGER1 INTEGER2 "
            "INTEGER4 INTO IS JOIN KEY LEFT LEVEL LIKE LOGICAL LOGICAL1 LONG LONGBINARY LONGTEXT "
            "MAX MEMO MIN MOD MONEY NO NOT NULL NUMBER NUMERIC OLEOBJECT ON OPTION OR ORDER "
            "OUTER OWNERACCESS PARAMETERS PERCENT PIVOT PRIMARY PROCEDURE REAL REFERENCES RIGHT "
            "SELECT SET SHORT SINGLE SMALLINT SOME STDEV STDEVP STRING SUM TABLE TEXT TIME "
            "TIMESTAMP TOP TRANSFORM TRUE UNION UNIQUE UPDATE VALUE VALUES VAR VARBINARY VARCHAR "
            "VARP WHERE WITH XOR YEAR YES YESNO")
            .split(QLatin1Char(' '));
        return QSet<QString>(list.begin(), list.end());
    }();
    return words;
}

// isLetterOrNumber also accepts non-ASCII letters and digits, so such names stay bare. The
// reserved-word check ignores case, so "select" is bracketed.
bool isPlainIdentifier(const QString& name) {
    if (name.isEmpty() || name.front().isDigit()) return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
    return !reservedWords().contains(name.toUpper());
}

}  // namespace

QString sqlName(const QString& name) {
    // "Order Details" becomes "[Order Details]", "Group" becomes "[Group]", and "Orders" stays as
    // it is.
    if (name.startsWith(QLatin1Char('[')) || isPlainIdentifier(name)) return name;
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString sqlParameterName(const QString& name) {
    // Only a name with "!" and no bracket is split. Each part is then bracketed even when it is a
    // plain identifier.
    if (name.contains(QLatin1Char('[')) || !name.contains(QLatin1Char('!'))) return sqlName(name);
    QStringList parts = name.split(QLatin1Char('!'));
    for (QString& part : parts) part = QLatin1Char('[') + part + QLatin1Char(']');
    return parts.join(QLatin1Char('!'));
}

}  // namespace tolvik::engine
