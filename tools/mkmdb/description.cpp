// Reading a JSON database description.

#include "description.h"

#include "json_values.h"
#include "row_generator.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace mkmdb {

namespace {

using nlohmann::json;

// A description that does not say what a database needs; the message says where.
struct Invalid {
    // Thrown by the helpers below and caught only in parseDescription, which turns it into an
    // error. The message already names the place, such as a table, a column and a row.
    std::string message;
};

std::string inQuotes(const std::string& s)
{
    return "\"" + s + "\"";
}

// A value that is not an object is reported as missing the key.
const json& member(const json& object, const char* key, const std::string& where)
{
    if (!object.is_object() || !object.contains(key))
        throw Invalid{where + ": \"" + key + "\" is missing"};
    return object.at(key);
}

std::string stringMember(const json& object, const char* key, const std::string& where)
{
    const json& v = member(object, key, where);
    if (!v.is_string())
        throw Invalid{where + ": \"" + key + "\" must be a string"};
    return v.get<std::string>();
}

// Absent and null both mean the key was not given; any other value that is not a string is an
// error.
std::optional<std::string> optionalString(const json& object, const char* key,
                                          const std::string& where)
{
    if (!object.contains(key) || object.at(key).is_null())
        return std::nullopt;
    return stringMember(object, key, where);
}

// Only JSON integers pass: 3.0 parses as a floating-point number and is refused.
int64_t integerMember(const json& object, const char* key, const std::string& where)
{
    const json& v = member(object, key, where);
    if (!v.is_number_integer())
        throw Invalid{where + ": \"" + key + "\" must be an integer"};
    return v.get<int64_t>();
}

// Size, precision, scale and compressed keep the Column defaults when they are absent. The type is
// only read here; its range, and the ranges of size, precision and scale, are checked by
// Database::write.
Column parseColumn(const json& c, const std::string& where)
{
    Column column;
    column.name = stringMember(c, "name", where);
    const std::string at = where + ", column " + inQuotes(column.name);
    column.type = TypeCode(integerMember(c, "type", at));
    if (c.contains("size"))
        column.size = int(integerMember(c, "size", at));
    if (c.contains("precision"))
        column.precision = int(integerMember(c, "precision", at));
    if (c.contains("scale"))
        column.scale = int(integerMember(c, "scale", at));
    if (c.contains("compressed")) {
        if (!c.at("compressed").is_boolean())
            throw Invalid{at + ": \"compressed\" must be true or false"};
        column.compressed = c.at("compressed").get<bool>();
    }
    return column;
}

// The columns are parsed first, so each row value can be converted by its column's type.
void parseTable(const json& t, Database& db)
{
    const std::string name = stringMember(t, "name", "a table");
    const std::string where = "table " + inQuotes(name);
    const json& columnsJson = member(t, "columns", where);
    if (!columnsJson.is_array())
        throw Invalid{where + ": \"columns\" must be a list"};
    std::vector<Column> columns;
    for (const json& c : columnsJson)
        columns.push_back(parseColumn(c, where));
    // The table is added before its rows are checked; if a later check throws, the whole parse
    // fails and this Database is dropped.
    Table& table = db.addTable(name, columns);
    // Rows and generate exclude each other; a table with neither stays empty.
    if (t.contains("rows") && t.contains("generate"))
        throw Invalid{where + ": give either \"rows\" or \"generate\""};
    if (t.contains("rows")) {
        const json& rows = t.at("rows");
        if (!rows.is_array())
            throw Invalid{where + ": \"rows\" must be a list"};
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::string rowWhere = where + ", row " + std::to_string(r + 1);
            // Rows are numbered from 1 in messages. Each must be a list with exactly one value per
            // column, so a three-column table refuses a row of two.
            if (!rows[r].is_array() || rows[r].size() != columns.size())
                throw Invalid{rowWhere + ": a row is a list of " +
                              std::to_string(columns.size()) + " values"};
            Row row;
            for (size_t c = 0; c < columns.size(); ++c) {
                // The value is converted for its column's type; a failure carries its own message,
                // prefixed with the row and the column.
                auto value = valueFromJson(rows[r][c], columns[c].type);
                if (!value)
                    throw Invalid{rowWhere + ", column " + inQuotes(columns[c].name) + ": " +
                                  value.error().message.toStdString()};
                row.push_back(std::move(*value));
            }
            table.addRow(std::move(row));
        }
    } else if (t.contains("generate")) {
        // The generator description is checked against the columns and yields the row count and
        // the function stored on the table.
        auto generator = makeRowGenerator(t.at("generate"), columns);
        if (!generator)
            throw Invalid{where + ", generate: " + generator.error().message.toStdString()};
        table.generateRows(generator->rowCount, std::move(generator->generator));
    }
}

