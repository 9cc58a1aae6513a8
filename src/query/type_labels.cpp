// The field type labels.

#include "query/type_labels.h"

namespace tolvik::query {

std::optional<QString> typeLabel(db::TypeCode type) {
    switch (type) {
        case db::dbBoolean: return QStringLiteral("(Yes/No型)");
        case db::dbByte: return QStringLiteral("数値(バイト)型");
        case db::dbInteger: return QStringLiteral("数値(整数)型");
        case db::dbLong: return QStringLiteral("数値(長整数)型");
        case db::dbCurrency: return QStringLiteral("数値(通貨)型");
        case db::dbSingle: return QStringLiteral("数値(単精度)型");
        case db::dbDouble: return QStringLiteral("数値(倍精度)型");
        case db::dbDate: return QStringLiteral("(日付型)");
        case db::dbText: return QStringLiteral("(テキスト型)");
        case db::dbLongBinary: return QStringLiteral("ＯＬＥ型");
        case db::dbMemo: return QStringLiteral("(メモ型)");
        default: return std::nullopt;
    }
}

}  // namespace tolvik::query
