// The rows of the catalog tables every Jet 4 database has.

#include "format/system_tables.h"

namespace mkmdb::format {

namespace {

// Container ids come from a range of their own, apart from table ids (which are definition page
// numbers) and from query and link ids; the Tables container's id is declared in the header next
// to queryObjectId.
constexpr int32_t kRootContainer = 0x0F000000;
constexpr int32_t kDatabasesContainer = 0x0F000002;
constexpr int32_t kRelationshipsContainer = 0x0F000003;
constexpr int32_t kDatabaseObject = 0x10000000;
// Written as Flags on the three containers, on MSysDb and on each system table row; user tables
// get 0, and queries and links get their own flags.
constexpr int32_t kSystemObject = int32_t(0x80000000u);

// Stored in the Type column (row[3]) of MSysObjects.
constexpr int16_t kTypeTable = 1;
constexpr int16_t kTypeDatabase = 2;
constexpr int16_t kTypeContainer = 3;
constexpr int16_t kTypeOdbcLink = 4;
constexpr int16_t kTypeQuery = 5;
constexpr int16_t kTypeAccessLink = 6;
// Ids of links: numbers of their own, apart from those of queries.
constexpr uint32_t kFirstLinkId = 0x80004000u;
// A link gets one of these two flags by link.odbc, together with the matching type code.
constexpr int32_t kAccessLinkFlags = 0x00200000;
constexpr int32_t kOdbcLinkFlags = 0x00100000;

// The security ids of the engine's built-in accounts, as Access writes them into a new database.
const Bytes kEngineSid = {0xA7, 0x31};
// Written into Owner (row[6]) of MSysObjects and into the SID column of MSysACEs rows.
const Bytes kAdminsSid = {0xA7, 0x33};
const Bytes kUsersSid = {0xA6, 0x33};
const Bytes kCreatorSid = {0xA7, 0x36};
const Bytes kAdminSid = {0xA4, 0xF7, 0x46, 0x67, 0xE1, 0x71, 0x67, 0xEE, 0xD7, 0xB1, 0x0F,
                         0x8F, 0xFE, 0xEF, 0x76, 0xFF, 0xAA, 0xE3, 0x66, 0x51, 0x05, 0xBD,
                         0xD2, 0x9D, 0x4D, 0x4B, 0x39, 0x52, 0xD9, 0xFB, 0x9A, 0x07, 0x66,
                         0x0C, 0x5B, 0xD2, 0xD8, 0x7D, 0xDD, 0xB3, 0x1E, 0x65, 0x90, 0x19};

// kFullAccess goes to Admin and Admins on the Databases and Relationships containers;
// kObjectAccess goes to Users, Admin and Admins on each user table and query.
constexpr int32_t kFullAccess = 1048575;
constexpr int32_t kObjectAccess = 1048319;

// Text and Binary get size 255, and the other types 0; layoutTable falls back to 255 for a size of
// 0, and only Text and Binary lengths use it.
Column text(const char* name) { return Column{name, dbText, 255, false}; }
Column binary(const char* name) { return Column{name, dbBinary, 255, false}; }
Column typed(const char* name, TypeCode type) { return Column{name, type, 0, false}; }

// The catalog's flags of a query tell its type as the query's type row does (Access shows them
// as the query's icon): select 0, crosstab 16, delete 32, update 48, append 64, make table 80,
// data definition 96, pass-through 112, union 128.
int32_t queryFlags(const Database::Query& query)
{
    // Indexed by the flag of the query's type row. For example, flag 2 gives 80 (make table), flag
    // 6 gives 16 (crosstab), and flags 0 and 1 both give 0.
    static constexpr int32_t kFlagsOfType[] = {0, 0, 80, 64, 48, 32, 16, 96, 112, 128};
    // The first type row whose flag lies in 0..9 decides; rows after it are not looked at, and a
    // type row with another flag is passed over.
    for (const QueryRow& row : query.rows) {
        if (row.attribute == attr::kType && row.flag && *row.flag >= 0 && *row.flag <= 9)
            return kFlagsOfType[*row.flag];
    }
    // A query with no usable type row is listed with the flags of a select query.
    return 0;
}

// Fills only Id, ParentId, Name, Type, both dates (each set to `created`), Owner and Flags;
// columns 8 onward keep what Row's sized constructor gives them.
Row objectRow(int32_t id, int32_t parent, const std::string& name, int16_t type, int32_t flags,
              const Bytes& owner, DateTime created)
{
    // Sized from objectsColumns so that the indices below follow that column order.
    Row row(objectsColumns().size());
    row[0] = id;
    row[1] = parent;
    row[2] = name;
    row[3] = type;
    row[4] = created;
    row[5] = created;
    row[6] = owner;
    row[7] = flags;
    return row;
}

}  // namespace

// The order here is the one objectRow and objectsRows index into: 0 Id, 1 ParentId, 2 Name, 3
// Type, 4 and 5 dates, 6 Owner, 7 Flags, 8 Database, 9 Connect, 10 ForeignName.
std::vector<Column> objectsColumns()
{
    return {typed("Id", dbLong),           typed("ParentId", dbLong),
            text("Name"),                  typed("Type", dbInteger),
            typed("DateCreate", dbDate),   typed("DateUpdate", dbDate),
            binary("Owner"),               typed("Flags", dbLong),
            typed("Database", dbMemo),     typed("Connect", dbMemo),
            text("ForeignName"),           binary("RmtInfoShort"),
            typed("RmtInfoLong", dbLongBinary), typed("Lv", dbLongBinary),
            typed("LvProp", dbLongBinary), typed("LvModule", dbLongBinary),
            typed("LvExtra", dbLongBinary)};
}

std::vector<Column> accessControlColumns()
{
    return {typed("ObjectId", dbLong), binary("SID"), typed("ACM", dbLong),
            typed("FInheritable", dbBoolean)};
}

std::vector<Column> queriesColumns()
{
    return {typed("ObjectId", dbLong), typed("Attribute", dbByte), binary("Order"),
            text("Name1"),             text("Name2"),              typed("Expression", dbMemo),
            typed("Flag", dbInteger),  typed("LvExtra", dbLong)};
}

std::vector<Column> relationshipsColumns()
{
    return {text("szRelationship"), typed("grbit", dbLong),   typed("ccolumn", dbLong),
            typed("icolumn", dbLong), text("szObject"),        text("szColumn"),
            text("szReferencedObject"), text("szReferencedColumn")};
}

// Queries are numbered in index order from 0x80000008. Query 0 gets 0x80000008 and query 3 gets
// 0x8000000B; they stay below kFirstLinkId while there are fewer than 0x3FF8 queries.
uint32_t queryObjectId(size_t queryIndex)
{
    return 0x80000008u + uint32_t(queryIndex);
}

// Rows come in this order: the three containers, MSysDb, the system tables, the user tables, the
// queries, then the links.
std::vector<Row> objectsRows(const CatalogEntries& e)
{
    std::vector<Row> rows;
    // The containers take kRootContainer as their parent, which gets no row of its own here.
    rows.push_back(objectRow(kTablesContainer, kRootContainer, "Tables", kTypeContainer,
                             kSystemObject, kEngineSid, e.created));
    rows.push_back(objectRow(kDatabasesContainer, kRootContainer, "Databases", kTypeContainer,
                             kSystemObject, kEngineSid, e.created));
    rows.push_back(objectRow(kRelationshipsContainer, kRootContainer, "Relationships",
                             kTypeContainer, kSystemObject, kEngineSid, e.created));
    // MSysDb sits under the Databases container and is owned by the Users SID, not the engine SID
    // as the containers are.
    rows.push_back(objectRow(kDatabaseObject, kDatabasesContainer, "MSysDb", kTypeDatabase,
                             kSystemObject, kUsersSid, e.created));
    // systemTablePages runs in parallel with kSystemTableNames, so it must hold no more entries
    // than that array.
    for (size_t i = 0; i < e.systemTablePages.size(); ++i)
        rows.push_back(objectRow(int32_t(e.systemTablePages[i]), kTablesContainer,
                                 kSystemTableNames[i], kTypeTable, kSystemObject, kEngineSid,
                                 e.created));
    // A user table's object id is its definition page number.
    for (const auto& [name, page] : e.userTables)
        rows.push_back(objectRow(int32_t(page), kTablesContainer, name, kTypeTable, 0, kUsersSid,
                                 e.created));
    // The id comes from the same queryObjectId(i) that accessControlRows uses, so both tables name
    // the query alike as long as both are given the same query order.
    for (size_t i = 0; i < e.queries.size(); ++i)
        rows.push_back(objectRow(int32_t(queryObjectId(i)), kTablesContainer, e.queries[i]->name,
                                 kTypeQuery, queryFlags(*e.queries[i]), kUsersSid, e.created));
    for (size_t i = 0; i < e.links.size(); ++i) {
        const Database::Link& link = *e.links[i];
        Row row = objectRow(int32_t(kFirstLinkId + uint32_t(i)), kTablesContainer, link.name,
                            link.odbc ? kTypeOdbcLink : kTypeAccessLink,
                            link.odbc ? kOdbcLinkFlags : kAccessLinkFlags, kUsersSid, e.created);
        // Database and Connect are set only when non-empty, so an empty string leaves the column
        // as the sized Row left it; ForeignName is always set.
        if (!link.database.empty())
            row[8] = link.database;
        if (!link.connect.empty())
            row[9] = link.connect;
        row[10] = link.foreignName;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each container gets four rows, MSysDb three, each system table three, and each user table and
// query three; links get none.
std::vector<Row> accessControlRows(const CatalogEntries& e)
{
    std::vector<Row> rows;
    auto add = [&rows](int32_t object, const Bytes& sid, int32_t access, bool inheritable) {
        Row row(accessControlColumns().size());
        row[0] = object;
        row[1] = sid;
        row[2] = access;
        row[3] = inheritable;
        rows.push_back(std::move(row));
    };
    // The Tables container differs from the other two: Users, Admin and Admins all get 1048319
    // (the value of kObjectAccess), and the Users row is inheritable there but not on the others.
    for (int32_t container : {kTablesContainer, kDatabasesContainer, kRelationshipsContainer}) {
        const bool tables = container == kTablesContainer;
        // The Creator row is the same for all three containers.
        add(container, kCreatorSid, 983294, true);
        add(container, kUsersSid, tables ? 1048319 : 393217, tables);
        add(container, kAdminSid, tables ? 1048319 : kFullAccess, true);
        add(container, kAdminsSid, tables ? 1048319 : kFullAccess, true);
    }
    // Rows on the database object and on system tables are never inheritable.
    add(kDatabaseObject, kUsersSid, 393230, false);
    add(kDatabaseObject, kAdminsSid, 14, false);
    add(kDatabaseObject, kAdminSid, 393230, false);
    for (uint32_t page : e.systemTablePages) {
        add(int32_t(page), kUsersSid, 393216, false);
        add(int32_t(page), kAdminSid, 393300, false);
        add(int32_t(page), kAdminsSid, 20, false);
    }
    // User tables and queries get the same three rows, all with kObjectAccess.
    auto addObject = [&](int32_t object) {
        add(object, kUsersSid, kObjectAccess, false);
        add(object, kAdminSid, kObjectAccess, false);
        add(object, kAdminsSid, kObjectAccess, false);
    };
    for (const auto& table : e.userTables)
        addObject(int32_t(table.second));
    for (size_t i = 0; i < e.queries.size(); ++i)
        addObject(int32_t(queryObjectId(i)));
    return rows;
}

// Writes one row for each QueryRow of each query. ObjectId comes from the query's index in
// `queries`, so this vector must list the queries in the order CatalogEntries.queries does; Order
// and LvExtra stay null.
std::vector<Row> queriesRows(const std::vector<Database::Query>& queries)
{
    // An absent name or expression becomes null, not an empty string.
    auto optionalText = [](const std::optional<std::string>& s) {
        return s ? Value(*s) : Value(null);
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < queries.size(); ++i) {
        for (const QueryRow& q : queries[i].rows) {
            rows.push_back(Row{int32_t(queryObjectId(i)), q.attribute, null,
                               optionalText(q.name1), optionalText(q.name2),
                               optionalText(q.expression), q.flag ? Value(*q.flag) : Value(null),
                               null});
        }
    }
    return rows;
}

}  // namespace mkmdb::format
