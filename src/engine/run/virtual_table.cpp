// The SQLite virtual table module that streams an Access table's rows.

#include "virtual_table.h"

#include "common/error_catalog.h"
#include "engine/bind/emitter.h"
#include "engine/functions/sqlite_arguments.h"
#include "engine/run/sqlite_functions.h"
#include "engine/values/decimal_key.h"
#include "engine/values/like.h"
#include "engine/values/sqlite_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace tolvik::engine {

namespace {

struct Table {
    sqlite3_vtab base{};
    TableSet* set = nullptr;
    int index = 0;
};

// A comparison of a number column with a constant number, which the table applies before SQLite
// sees a row: a row that fails it is passed over. SQLite still checks every row it is given,
// so this only spares it the rows that cannot match.
struct NumberBound {
    int column = 0;
    unsigned char op = 0;
    long double value = 0;  // holds every integer and double exactly, as SQLite compares them
};

// The same for a Decimal column and a constant Decimal, which SQLite compares as the bytes of
// their keys.
struct KeyBound {
    int column = 0;
    unsigned char op = 0;
    std::string key;
};

// A Like of a text column with a constant pattern, applied by the table as the bounds are.
struct TextPattern {
    int column = 0;
    LikePattern pattern;
};

// The operator under which SQLite hands the table jet_like(column, pattern) of a WHERE.
constexpr unsigned char kLikeConstraint = SQLITE_INDEX_CONSTRAINT_FUNCTION;

struct Cursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<RowCursor> rows;
    std::vector<NumberBound> bounds;
    std::vector<KeyBound> keyBounds;
    std::vector<TextPattern> patterns;
    std::u32string characters;  // of the value last matched
    bool eof = true;
    sqlite3_int64 rowid = 0;
};

// A constraint the table applies: bestIndex hands them to filter through idxStr as text, a
// column and an operator in decimal per argument, so that every column of the widest table
// (255) and every operator fits.
struct PlannedConstraint {
    int column = 0;
    unsigned char op = 0;
};

QByteArray planText(const std::vector<PlannedConstraint>& plan) {
    QByteArray text;
    for (const PlannedConstraint& constraint : plan)
        text.append(QByteArray::number(constraint.column)).append(' ').append(QByteArray::number(constraint.op)).append(' ');
    return text;
}

std::vector<PlannedConstraint> parsePlan(const char* text) {
    std::vector<PlannedConstraint> plan;
    if (!text) return plan;
    const QList<QByteArray> numbers = QByteArray(text).split(' ');
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        plan.push_back({numbers[i].toInt(), static_cast<unsigned char>(numbers[i + 1].toInt())});
    return plan;
}

// Rows passed over between looks at the cancel flag: a few milliseconds of reading.
constexpr int kRowsBetweenCancelChecks = 4096;

bool isComparison(unsigned char op) {
    return op == SQLITE_INDEX_CONSTRAINT_EQ || op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_LE ||
           op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_GE;
}

// Columns the table compares with a constant number: SQLite holds their values as integers or
// doubles (a Large Number as itself, a Date/Time Extended as its ticks).
bool comparedAsNumber(mdb::TypeCode type) {
    return isNumeric(type) || type == mdb::dbBigInt || type == mdb::dbDateTimeExtended;
}

std::string_view blobOf(sqlite3_value* v) {
    const int n = sqlite3_value_bytes(v);
    return n > 0 ? std::string_view(static_cast<const char*>(sqlite3_value_blob(v)), size_t(n)) : std::string_view();
}

// A constant Decimal as SQLite holds it: a key.
bool isDecimalKey(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_BLOB && decimalFromKey(blobOf(v)).has_value();
}

// A number as SQLite holds it, or nothing for anything else (Null, text, a NaN).
std::optional<long double> numberOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<long double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return static_cast<long double>(sqlite3_value_double(v));
    default: return std::nullopt;
    }
}

// A number column's value as the number SQLite is given for it (see setResult), or nothing for
// Null.
std::optional<long double> numberOf(const mdb::Value& value) {
    return std::visit(
        [](const auto& x) -> std::optional<long double> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>) return x ? -1.0L : 0.0L;
            else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                               std::is_same_v<T, int64_t>)
                return static_cast<long double>(x);
            else if constexpr (std::is_same_v<T, Currency>) return static_cast<long double>(x.scaled);
            else if constexpr (std::is_same_v<T, ExtendedDateTime>) return static_cast<long double>(x.ticks);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                if (std::isnan(x)) return std::nullopt;
                return static_cast<long double>(x);
            } else if constexpr (std::is_same_v<T, mdb::DateTime>) {
                if (std::isnan(x.days)) return std::nullopt;
                return static_cast<long double>(x.days);
            } else return std::nullopt;
        },
        value);
}

