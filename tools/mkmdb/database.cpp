// The tables, rows and queries a database will hold, checked before it is written.

#include "mkmdb.h"

#include "format/system_tables.h"
#include "format/table_layout.h"
#include "format/text.h"
#include "format/writer.h"

#include <QDate>

#include <cmath>
#include <set>

namespace mkmdb {

namespace {

// Lengths are counted in UTF-16 units, the way nameProblem measures them.
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxColumns = 255;
constexpr size_t kMaxPasswordLength = 20;

// Every error from this file carries code 0; only the message differs.
tolvik::Error failure(const std::string& message)
{
    return tolvik::Error{0, QString::fromStdString(message)};
}

// Returns the first problem found, or nothing for a usable name. A name of 33 characters from
// outside the Basic Multilingual Plane counts as 66 units and is too long.
std::optional<std::string> nameProblem(const std::string& name)
{
    const auto utf16 = format::toUtf16(name);
    if (!utf16)
        return "the name is not valid UTF-8";
    if (utf16->empty())
        return "the name is empty";
    if (utf16->size() > kMaxNameLength)
        return "the name is longer than " + std::to_string(kMaxNameLength) + " characters";
    return std::nullopt;
}

// Names compare as the engine compares them: without regard to case.
QString nameKey(const std::string& name)
{
    // "Orders" and "ORDERS" give the same key, so they clash in the sets below.
    return QString::fromStdString(name).toCaseFolded();
}

tolvik::Result<void> validateTable(const Table& table)
{
    const std::string where = "table \"" + table.name() + "\"";
    if (auto problem = nameProblem(table.name()))
        return failure(where + ": " + *problem);
    // A table with zero columns or with more than 255 is refused.
    if (table.columns().empty() || table.columns().size() > kMaxColumns)
        return failure(where + ": a table has 1 to " + std::to_string(kMaxColumns) + " columns");
    std::set<QString> seen;
    for (const Column& c : table.columns()) {
        const std::string at = where + ", column \"" + c.name + "\": ";
        if (auto problem = nameProblem(c.name))
            return failure(at + *problem);
        // The set holds folded names, so a second column that differs only in case is caught.
        if (!seen.insert(nameKey(c.name)).second)
            return failure(at + "another column has the same name");
        if (!format::isKnownType(c.type))
            return failure(at + "unknown type " + std::to_string(c.type) +
                           " (the types are 1 to 12, 16 and 20)");
        // Precision and scale are checked only for Decimal columns; for example, precision 10 with
        // scale 11 fails.
        if (c.type == dbDecimal && (c.precision < 1 || c.precision > 28 || c.scale < 0 || c.scale > c.precision))
            return failure(at + "a Decimal's precision is 1 to 28 and its scale 0 to the precision");
        // Size is checked only for Text and Binary columns.
        if ((c.type == dbText || c.type == dbBinary) && (c.size < 0 || c.size > 255))
            return failure(at + "size " + std::to_string(c.size) + " is outside 1 to 255");
    }
    return {};
}

}  // namespace

// Days are counted from 1899-12-30, with the time of day added as a fraction. 1900-01-01 12:00
// gives 2 + 0.5 = 2.5; 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
DateTime dateTime(int year, int month, int day, int hour, int minute, int second)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(QDate(year, month, day));
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the base day the engine keeps the time as a positive fraction of a negative day.
    return DateTime{days >= 0 ? double(days) + time : double(days) - time};
}

Table::Table(std::string name, std::vector<Column> columns)
    : name_(std::move(name)), columns_(std::move(columns))
{
}

// Explicit rows and a generator do not mix: adding a row drops any generator, and generateRows
// drops any rows added before it.
Table& Table::addRow(Row row)
{
    generator_ = nullptr;
    generatedCount_ = 0;
    rows_.push_back(std::move(row));
    return *this;
}