// Every list key is optional: an absent list counts as empty, but a present value that is not a
// list is an error.
SelectQuery parseSelect(const json& s, const std::string& where)
{
    SelectQuery q;
    auto list = [&](const char* key) -> const json& {
        // A static empty array, so the returned reference outlives the call.
        static const json empty = json::array();
        if (!s.contains(key))
            return empty;
        if (!s.at(key).is_array())
            throw Invalid{where + ": \"" + key + "\" must be a list"};
        return s.at(key);
    };
    for (const json& p : list("parameters"))
        q.parameters.push_back(
            {stringMember(p, "name", where), TypeCode(integerMember(p, "type", where))});
    for (const json& f : list("from")) {
        // A bare string in "from" is a source name with no alias, and an object gives a name and
        // an optional alias. "columns" below works the same way, with expression and alias.
        if (f.is_string())
            q.sources.push_back({f.get<std::string>(), ""});
        else
            q.sources.push_back({stringMember(f, "name", where),
                                 optionalString(f, "alias", where).value_or("")});
    }
    for (const json& c : list("columns")) {
        if (c.is_string())
            q.columns.push_back({c.get<std::string>(), ""});
        else
            q.columns.push_back({stringMember(c, "expression", where),
                                 optionalString(c, "alias", where).value_or("")});
    }
    for (const json& j : list("joins")) {
        SelectQuery::Join join{stringMember(j, "left", where), stringMember(j, "right", where),
                               stringMember(j, "on", where)};
        // A join with no kind is inner; any kind other than inner, left or right is refused.
        const std::string kind = optionalString(j, "kind", where).value_or("inner");
        if (kind == "left")
            join.kind = SelectQuery::JoinKind::Left;
        else if (kind == "right")
            join.kind = SelectQuery::JoinKind::Right;
        else if (kind != "inner")
            throw Invalid{where + ": join kind " + inQuotes(kind) + " is not inner, left or right"};
        q.joins.push_back(join);
    }
    q.where = optionalString(s, "where", where).value_or("");
    for (const json& g : list("groupBy")) {
        if (!g.is_string())
            throw Invalid{where + ": \"groupBy\" lists expressions"};
        q.groupBy.push_back(g.get<std::string>());
    }
    q.having = optionalString(s, "having", where).value_or("");
    for (const json& o : list("orderBy")) {
        if (o.is_string()) {
            q.orderBy.push_back({o.get<std::string>(), false});
        } else {
            // A "descending" that is missing or not a boolean means ascending; no error is raised.
            const bool descending = o.contains("descending") && o.at("descending").is_boolean() &&
                                    o.at("descending").get<bool>();
            q.orderBy.push_back({stringMember(o, "expression", where), descending});
        }
    }
    // Likewise, "distinct" is true only when it is the boolean true.
    q.distinct = s.contains("distinct") && s.at("distinct").is_boolean() &&
                 s.at("distinct").get<bool>();
    return q;
}