template <class T>
bool holds(unsigned char op, const T& value, const T& bound) {
    switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ: return value == bound;
    case SQLITE_INDEX_CONSTRAINT_GT: return value > bound;
    case SQLITE_INDEX_CONSTRAINT_LE: return value <= bound;
    case SQLITE_INDEX_CONSTRAINT_LT: return value < bound;
    default: return value >= bound;
    }
}

bool meets(const mdb::Value& value, const NumberBound& bound) {
    // Null, and a NaN, which SQLite holds as Null, meet no comparison.
    const std::optional<long double> number = numberOf(value);
    return number && holds(bound.op, *number, bound.value);
}

// Compared as SQLite compares the blobs setResult gives it.
bool meets(const mdb::Value& value, const KeyBound& bound) {
    const auto* number = std::get_if<Decimal>(&value);
    if (!number) return false;
    unsigned char key[kDecimalKeyMax];
    const std::string_view keyed(reinterpret_cast<const char*>(key), size_t(writeDecimalKey(key, *number)));
    return holds(bound.op, keyed, std::string_view(bound.key));
}

// As jet_like has it: Null matches no pattern.
bool meets(const mdb::Value& value, const LikePattern& pattern, std::u32string& characters) {
    const auto* text = std::get_if<QString>(&value);
    if (!text) return false;
    pattern.order().likeCharacters(*text, characters);
    return pattern.matches(characters);
}

void setError(sqlite3_vtab* vtab, const Error& e) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("jet:%d:%s", e.number, e.message.toUtf8().constData());
}

int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    auto* set = static_cast<TableSet*>(aux);
    bool ok = false;
    const int index = argc > 3 ? QString::fromUtf8(argv[3]).toInt(&ok) : -1;
    if (!ok || index < 0 || index >= set->tables.size()) {
        *error = sqlite3_mprintf("no such table");
        return SQLITE_ERROR;
    }
    QStringList columns;
    const TableDef& def = set->tables[index];
    for (int i = 0; i < def.columns.size(); ++i)
        columns.append(QStringLiteral("c%1 %2").arg(i).arg(sqlTypeName(def.columns[i].type)));
    if (columns.isEmpty()) columns.append(QStringLiteral("c0"));
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(u", ")).toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK) return rc;
    auto* table = new Table;
    table->set = set;
    table->index = index;
    *out = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    // A full scan every time: the file has no index SQLite could use through this table. The
    // cost is the same whatever the table applies, so the plan is the one it would be anyway.
    info->estimatedCost = 1e6;
    info->estimatedRows = 1000000;
    // Comparisons of a number column with a constant number known now (not one from another
    // table of a join), and Likes of a text column with a constant pattern, are applied by the
    // table; their columns and operators go as idxStr.
    const TableSet& set = *reinterpret_cast<Table*>(vtab)->set;
    if (!set.passesOverRows) return SQLITE_OK;
    const TableDef& def = set.tables[reinterpret_cast<Table*>(vtab)->index];
    std::vector<PlannedConstraint> plan;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (!constraint.usable || constraint.iColumn < 0 || constraint.iColumn >= def.columns.size()) continue;
        const mdb::TypeCode type = def.columns[constraint.iColumn].type;
        const bool isLike = constraint.op == kLikeConstraint && isText(type);
        const bool isKeyed = isComparison(constraint.op) && type == mdb::dbDecimal;
        if (!isLike && !isKeyed && !(isComparison(constraint.op) && comparedAsNumber(type))) continue;
        sqlite3_value* known = nullptr;
        if (sqlite3_vtab_rhs_value(info, i, &known) != SQLITE_OK) continue;
        const bool usable = isLike ? sqlite3_value_type(known) == SQLITE_TEXT : isKeyed ? isDecimalKey(known) : numberOf(known).has_value();
        if (!usable) continue;
        plan.push_back({constraint.iColumn, constraint.op});
        info->aConstraintUsage[i].argvIndex = int(plan.size());
    }
    if (plan.empty()) return SQLITE_OK;
    info->idxStr = sqlite3_mprintf("%s", planText(plan).constData());
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new Cursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<Cursor*>(c);
    return SQLITE_OK;
}

