// The field type labels.

#include "query/type_labels.h"

namespace tolvik::query {

std::optional<QString> typeLabel(mdb::TypeCode type) {
    // The code is first reduced to its nearest classic type, so newer types share a classic label.
    // Any code outside the eleven cases gets no label, and conditionFieldChosen then keeps the old
    // label.
    switch (mdb::nearestClassicType(type)) {
        case mdb::dbBoolean: return QStringLiteral("(Yes/No型)");
        case mdb::dbByte: return QStringLiteral("数値(バイト)型");
        case mdb::dbInteger: return QStringLiteral("数値(整数)型");
        case mdb::dbLong: return QStringLiteral("数値(長整数)型");
        case mdb::dbCurrency: return QStringLiteral("数値(通貨)型");
        case mdb::dbSingle: return QStringLiteral("数値(単精度)型");
        case mdb::dbDouble: return QStringLiteral("数値(倍精度)型");
        case mdb::dbDate: return QStringLiteral("(日付型)");
        case mdb::dbText: return QStringLiteral("(テキスト型)");
        case mdb::dbLongBinary: return QStringLiteral("ＯＬＥ型");
        case mdb::dbMemo: return QStringLiteral("(メモ型)");
        default: return std::nullopt;
    }
}

}  // namespace tolvik::query