Table& Table::generateRows(uint64_t count, RowGenerator generator)
{
    rows_.clear();
    generatedCount_ = count;
    generator_ = std::move(generator);
    return *this;
}

uint64_t Table::rowCount() const
{
    // With a generator, the count given to generateRows; otherwise, the number of stored rows.
    return generator_ ? generatedCount_ : rows_.size();
}

// Visits the rows in order with their zero-based index. A visitor that returns false stops the
// walk, and the call then returns false.
bool Table::forEachRow(const std::function<bool(uint64_t, const Row&)>& visit) const
{
    if (!generator_) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!visit(i, rows_[i]))
                return false;
        }
        return true;
    }
    // One buffer, sized to the columns, is reused for every generated row. Each Value is reset
    // before the generator fills it, so a visitor must copy whatever it keeps beyond its call.
    Row row(columns_.size());
    for (uint64_t i = 0; i < generatedCount_; ++i) {
        std::fill(row.begin(), row.end(), Value());
        generator_(i, row);
        if (!visit(i, row))
            return false;
    }
    return true;
}

// A fixed creation stamp, unless setCreated replaces it.
Database::Database() : created_(dateTime(2025, 1, 6, 9, 0, 0)) {}
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

// Tables are held by unique_ptr, so the returned reference stays valid as more tables are added.
Table& Database::addTable(std::string name, std::vector<Column> columns)
{
    tables_.push_back(std::make_unique<Table>(std::move(name), std::move(columns)));
    return *tables_.back();
}

void Database::addQuery(std::string name, std::vector<QueryRow> rows)
{
    queries_.push_back(Query{std::move(name), std::move(rows)});
}

void Database::addLink(Link link)
{
    links_.push_back(std::move(link));
}

const std::vector<Database::Link>& Database::links() const
{
    return links_;
}

void Database::setCreated(DateTime created)
{
    created_ = created;
}

void Database::setPassword(const std::string& password)
{
    // Kept as UTF-16, so the length limit in write counts UTF-16 units.
    password_ = QString::fromStdString(password).toStdU16String();
}

const std::u16string& Database::password() const
{
    return password_;
}

void Database::setSortOrder(uint16_t sortOrder)
{
    sortOrder_ = sortOrder;
}

uint16_t Database::sortOrder() const
{
    return sortOrder_;
}

const std::vector<std::unique_ptr<Table>>& Database::tables() const
{
    return tables_;
}

// Checks everything before anything is written and returns the first problem. Tables, queries and
// links share one name set seeded with the system table names, so, ignoring case, no two of them
// may share a name and none may take a system name.
tolvik::Result<void> Database::write(const std::string& path) const
{
    if (password_.size() > kMaxPasswordLength || password_.find(u'\0') != std::u16string::npos)
        return failure("the password: at most " + std::to_string(kMaxPasswordLength) +
                       " characters, none of them null");
    std::set<QString> names;
    for (const char* system : format::kSystemTableNames)
        names.insert(nameKey(system));
    for (const auto& table : tables_) {
        if (auto valid = validateTable(*table); !valid)
            return valid;
        if (!names.insert(nameKey(table->name())).second)
            return failure("table \"" + table->name() +
                           "\": another table or query has the same name");
    }
    for (const Query& query : queries_) {
        const std::string where = "query \"" + query.name + "\"";
        if (auto problem = nameProblem(query.name))
            return failure(where + ": " + *problem);
        if (!names.insert(nameKey(query.name)).second)
            return failure(where + ": another table or query has the same name");
    }
    for (const Link& link : links_) {
        const std::string where = "link \"" + link.name + "\"";
        if (auto problem = nameProblem(link.name))
            return failure(where + ": " + *problem);
        if (!names.insert(nameKey(link.name)).second)
            return failure(where + ": another table or query has the same name");
    }
    // Reached only when every check above has passed.
    return format::writeDatabase(*this, queries_, created_, path);
}

}  // namespace mkmdb