void parseQuery(const json& q, Database& db)
{
    const std::string name = stringMember(q, "name", "a query");
    const std::string where = "query " + inQuotes(name);
    // True when both or neither are present, so a query must give exactly one.
    if (q.contains("select") == q.contains("rows"))
        throw Invalid{where + ": give either \"select\" or \"rows\""};
    if (q.contains("select")) {
        db.addQuery(name, parseSelect(q.at("select"), where));
        return;
    }
    if (!q.at("rows").is_array())
        throw Invalid{where + ": \"rows\" must be a list"};
    std::vector<QueryRow> rows;
    // Pre-incremented in the message, so the first row is row 1.
    size_t index = 0;
    for (const json& r : q.at("rows")) {
        const std::string at = where + ", row " + std::to_string(++index);
        QueryRow row;
        row.attribute = int(integerMember(r, "attribute", at));
        // The attribute must lie in 0 to 255; the flag below has no range check here.
        if (row.attribute < 0 || row.attribute > 255)
            throw Invalid{at + ": attribute " + std::to_string(row.attribute) +
                          " is outside 0 to 255"};
        // An absent or null flag leaves the row's default.
        if (r.contains("flag") && !r.at("flag").is_null())
            row.flag = int(integerMember(r, "flag", at));
        row.name1 = optionalString(r, "name1", at);
        row.name2 = optionalString(r, "name2", at);
        row.expression = optionalString(r, "expression", at);
        rows.push_back(std::move(row));
    }
    db.addQuery(name, std::move(rows));
}

void parseLink(const json& l, Database& db)
{
    Database::Link link;
    link.name = stringMember(l, "name", "a link");
    const std::string where = "link " + inQuotes(link.name);
    link.foreignName = stringMember(l, "foreign_name", where);
    link.database = optionalString(l, "database", where).value_or("");
    link.connect = optionalString(l, "connect", where).value_or("");
    // odbc is true only when it is given as the boolean true.
    link.odbc = l.contains("odbc") && l.at("odbc").is_boolean() && l.at("odbc").get<bool>();
    db.addLink(std::move(link));
}

}  // namespace

tolvik::Result<Database> parseDescription(const std::string& text)
{
    // Exceptions are off: text that is not JSON yields a discarded value instead of throwing.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded())
        return tolvik::Error{0, "the description is not valid JSON"};
    Database db;
    try {
        // The list keys are type-checked first, so a "tables" that is not a list is reported as
        // such before the missing-tables check.
        for (const char* key : {"tables", "queries", "links"}) {
            if (root.contains(key) && !root.at(key).is_array())
                throw Invalid{std::string("\"") + key + "\" must be a list"};
        }
        // A root that is not an object, or one without tables, is refused; an empty tables list is
        // accepted here.
        if (!root.is_object() || !root.contains("tables"))
            throw Invalid{"the description has no \"tables\""};
        // Tables come before queries and links, and the password and sort order are read last; the
        // first Invalid ends the parse.
        for (const json& t : root.at("tables"))
            parseTable(t, db);
        if (root.contains("queries")) {
            for (const json& q : root.at("queries"))
                parseQuery(q, db);
        }
        if (root.contains("links")) {
            for (const json& l : root.at("links"))
                parseLink(l, db);
        }
        if (auto password = optionalString(root, "password", "the description"))
            db.setPassword(*password);
        if (root.contains("sortOrder")) {
            const int64_t sortOrder = integerMember(root, "sortOrder", "the description");
            // Any value from 0 to 65535 is accepted; 70000 is refused.
            if (sortOrder < 0 || sortOrder > 0xFFFF)
                throw Invalid{"the description: \"sortOrder\" must be a sort order number such as 1033 or 1041"};
            db.setSortOrder(uint16_t(sortOrder));
        }
    } catch (const Invalid& invalid) {
        return tolvik::Error{0, QString::fromStdString(invalid.message)};
    }
    // Name rules, lengths and duplicates are not checked here; Database::write checks them.
    return db;
}

tolvik::Result<Database> loadDescription(const std::string& path)
{
    // Binary mode, so the bytes reach the JSON parser as they are.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return tolvik::Error{0, "cannot read the description"};
    std::stringstream text;
    // The whole file is read into memory at once.
    text << in.rdbuf();
    return parseDescription(text.str());
}

}  // namespace mkmdb
