/*
 * Checks that rebuildStoredQuery turns a stored query's catalog rows into its SQL text, its kind
 * and its declared parameters. Each Case pairs rows built by the local row helper with an expected
 * kind and text. The parameterized Rebuild test compares both, and crlf first converts the
 * expected line breaks. Three suites feed Rebuild, and two plain tests check the returned
 * parameter list and the errors for malformed rows.
 */
#include "engine/stored/query_rebuilder.h"

#include <gtest/gtest.h>

using tolvik::engine::QueryCatalogRow;
using tolvik::engine::QueryKind;
using tolvik::engine::rebuildStoredQuery;

namespace {

// Takes the flag last so most rows can omit it, though in QueryCatalogRow the flag sits after the
// expression, before a final member. Unused slots are passed as empty strings, and an omitted flag
// stays an absent value.
QueryCatalogRow row(int attribute, const char* name1, const char* name2, const char* expression,
                    std::optional<int> flag = std::nullopt) {
    // The final member is value-initialized by {}, and fromUtf8 keeps names such as 売上 and Total €
    // intact.
    return {attribute, QString::fromUtf8(name1), QString::fromUtf8(name2),
            QString::fromUtf8(expression), flag, {}};
}

// Expected texts are written with "\n"; the rebuilt text breaks lines with CR LF.
QString crlf(const char* text) {
    // Every line feed gains a carriage return, so an expected text that already held CR LF would
    // end up with a doubled CR. The cases write bare line feeds even where their stored rows hold
    // CR LF.
    return QString::fromUtf8(text).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

struct Case {
    // Passed to the rebuilder as the query name, and used by each suite's name generator as the
    // gtest name.
    const char* name;
    // In these cases the attribute numbers read as follows: 0 and 255 frame the rows, 1 gives the
    // kind, 2 a parameter, 3 the select flags, 4 a source database, 5 an input, 6 a column, 7 a
    // join, 8 WHERE, 9 GROUP BY, 10 HAVING and 11 ORDER BY. Several cases leave out 0 and 255 or
    // list rows out of attribute order, as Summary of Sales by Year does by starting with its
    // join, and still rebuild.
    QList<QueryCatalogRow> rows;
    // Chosen by the flag of the attribute-1 row. Here 1 is Select, 2 MakeTable, 3 Append, 4
    // Update, 5 Delete, 6 Crosstab, 7 DataDefinition, 8 PassThrough and 9 Union, and rows with no
    // attribute-1 row give Select. For MakeTable and Append that row's first name is the target
    // table, and for MakeTable its second name becomes an IN clause after INTO.
    QueryKind kind;
    // Most kinds end in a semicolon and a line feed. PassThrough and DataDefinition return the
    // attribute-1 expression unchanged, without the pass-through row's ODBC; first name. Names get
    // brackets when they hold spaces or symbols such as €, or start with a digit. Year and Date
    // are bracketed as well, while Salesperson and 売上 stay bare.
    const char* sql;
};

// Lets gtest print a failing case by its name instead of dumping the row list. Argument-dependent
// lookup finds it in this namespace.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The attribute-3 row shapes the SELECT keyword. Flag 0 adds nothing, 2 gives DISTINCT and 8
// DISTINCTROW, and 16 adds TOP with the count taken from the first name, so 24 gives DISTINCTROW
// TOP 10. The hand-written 0x01 | 0x04 | 0x10 | 0x20, which is 53, yields TOP 25 PERCENT, a star
// in place of columns, and WITH OWNERACCESS OPTION after ORDER BY. On a union the same row picks
// the joining word: 3 gives UNION, 1 gives UNION ALL.
class Rebuild : public testing::TestWithParam<Case> {};

// Input rows appear in four forms. A table with an optional alias as second name gives Products AS
// [Product List]. A table with a database path as expression prints with that path in brackets and
// a dot before it. A sub-select as first name prints in parentheses with its trailing semicolon
// dropped. A sub-select as expression prints in square brackets followed by a dot. An input no
// join names stands as its own comma-separated item, and an attribute-4 path closes the FROM list
// with IN.
TEST_P(Rebuild, GivesTheTextAccessShows) {
    // A union part's SQL is the expression of an input row, and the line breaks and trailing
    // spaces inside it are kept. The parts are joined by the word the attribute-3 flag chooses. In
    // UnionQuery the attribute-1 row sits between the two parts and still marks the query as a
    // union. An attribute-11 row whose first name is D sorts DESC.
    const Case& c = GetParam();
    // A join row names its left and right inputs and its ON text, and flag 1 gives INNER, 2 LEFT
    // and 3 RIGHT JOIN. A join whose side already belongs to an earlier join wraps that join in
    // parentheses on the same side: MakeTableQuery nests on the left, Quarterly Orders by Product
    // on the right. Two rows over one pair with equal flags merge into parenthesized conditions
    // joined by AND, later row first.
    const auto query = rebuildStoredQuery(QString::fromUtf8(c.name), c.rows);
    // On failure the rebuilder's message is printed, and the checks below are skipped because
    // query holds no value.
    ASSERT_TRUE(query.ok()) << query.error().message.toStdString();
    // Crosstab columns are split by flag. Flag 0 becomes the TRANSFORM value with its alias, and 2
    // joins the SELECT list. Flag 1 becomes the PIVOT, printed from the column's expression with
    // its In list but without its alias, so Quarters never shows. GROUP BY lists only attribute-9
    // rows with flag 2, so AvgOfcol2 appears in SELECT but not in GROUP BY. ORDER BY comes before
    // PIVOT.
    EXPECT_EQ(query->kind, c.kind);
    // Update turns column rows into SET pairs, the second name being the target and the expression
    // the value, with no FROM. Delete lists its columns after DELETE and then gives FROM. Append
    // fills the INSERT INTO list from second names, keeping duplicates such as col2, col2. Columns
    // flagged -32768 replace the SELECT with a VALUES list. MakeTable puts INTO after the select
    // list, and HAVING follows GROUP BY.
    EXPECT_EQ(query->sql.toStdString(), crlf(c.sql).toStdString());
}

// Rows as Access 97 wrote them into nwind.mdb, in catalog order.
INSTANTIATE_TEST_SUITE_P(
    Nwind, Rebuild,
    testing::Values(
        Case{"Invoices",
             {row(0, "", "", ""), row(1, "", "", "", 1), row(3, "", "", "", 8),
              row(5, "Orders", "", ""), row(5, "Order Details", "", ""),
              row(5, "Customers", "", ""), row(5, "Employees", "", ""),
              row(5, "Products", "", ""), row(5, "Shippers", "", ""),
              row(6, "", "", "Orders.ShipName", 0),
              row(6, "Salesperson", "", "[FirstName] & \" \" & [LastName]", 0),
              row(6, "ExtendedPrice", "",
                  "CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100", 0),
              row(7, "Customers", "Orders", "Customers.CustomerID = Orders.CustomerID", 1),
              row(7, "Employees", "Orders", "Employees.EmployeeID = Orders.EmployeeID", 1),
              row(7, "Orders", "Order Details", "Orders.OrderID = [Order Details].OrderID", 1),
              row(7, "Products", "Order Details",
                  "Products.ProductID = [Order Details].ProductID", 1),
              row(7, "Shippers", "Orders", "Shippers.ShipperID = Orders.ShipVia", 1),
              row(255, "", "", "")},
             QueryKind::Select,
             "SELECT DISTINCTROW Orders.ShipName, [FirstName] & \" \" & [LastName] AS Salesperson, "
             "CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100 AS ExtendedPrice\n"
             "FROM Shippers INNER JOIN (Products INNER JOIN ((Employees INNER JOIN (Customers "
             "INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID) ON "
             "Employees.EmployeeID = Orders.EmployeeID) INNER JOIN [Order Details] ON "
             "Orders.OrderID = [Order Details].OrderID) ON Products.ProductID = [Order "
             "Details].ProductID) ON Shippers.ShipperID = Orders.ShipVia;\n"},
        Case{"Current Product List",
             {row(1, "", "", "", 1), row(3, "", "", "", 0),
              row(5, "Products", "Product List", ""),
              row(6, "", "", "[Product List].ProductID", 0),
              row(6, "", "", "[Product List].ProductName", 0),
              row(8, "", "", "((([Product List].Discontinued)=No))"),
              row(11, "", "", "[Product List].ProductName")},
             QueryKind::Select,
             "SELECT [Product List].ProductID, [Product List].ProductName\n"
             "FROM Products AS [Product List]\n"
             "WHERE ((([Product List].Discontinued)=No))\n"
             "ORDER BY [Product List].ProductName;\n"},
        Case{"Sales by Year",
             {row(1, "", "", "", 1),
              row(2, "Forms!Sales by Year Dialog!BeginningDate", "", "", 8),
              row(2, "Forms!Sales by Year Dialog!EndingDate", "", "", 8),
              row(3, "", "", "", 8), row(5, "Orders", "", ""), row(5, "Order Subtotals", "", ""),
              row(6, "", "", "Orders.ShippedDate", 0),
              row(6, "Year", "", "Format([ShippedDate],\"yyyy\")", 0),
              row(7, "Orders", "Order Subtotals", "Orders.OrderID = [Order Subtotals].OrderID", 1),
              row(8, "", "",
                  "(((Orders.ShippedDate) Is Not Null And (Orders.ShippedDate) Between "
                  "[Forms]![Sales by Year Dialog]![BeginningDate] And [Forms]![Sales by Year "
                  "Dialog]![EndingDate]))")},
             QueryKind::Select,
             "PARAMETERS [Forms]![Sales by Year Dialog]![BeginningDate] DateTime, "
             "[Forms]![Sales by Year Dialog]![EndingDate] DateTime;\n"
             "SELECT DISTINCTROW Orders.ShippedDate, Format([ShippedDate],\"yyyy\") AS [Year]\n"
             "FROM Orders INNER JOIN [Order Subtotals] ON Orders.OrderID = [Order "
             "Subtotals].OrderID\n"
             "WHERE (((Orders.ShippedDate) Is Not Null And (Orders.ShippedDate) Between "
             "[Forms]![Sales by Year Dialog]![BeginningDate] And [Forms]![Sales by Year "
             "Dialog]![EndingDate]));\n"},
        Case{"Ten Most Expensive Products",
             {row(1, "", "", "", 1), row(3, "10", "", "", 24), row(5, "Products", "", ""),
              row(6, "TenMostExpensiveProducts", "", "Products.ProductName", 0),
              row(6, "", "", "Products.UnitPrice", 0), row(11, "D", "", "Products.UnitPrice")},
             QueryKind::Select,
             "SELECT DISTINCTROW TOP 10 Products.ProductName AS TenMostExpensiveProducts, "
             "Products.UnitPrice\n"
             "FROM Products\n"
             "ORDER BY Products.UnitPrice DESC;\n"},
        Case{"Quarterly Orders",
             {row(1, "", "", "", 1), row(3, "", "", "", 8), row(5, "Customers", "", ""),
              row(5, "Orders", "", ""), row(6, "", "", "Customers.CustomerID", 0),
              row(7, "Customers", "Orders", "Customers.CustomerID = Orders.CustomerID", 3),
              row(8, "", "", "(((Orders.OrderDate) Between #1/1/95# And #12/31/95#))")},
             QueryKind::Select,
             "SELECT DISTINCTROW Customers.CustomerID\n"
             "FROM Customers RIGHT JOIN Orders ON Customers.CustomerID = Orders.CustomerID\n"
             "WHERE (((Orders.OrderDate) Between #1/1/95# And #12/31/95#));\n"},
        Case{"Summary of Sales by Year",
             {row(7, "Orders", "Order Subtotals", "Orders.OrderID = [Order Subtotals].OrderID", 1),
              row(8, "", "", "(((Orders.ShippedDate) Is Not Null))"),
              row(11, "", "", "Orders.ShippedDate"), row(1, "", "", "", 1),
              row(3, "", "", "", 8), row(5, "Orders", "", ""), row(5, "Order Subtotals", "", ""),
              row(6, "", "", "Orders.ShippedDate", 0),
              row(6, "", "", "[Order Subtotals].Subtotal", 0)},
             QueryKind::Select,
             "SELECT DISTINCTROW Orders.ShippedDate, [Order Subtotals].Subtotal\n"
             "FROM Orders INNER JOIN [Order Subtotals] ON Orders.OrderID = [Order "
             "Subtotals].OrderID\n"
             "WHERE (((Orders.ShippedDate) Is Not Null))\n"
             "ORDER BY Orders.ShippedDate;\n"},
        Case{"Order Subtotals",
             {row(1, "", "", "", 1), row(3, "", "", "", 8), row(5, "Order Details", "", ""),
              row(6, "", "", "[Order Details].OrderID", 0),
              row(6, "Subtotal", "", "Sum(CCur([UnitPrice]*[Quantity]*(1-[Discount])/100)*100)", 0),
              row(9, "", "", "[Order Details].OrderID", 0)},
             QueryKind::Select,
             "SELECT DISTINCTROW [Order Details].OrderID, "
             "Sum(CCur([UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS Subtotal\n"
             "FROM [Order Details]\n"
             "GROUP BY [Order Details].OrderID;\n"},
        Case{"Customers and Suppliers by City",
             {row(1, "", "", "", 9), row(3, "", "", "", 3),
              row(5, "", "X7YZ_____1",
                  "SELECT City, CompanyName, ContactName, \"Customers\" AS [Relationship] \r\n"
                  "FROM Customers\r\n"),
              row(5, "", "X7YZ_____2",
                  "SELECT City, CompanyName, ContactName, \"Suppliers\"\r\nFROM Suppliers"),
              row(11, "", "", "City"), row(11, "", "", "CompanyName")},
             QueryKind::Union,
             "SELECT City, CompanyName, ContactName, \"Customers\" AS [Relationship] \n"
             "FROM Customers\n"
             "UNION SELECT City, CompanyName, ContactName, \"Suppliers\"\n"
             "FROM Suppliers\n"
             "ORDER BY City, CompanyName;\n"},
        Case{"Quarterly Orders by Product",
             {row(1, "", "", "", 6), row(3, "", "", "", 8), row(5, "Orders", "", ""),
              row(5, "Order Details", "", ""), row(5, "Products", "", ""),
              row(6, "", "", "Products.ProductName", 2), row(6, "", "", "Orders.CustomerID", 2),
              row(6, "Quarters", "",
                  "\"Qtr \" & DatePart(\"q\",[OrderDate],1,0) In (\"Qtr 1\",\"Qtr 2\",\"Qtr "
                  "3\",\"Qtr 4\")",
                  1),
              row(6, "OrderYear", "", "Year([OrderDate])", 2),
              row(6, "ProductAmount", "",
                  "Sum(CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100)", 0),
              row(7, "Orders", "Order Details", "Orders.OrderID = [Order Details].OrderID", 1),
              row(7, "Products", "Order Details",
                  "Products.ProductID = [Order Details].ProductID", 1),
              row(8, "", "", "(((Orders.OrderDate) Between #1/1/95# And #12/31/95#))"),
              row(9, "", "", "Products.ProductName", 2), row(9, "", "", "Orders.CustomerID", 2),
              row(9, "", "", "\"Qtr \" & DatePart(\"q\",[OrderDate],1,0)", 1),
              row(9, "", "", "Year([OrderDate])", 2)},
             QueryKind::Crosstab,
             "TRANSFORM Sum(CCur([Order "
             "Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS ProductAmount\n"
             "SELECT DISTINCTROW Products.ProductName, Orders.CustomerID, Year([OrderDate]) AS "
             "OrderYear\n"
             "FROM Products INNER JOIN (Orders INNER JOIN [Order Details] ON Orders.OrderID = "
             "[Order Details].OrderID) ON Products.ProductID = [Order Details].ProductID\n"
             "WHERE (((Orders.OrderDate) Between #1/1/95# And #12/31/95#))\n"
             "GROUP BY Products.ProductName, Orders.CustomerID, Year([OrderDate])\n"
             "PIVOT \"Qtr \" & DatePart(\"q\",[OrderDate],1,0) In (\"Qtr 1\",\"Qtr 2\",\"Qtr "
             "3\",\"Qtr 4\");\n"}),
    [](const auto& info) {
        // gtest names allow only letters, digits and underscores, so spaces are erased: Current
        // Product List becomes CurrentProductList.
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

// Rows as Access 2000 wrote them into queryTestV2000.mdb, in catalog order.
INSTANTIATE_TEST_SUITE_P(
    QueryTest, Rebuild,
    testing::Values(
        Case{"SelectQuery",
             {row(0, "", "", "", 0), row(1, "", "", "", 1), row(3, "", "", "", 2),
              row(5, "Table1", "", ""), row(5, "Table2", "", ""), row(5, "Table3", "", ""),
              row(6, "", "", "Table1.*", 0), row(6, "", "", "Table2.col1", 0),
              row(6, "", "", "Table3.col3", 0),
              row(7, "Table1", "Table3", "Table1.col1 = Table3.col1", 2),
              row(7, "Table3", "Table2", "Table3.col1 = Table2.col1", 1),
              row(7, "Table3", "Table2", "Table3.col1 = Table2.col2", 1),
              row(11, "", "", "Table2.col1"),
              row(8, "", "", "(((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))")},
             QueryKind::Select,
             "SELECT DISTINCT Table1.*, Table2.col1, Table3.col3\n"
             "FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON "
             "(Table3.col1 = Table2.col2) AND (Table3.col1 = Table2.col1)\n"
             "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\n"
             "ORDER BY Table2.col1;\n"},
        Case{"UpdateQuery",
             {row(1, "", "", "", 4), row(3, "", "", "", 0), row(5, "Table1", "", ""),
              row(6, "", "Table1.col1", "\"foo\"", 0),
              row(6, "", "Table1.col2", "[Table2].[col3]", 0),
              row(6, "", "[Table2].[col1]", "[User Name]", 0),
              row(8, "", "", "((([Table2].[col1]) Is Not Null))"),
              row(2, "User Name", "", "", 10)},
             QueryKind::Update,
             "PARAMETERS [User Name] Text ( 255 );\n"
             "UPDATE Table1 SET Table1.col1 = \"foo\", Table1.col2 = [Table2].[col3], "
             "[Table2].[col1] = [User Name]\n"
             "WHERE ((([Table2].[col1]) Is Not Null));\n"},
        Case{"AppendQuery",
             {row(1, "Table3", "", "", 3), row(6, "", "col2", "[Table1].[col2]", 0),
              row(6, "", "col2", "[Table2].[col2]", 0), row(6, "", "col3", "[Table2].[col3]", 0),
              row(5, "Table3", "", ""), row(7, "Table1", "Table2", "[Table1].[col1]=[Table2].[col1]", 1),
              row(5, "Table1", "", ""), row(5, "Table2", "", "")},
             QueryKind::Append,
             "INSERT INTO Table3 ( col2, col2, col3 )\n"
             "SELECT [Table1].[col2], [Table2].[col2], [Table2].[col3]\n"
             "FROM Table3, Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1];\n"},
        Case{"DeleteQuery",
             {row(1, "", "", "", 5), row(3, "", "", "", 0), row(5, "Table1", "", ""),
              row(6, "", "", "Table1.col1", 0), row(6, "", "", "Table1.col2", 0),
              row(8, "", "", "(((Table1.col1)>\"blah\"))")},
             QueryKind::Delete,
             "DELETE Table1.col1, Table1.col2\n"
             "FROM Table1\n"
             "WHERE (((Table1.col1)>\"blah\"));\n"},
        Case{"MakeTableQuery",
             {row(1, "Table4", "", "", 2), row(3, "", "", "", 0), row(5, "Table2", "", ""),
              row(5, "Table1", "", ""), row(5, "Table3", "", ""),
              row(6, "MaxOfcol1", "", "Max(Table2.col1)", 0), row(9, "", "", "Table2.col2", 0),
              row(6, "", "", "Table2.col2", 0), row(9, "", "", "Table3.col2", 0),
              row(6, "", "", "Table3.col2", 0),
              row(7, "Table2", "Table1", "Table2.col1 = Table1.col2", 1),
              row(7, "Table1", "Table3", "Table1.col2 = Table3.col3", 3),
              row(10, "", "", "(((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"))")},
             QueryKind::MakeTable,
             "SELECT Max(Table2.col1) AS MaxOfcol1, Table2.col2, Table3.col2 INTO Table4\n"
             "FROM (Table2 INNER JOIN Table1 ON Table2.col1 = Table1.col2) RIGHT JOIN Table3 ON "
             "Table1.col2 = Table3.col3\n"
             "GROUP BY Table2.col2, Table3.col2\n"
             "HAVING (((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"));\n"},
        Case{"CrosstabQuery",
             {row(1, "", "", "", 6), row(6, "CountOfcol2", "", "Count([Table2].[col2])", 0),
              row(6, "", "", "Table2_1.col1", 2), row(6, "", "", "[Table2].[col3]", 2),
              row(6, "AvgOfcol2", "", "Avg(Table2_1.col2)", 2),
              row(7, "Table1", "Table2", "[Table1].[col1]=[Table2].[col1]", 1),
              row(7, "Table2", "Table2_1", "[Table2].[col1]=Table2_1.col3", 1),
              row(5, "Table1", "", ""), row(5, "Table2", "", ""), row(5, "Table2", "Table2_1", ""),
              row(8, "", "", "((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null))"),
              row(9, "", "", "Table2_1.col1", 2), row(9, "", "", "[Table2].[col3]", 2),
              row(11, "", "", "[Table2].[col3]"), row(9, "", "", "[Table1].[col1]", 1),
              row(6, "", "", "[Table1].[col1]", 1)},
             QueryKind::Crosstab,
             "TRANSFORM Count([Table2].[col2]) AS CountOfcol2\n"
             "SELECT Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS AvgOfcol2\n"
             "FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1]) INNER JOIN "
             "Table2 AS Table2_1 ON [Table2].[col1]=Table2_1.col3\n"
             "WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null))\n"
             "GROUP BY Table2_1.col1, [Table2].[col3]\n"
             "ORDER BY [Table2].[col3]\n"
             "PIVOT [Table1].[col1];\n"},
        Case{"UnionQuery",
             {row(5, "", "X7YZ_____1",
                  "Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\n"
                  "Select Table2.col1, Table2.col2\r\n"),
              row(1, "", "", "", 9),
              row(5, "", "X7YZ_____2", "Select Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\""),
              row(3, "", "", "", 1)},
             QueryKind::Union,
             "Select Table1.col1, Table1.col2\n"
             "where Table1.col1 = \"foo\"\n"
             "UNION\n"
             "Select Table2.col1, Table2.col2\n"
             "UNION ALL Select Table3.col1, Table3.col2\n"
             "where Table3.col3 > \"blah\";\n"},
        Case{"PassthroughQuery",
             {row(1, "ODBC;", "", "ALTER TABLE Table4 DROP COLUMN col5;", 8)},
             QueryKind::PassThrough, "ALTER TABLE Table4 DROP COLUMN col5;"},
        Case{"DataDefinitionQuery",
             {row(1, "", "", "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);", 7)},
             QueryKind::DataDefinition, "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);"}),
    [](const auto& info) { return std::string(info.param.name); });

// Forms of rows neither sample file holds.
INSTANTIATE_TEST_SUITE_P(
    Written, Rebuild,
    testing::Values(
        Case{"sub_select_input_and_untyped_parameter",
             {row(1, "", "", "", 1), row(2, "Minimum", "", "", 0),
              row(5, "SELECT ID, Total FROM Orders;", "Big", ""),
              row(6, "", "", "Big.ID", 0), row(8, "", "", "Big.Total>[Minimum]")},
             QueryKind::Select,
             "PARAMETERS Minimum Value;\n"
             "SELECT Big.ID\n"
             "FROM (SELECT ID, Total FROM Orders) AS Big\n"
             "WHERE Big.Total>[Minimum];\n"},
        Case{"sub_select_in_the_older_form",
             {row(1, "", "", "", 1), row(5, "", "Big", "SELECT ID, Total FROM Orders"),
              row(6, "", "", "Big.ID", 0)},
             QueryKind::Select,
             "SELECT Big.ID\n"
             "FROM [SELECT ID, Total FROM Orders]. AS Big;\n"},
        Case{"inputs_of_other_databases",
             {row(1, "Archive", "C:\\data\\old.mdb", "", 2), row(4, "C:\\data\\in.mdb", "", ""),
              row(5, "Sales", "", ""), row(5, "Prices", "", "C:\\data\\prices.mdb"),
              row(6, "", "", "Sales.ID", 0)},
             QueryKind::MakeTable,
             "SELECT Sales.ID INTO Archive IN 'C:\\data\\old.mdb'\n"
             "FROM Sales, [C:\\data\\prices.mdb].Prices IN 'C:\\data\\in.mdb';\n"},
        Case{"select_star_top_percent_owneraccess",
             {row(1, "", "", "", 1), row(3, "25", "", "", 0x01 | 0x04 | 0x10 | 0x20),
              row(5, "売上", "", ""), row(11, "D", "", "売上.金額")},
             QueryKind::Select,
             "SELECT TOP 25 PERCENT *\n"
             "FROM 売上\n"
             "ORDER BY 売上.金額 DESC\n"
             "WITH OWNERACCESS OPTION;\n"},
        Case{"bracketed_names",
             {row(1, "", "", "", 1), row(5, "Order Details", "2024", ""),
              row(6, "Date", "", "[2024].When", 0), row(6, "Total €", "", "[2024].Amount", 0)},
             QueryKind::Select,
             "SELECT [2024].When AS [Date], [2024].Amount AS [Total €]\n"
             "FROM [Order Details] AS [2024];\n"},
        Case{"append_of_values",
             {row(1, "Log", "", "", 3), row(6, "", "Note", "\"started\"", -32768),
              row(6, "", "At", "Now()", -32768)},
             QueryKind::Append,
             "INSERT INTO Log ( Note, At )\n"
             "VALUES (\"started\", Now());\n"},
        Case{"no_kind_row_is_a_select",
             {row(5, "T", "", ""), row(6, "", "", "T.A", 0)},
             QueryKind::Select,
             "SELECT T.A\n"
             "FROM T;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parameter rows come back with their stored names and codes, in row order. In the text cases they
// become a PARAMETERS line placed first, even when the row is last as in UpdateQuery. There code 8
// prints DateTime, 10 Text ( 255 ) and 0 Value, and a name holding ! is bracketed piece by piece,
// so Forms!Sales by Year Dialog!BeginningDate becomes [Forms]![Sales by Year
// Dialog]![BeginningDate].
TEST(RebuildStoredQuery, KeepsTheParametersTheQueryDeclares) {
    const auto query = rebuildStoredQuery(
        QStringLiteral("q"), {row(1, "", "", "", 1), row(2, "Forms!Orders!OrderID", "", "", 4),
                              row(2, "Name", "", "", 10), row(5, "T", "", ""),
                              row(6, "", "", "T.A", 0)});
    ASSERT_TRUE(query.ok());
    // Only the two attribute-2 rows add entries, and the input and column rows add none.
    ASSERT_EQ(query->parameters.size(), 2);
    // The name comes back as stored, without the brackets the text would give it.
    EXPECT_EQ(query->parameters[0].name, QStringLiteral("Forms!Orders!OrderID"));
    EXPECT_EQ(query->parameters[0].typeCode, 4);
    // Codes come back as the stored numbers, not as type names.
    EXPECT_EQ(query->parameters[1].typeCode, 10);
    // The name is the first argument, not read from any row.
    EXPECT_EQ(query->name, QStringLiteral("q"));
}

// Each list breaks one rule: a kind flag of 42, a join flag of 7, or two joins over the same pair
// with different flags, where equal flags would have merged.
TEST(RebuildStoredQuery, RefusesRowsAccessNeverWrites) {
    const QList<QList<QueryCatalogRow>> broken{
        {row(1, "", "", "", 42)},
        {row(1, "", "", "", 1), row(5, "A", "", ""), row(5, "B", "", ""),
         row(7, "A", "B", "A.x = B.x", 7)},
        {row(1, "", "", "", 1), row(5, "A", "", ""), row(5, "B", "", ""),
         row(7, "A", "B", "A.x = B.x", 1), row(7, "A", "B", "A.y = B.y", 2)},
    };
    for (const auto& rows : broken) {
        const auto query = rebuildStoredQuery(QStringLiteral("broken"), rows);
        // ASSERT stops the test at the first list that rebuilds, leaving later lists unchecked in
        // that run.
        ASSERT_FALSE(query.ok());
        // The message starts with the query name passed in, followed by a colon and a space.
        EXPECT_TRUE(query.error().message.startsWith(QStringLiteral("broken: ")))
            << query.error().message.toStdString();
    }
}

}  // namespace
