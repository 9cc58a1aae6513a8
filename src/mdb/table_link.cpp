// Reading a link's connect string: "ODBC;DSN=name;UID=user;PWD=secret", ";PWD=secret".

#include "table_link.h"

#include <QStringList>

namespace tolvik::mdb {

namespace {

// Keys are compared trimmed and without regard to case, so " pwd" also counts as a password key.
bool isPasswordKey(QStringView key) { return key.trimmed().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0; }

}  // namespace

TableLink::TableLink(Kind kind, QString database, QString foreignName, QString connect)
    : kind_(kind), database_(std::move(database)), foreignName_(std::move(foreignName)), connect_(std::move(connect)) {}

// Splits on every ';' and returns what follows the first '=' of the first part whose trimmed key
// matches, untrimmed; an absent key and an empty value both give an empty string.
QString TableLink::value(QStringView key) const {
    for (QStringView part : QStringView(connect_.text()).split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0 && part.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(equals + 1).toString();
    }
    return {};
}

QString TableLink::source() const {
    if (kind_ == Kind::Access) return database_;
    if (const QString dataSource = value(u"DSN"); !dataSource.isEmpty()) return dataSource;
    // Without a DSN, every part but those keyed PWD is kept, parts with no '=' included:
    // "ODBC;UID=u;PWD=p" becomes "ODBC;UID=u".
    QStringList kept;
    for (QStringView part : QStringView(connect_.text()).split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0 && isPasswordKey(part.left(equals))) continue;
        kept << part.toString();
    }
    return kept.join(QLatin1Char(';'));
}

Password TableLink::password() const { return Password(value(u"PWD")); }

}  // namespace tolvik::mdb