int advance(Cursor* cursor) {
    const CancelFlag* cancel = reinterpret_cast<Table*>(cursor->base.pVtab)->set->cancel;
    for (int passedOver = 0;; ++passedOver) {
        if (cancel && passedOver % kRowsBetweenCancelChecks == kRowsBetweenCancelChecks - 1 && *cancel == 1) {
            setError(cursor->base.pVtab, cancelled());
            cursor->eof = true;
            return SQLITE_ERROR;
        }
        auto moved = cursor->rows->next();
        if (!moved.ok()) {
            setError(cursor->base.pVtab, moved.error());
            cursor->eof = true;
            return SQLITE_ERROR;
        }
        cursor->eof = !moved.value();
        ++cursor->rowid;
        if (cursor->eof) return SQLITE_OK;
        const bool meetsAll =
            std::all_of(cursor->bounds.begin(), cursor->bounds.end(),
                        [&](const NumberBound& bound) { return meets(cursor->rows->value(bound.column), bound); }) &&
            std::all_of(cursor->keyBounds.begin(), cursor->keyBounds.end(),
                        [&](const KeyBound& bound) { return meets(cursor->rows->value(bound.column), bound); }) &&
            std::all_of(cursor->patterns.begin(), cursor->patterns.end(), [&](const TextPattern& like) {
                return meets(cursor->rows->value(like.column), like.pattern, cursor->characters);
            });
        if (meetsAll) return SQLITE_OK;
    }
}

int filter(sqlite3_vtab_cursor* c, int, const char* plan, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<Cursor*>(c);
    auto* table = reinterpret_cast<Table*>(c->pVtab);
    auto rows = table->set->catalog->rows(table->set->tables[table->index].name);
    if (!rows.ok()) {
        setError(c->pVtab, rows.error());
        return SQLITE_ERROR;
    }
    cursor->rows = std::move(rows.value());
    cursor->rowid = 0;
    cursor->bounds.clear();
    cursor->keyBounds.clear();
    cursor->patterns.clear();
    const std::vector<PlannedConstraint> planned = parsePlan(plan);
    for (size_t i = 0; i < planned.size() && i < size_t(argc); ++i) {
        const auto [column, op] = planned[i];
        if (op == kLikeConstraint) {
            // A pattern that is no text after all (a Null) is left to SQLite.
            if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) continue;
            cursor->patterns.push_back(TextPattern{column, LikePattern(text(argv[i]), table->set->order)});
            continue;
        }
        if (table->set->tables[table->index].columns[column].type == mdb::dbDecimal) {
            // A constant that is no key after all (a Null) is left to SQLite.
            if (isDecimalKey(argv[i])) cursor->keyBounds.push_back(KeyBound{column, op, std::string(blobOf(argv[i]))});
            continue;
        }
        // A constant that is no number after all (a Null) is left to SQLite.
        const std::optional<long double> value = numberOf(argv[i]);
        if (!value) continue;
        cursor->bounds.push_back(NumberBound{column, op, *value});
    }
    return advance(cursor);
}

int next(sqlite3_vtab_cursor* c) { return advance(reinterpret_cast<Cursor*>(c)); }

int eof(sqlite3_vtab_cursor* c) { return reinterpret_cast<Cursor*>(c)->eof ? 1 : 0; }

int column(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int i) {
    setResult(ctx, reinterpret_cast<Cursor*>(c)->rows->value(i));
    return SQLITE_OK;
}

// Makes SQLite hand the table a WHERE's jet_like whose value is one of its columns, so that
// bestIndex can take it up; wherever SQLite evaluates it, it is the engine's Like unchanged.
int findFunction(sqlite3_vtab* vtab, int argc, const char* name,
                 void (**function)(sqlite3_context*, int, sqlite3_value**), void** data) {
    if (argc != 2 || std::strcmp(name, "jet_like") != 0) return 0;
    *function = likeFunction;
    *data = &reinterpret_cast<Table*>(vtab)->set->order;
    return kLikeConstraint;
}

int rowid(sqlite3_vtab_cursor* c, sqlite3_int64* out) {
    *out = reinterpret_cast<Cursor*>(c)->rowid;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    m.xFindFunction = findFunction;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

Result<void> createVirtualTables(sqlite3* db, TableSet* tables) {
    if (sqlite3_create_module_v2(db, "jet", &kModule, tables, nullptr) != SQLITE_OK)
        return sqliteFailure(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < tables->tables.size(); ++i) {
        const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE temp.t%1 USING jet(%1)").arg(i).toUtf8();
        char* message = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            Error e = errorFromSqlite(message);
            sqlite3_free(message);
            return e;
        }
    }
    return {};
}

}  // namespace tolvik::engine
