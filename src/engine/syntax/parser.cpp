// Parsing Jet SQL into the syntax tree, with the engine's precedence and its errors.

#include "parser.h"

#include "common/error_catalog.h"
#include "engine/syntax/lexer.h"
#include "engine/values/dates.h"

#include <cmath>
#include <limits>

namespace tolvik::engine {

namespace {

// Nesting beyond this is refused before it can exhaust the stack of the parser, the binder
// or SQLite (whose own limit is 1000).
constexpr int kMaxDepth = 100;
// Limit on Expr::height, checked by measured() at every node with children; each link of an
// operator chain adds one level.
constexpr int kMaxHeight = 200;

// Words that may not stand bare as a table name, alias or column; bracketed ([Order]) they become
// Name tokens and pass. Left, Right and Asc are still allowed as function calls.
const char* const kReserved[] = {
    "SELECT", "FROM",   "WHERE", "GROUP",    "BY",         "HAVING",    "ORDER",   "AND",   "OR",
    "NOT",    "IN",     "IS",    "LIKE",     "BETWEEN",    "AS",        "ON",      "JOIN",  "INNER",
    "LEFT",   "RIGHT",  "OUTER", "UNION",    "ALL",        "DISTINCT",  "DISTINCTROW", "TOP", "NULL",
    "MOD",    "XOR",    "EQV",   "IMP",      "EXISTS",     "PIVOT",     "TRANSFORM", "INTO", "ASC",
    "DESC",   "WITH",   "PARAMETERS", "ANY", "SOME",       "TABLE",
};

// A linear search of kReserved, compared without regard to case through Token::isWord.
bool isReserved(const Token& t) {
    if (t.kind != Token::Word) return false;
    for (const char* k : kReserved)
        if (t.isWord(k)) return true;
    return false;
}

// Raised inside the parser only; parse() turns it into an Error.
struct Failure {
    Error error;
};

// Chooses which syntax error fail() raises. clause_ holds the clause being parsed, and
// expectSymbol reports against it.
enum class Clause { SelectList, From, Join, Expression, OrderBy };

// A recursive-descent parser over the token list. Each method consumes tokens from pos_ and throws
// Failure at the first error, so a partly built tree is never returned. depth_ counts both guarded
// recursion and the links of operator chains.
class Parser {
public:
    // text_ is a reference, so the string passed must outlive the parser; parse() passes its own
    // argument.
    Parser(const QString& text, QList<Token> tokens) : text_(text), tokens_(std::move(tokens)) {}

    // The order is: an optional PARAMETERS declaration, then either TRANSFORM ... PIVOT or a
    // query, then an optional ;, and nothing after it.
    Statement statement() {
        Statement st;
        st.text = text_;
        if (peek().isWord("PARAMETERS")) parameters(st);
        if (peek().isWord("TRANSFORM")) {
            st.transform = std::make_unique<Transform>();
            st.transform->begin = next().begin;
            clause_ = Clause::Expression;
            // exprStart_ marks where the text quoted by an expression error begins.
            exprStart_ = peek().begin;
            st.transform->value = expr();
            // Access names the value ("TRANSFORM Sum(x) AS Total"); the name labels nothing
            // in the result, whose value columns are named after the column headings.
            if (acceptWord("AS")) aliasName(Clause::Expression);
            // The crosstab's select is an ordinary query, with its ORDER BY, and is read before
            // PIVOT is required.
            st.query = query();
            st.transform->pivotKeyword = peek().begin;
            expectWord("PIVOT", Clause::Expression);
            exprStart_ = peek().begin;
            st.transform->pivot = expr();
            if (acceptWord("IN")) {
                expectSymbol("(");
                do st.transform->pivotIn.push_back(expr());
                while (acceptSymbol(","));
                expectSymbol(")");
            }
            ownerAccessOption();
        } else if (peek().isWord("SELECT") || peek().isSymbol("(")) {
            st.query = query();
        } else {
            refuseStatement();
        }
        // One trailing ; is accepted; anything left after it fails, quoting the rest of the text.
        acceptSymbol(";");
        if (peek().kind != Token::End) throw Failure{charactersAfterEnd(text_.mid(peek().begin))};
        return st;
    }

private:
    // Offsets past the end clamp to the final End token. peek(-1) is the token just consumed,
    // whose end closes the node being built.
    const Token& peek(int ahead = 0) const { return tokens_[std::min(pos_ + ahead, int(tokens_.size()) - 1)]; }
    // The parser never moves past End, so repeated calls at the end keep returning End. The
    // reference stays valid because tokens_ is not changed after construction.
    const Token& next() {
        const Token& t = peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    bool acceptWord(const char* w) {
        if (!peek().isWord(w)) return false;
        next();
        return true;
    }
    bool acceptSymbol(const char* s) {
        if (!peek().isSymbol(s)) return false;
        next();
        return true;
    }
    // expectWord reports against the clause it is given; expectSymbol reports against clause_.
    void expectWord(const char* w, Clause c) {
        if (!acceptWord(w)) fail(c);
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s)) fail(clause_);
    }

    // For the four named clauses, the message names only the offending token or the end of the
    // statement. For expressions, it quotes from exprStart_ through that token: "SELECT a + FROM
    // t" quotes "a + FROM".
    [[noreturn]] void fail(Clause c) {
        const Token& t = peek();
        const QString at = t.kind == Token::End ? QStringLiteral("ステートメントの終わり") : text_.mid(t.begin, t.end - t.begin);
        switch (c) {
        case Clause::SelectList: throw Failure{syntaxInSelect(QStringLiteral("'%1' の位置").arg(at))};
        case Clause::From: throw Failure{syntaxInFrom(QStringLiteral("'%1' の位置").arg(at))};
        case Clause::Join: throw Failure{syntaxInJoin(QStringLiteral("'%1' の位置").arg(at))};
        case Clause::OrderBy: throw Failure{syntaxInOrderBy(QStringLiteral("'%1' の位置").arg(at))};
        case Clause::Expression: break;
        }
        const int stop = t.kind == Token::End ? int(text_.size()) : t.end;
        throw Failure{syntaxInExpression(text_.mid(exprStart_, std::max(0, stop - exprStart_)))};
    }

    // Raises the count before the check, and the destructor lowers it again, also while a Failure
    // unwinds.
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : p(p) {
            if (++p.depth_ > kMaxDepth) throw Failure{tooComplex()};
        }
        ~DepthGuard() { --p.depth_; }
        Parser& p;
    };

    // A leading word names the statement kind in the message, upper-cased; any other start is
    // reported with the whole text.
    void refuseStatement() {
        const Token& t = peek();
        if (t.kind == Token::Word) throw Failure{notASelectStatement(t.text.toUpper())};
        throw Failure{notStartingWithSelect(text_)};
    }

    // PARAMETERS name type [, ...]; keeps only the names, in order of declaration, and skips the
    // types.
    void parameters(Statement& st) {
        next();
        clause_ = Clause::Expression;
        exprStart_ = peek().begin;
        do {
            const Token& name = next();
            if (name.kind != Token::Word && name.kind != Token::Name) fail(Clause::Expression);
            // A form reference ([Forms]![Orders]![OrderID]) is declared by its whole text, the
            // way the statement refers to it.
            int end = name.end;
            while (peek().isSymbol("!") && (peek(1).kind == Token::Name || peek(1).kind == Token::Word)) {
                next();
                end = next().end;
            }
            // A plain name is kept as its token text, with brackets removed; a bang chain is kept
            // as written, brackets included.
            st.declaredParameters.append(end == name.end ? name.text : text_.mid(name.begin, end - name.begin));
            // The type: one or more words, with an optional size in parentheses (Text (255)).
            while (peek().kind == Token::Word) next();
            if (acceptSymbol("(")) {
                while (!peek().isSymbol(")") && peek().kind != Token::End) next();
                expectSymbol(")");
            }
        } while (acceptSymbol(","));
        // The declaration must end with ; before the statement proper begins.
        expectSymbol(";");
    }

    // Each nested query counts one level of depth. For n parts, unionAll holds n - 1 flags.
    std::shared_ptr<Query> query() {
        DepthGuard guard(*this);
        auto q = std::make_shared<Query>();
        selectPart(*q);
        while (acceptWord("UNION")) {
            q->unionAll.push_back(acceptWord("ALL"));
            selectPart(*q);
        }
        // ORDER BY follows the last part and sorts the whole union.
        if (acceptWord("ORDER")) {
            clause_ = Clause::OrderBy;
            expectWord("BY", Clause::OrderBy);
            do {
                OrderItem item;
                // An empty item, such as ORDER BY followed by a comma or the end, fails as an
                // ORDER BY error rather than an expression error.
                if (peek().kind == Token::End || peek().isSymbol(",") || peek().isSymbol(";")) fail(Clause::OrderBy);
                item.expr = clauseExpr();
                if (acceptWord("DESC")) item.descending = true;
                else acceptWord("ASC");
                q->orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
            ownerAccessOption();
        }
        return q;
    }

    // One member of a union: a SELECT, a parenthesised query, or TABLE name.
    void selectPart(Query& q) {
        // A parenthesised query is flattened into this one: its parts, union flags and ORDER BY
        // items are appended.
        if (peek().isSymbol("(")) {
            next();
            auto inner = query();
            expectSymbol(")");
            for (auto& part : inner->parts) q.parts.push_back(std::move(part));
            for (bool all : inner->unionAll) q.unionAll.push_back(all);
            // Adds a false flag only when unionAll falls more than one short of parts.
            if (q.unionAll.size() + 1 < q.parts.size()) q.unionAll.push_back(false);
            for (auto& o : inner->orderBy) q.orderBy.push_back(std::move(o));
            return;
        }
        // TABLE t reads as SELECT * FROM t, with one table or parenthesised join and no clauses of
        // its own.
        if (peek().isWord("TABLE")) {
            Select s;
            s.begin = next().begin;
            SelectItem all;
            all.star = true;
            s.items.push_back(std::move(all));
            clause_ = Clause::From;
            s.from.push_back(fromPrimary());
            s.end = peek(-1).end;
            q.parts.push_back(std::move(s));
            return;
        }
        // A statement that starts no query gets the statement-kind message; after UNION, the same
        // token is a select-list syntax error.
        if (!peek().isWord("SELECT")) {
            if (q.parts.empty()) refuseStatement();
            fail(Clause::SelectList);
        }
        q.parts.push_back(select());
    }

    // Clauses are taken in a fixed order: list, FROM, WHERE, GROUP BY, HAVING. Each is optional
    // except the list. A clause out of order is left unread and fails later.
    Select select() {
        Select s;
        s.begin = next().begin;
        clause_ = Clause::SelectList;
        if (acceptWord("DISTINCT")) s.distinct = true;
        else if (acceptWord("DISTINCTROW")) s.distinctRow = true;
        else acceptWord("ALL");
        // TOP takes a positive finite number. Without PERCENT it must be whole and below 2^63: TOP
        // 2.5 fails, while TOP 2.5 PERCENT is kept as 2.5.
        if (acceptWord("TOP")) {
            const Token& n = next();
            bool ok = false;
            const double count = n.text.toDouble(&ok);
            if (n.kind != Token::Number || !ok || count <= 0 || !std::isfinite(count))
                throw Failure{syntaxInSelect(QStringLiteral("TOP の後の '%1'").arg(n.text))};
            s.top = Top{count, acceptWord("PERCENT")};
            if (!s.top->percent && count != std::floor(count))
                throw Failure{syntaxInSelect(QStringLiteral("TOP の後の '%1'").arg(n.text))};
            // A count is a 64-bit integer when the statement runs; 2^63 and beyond do not fit.
            if (!s.top->percent && count >= 0x1p63) throw Failure{overflow()};
        }
        do s.items.push_back(selectItem());
        while (acceptSymbol(","));
        if (peek().isWord("INTO")) throw Failure{notASelectStatement(QStringLiteral("SELECT ... INTO"))};
        if (peek().isWord("FROM")) {
            s.fromKeyword = next().begin;
            clause_ = Clause::From;
            do s.from.push_back(fromItem());
            while (acceptSymbol(","));
        }
        if (acceptWord("WHERE")) s.where = clauseExpr();
        if (acceptWord("GROUP")) {
            clause_ = Clause::Expression;
            expectWord("BY", Clause::Expression);
            do s.groupBy.push_back(clauseExpr());
            while (acceptSymbol(","));
        }
        if (acceptWord("HAVING")) s.having = clauseExpr();
        ownerAccessOption();
        // The end of the last consumed token, so the part's range covers its whole text.
        s.end = peek(-1).end;
        return s;
    }

    // WITH OWNERACCESS OPTION: Access writes it last, after ORDER BY or PIVOT; for a reader
    // of the file it changes nothing.
    void ownerAccessOption() {
        if (!acceptWord("WITH")) return;
        clause_ = Clause::SelectList;
        expectWord("OWNERACCESS", Clause::SelectList);
        expectWord("OPTION", Clause::SelectList);
    }

    // Each clause expression must be followed by a token that can end it, so stray text right
    // after an expression becomes an expression error.
    ExprPtr clauseExpr() {
        clause_ = Clause::Expression;
        exprStart_ = peek().begin;
        ExprPtr e = expr();
        expectClauseEnd();
        return e;
    }

    // Two operands with no operator between them ("a 1") are an error in the expression, not
    // characters after the statement.
    void expectClauseEnd() {
        static const char* const kFollowers[] = {"FROM",  "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "WITH", "PIVOT", "AS",
                                                 "INTO",  "INNER", "LEFT",  "RIGHT",  "JOIN",  "ON",    "ASC",  "DESC",  "SELECT"};
        const Token& t = peek();
        // A clause expression may be ended by End, a comma, ;, ), or any keyword in kFollowers.
        // "SELECT a 1 FROM t" stops at 1 and quotes "a 1".
        if (t.kind == Token::End || t.isSymbol(",") || t.isSymbol(";") || t.isSymbol(")")) return;
        for (const char* w : kFollowers)
            if (t.isWord(w)) return;
        fail(Clause::Expression);
    }

    SelectItem selectItem() {
        SelectItem item;
        clause_ = Clause::SelectList;
        // * and t.* are stars with no expression; the source name is kept without brackets, and
        // pos_ skips all three tokens.
        if (acceptSymbol("*")) {
            item.star = true;
            return item;
        }
        const Token& t = peek();
        if ((t.kind == Token::Word || t.kind == Token::Name) && peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
            item.star = true;
            item.starSource = t.text;
            pos_ += 3;
            return item;
        }
        // An empty item, before FROM, a comma or the end, fails as a select-list error.
        if (peek().kind == Token::End || peek().isWord("FROM") || peek().isSymbol(",")) fail(Clause::SelectList);
        item.expr = clauseExpr();
        clause_ = Clause::SelectList;
        if (acceptWord("AS")) item.alias = aliasName(Clause::SelectList);
        return item;
    }

    QString aliasName(Clause c) {
        const Token& t = peek();
        // An alias may be a bracketed name, a string or a non-reserved word; one made only of
        // spaces fails. fail() never returns, so nothing falls off the end.
        if (t.kind == Token::Name || t.kind == Token::String || (t.kind == Token::Word && !isReserved(t))) {
            next();
            if (t.text.trimmed().isEmpty()) fail(c);
            return t.text;
        }
        fail(c);
    }

    // Joins chain leftward: a JOIN b ON x JOIN c ON y gives (a JOIN b) JOIN c. The right side is a
    // single primary, so a join nested on the right needs parentheses.
    FromPtr fromItem() {
        DepthGuard guard(*this);
        FromPtr left = fromPrimary();
        for (;;) {
            FromItem::JoinType type;
            // Taken before the join keyword, so a join node's range starts at INNER, LEFT, RIGHT
            // or JOIN, not at its left operand.
            const int begin = peek().begin;
            if (acceptWord("INNER")) type = FromItem::Inner;
            else if (acceptWord("LEFT")) type = FromItem::Left;
            else if (acceptWord("RIGHT")) type = FromItem::Right;
            else if (peek().isWord("JOIN")) type = FromItem::Inner;
            else break;
            clause_ = Clause::Join;
            // OUTER is optional after LEFT or RIGHT; after INNER it makes the JOIN check fail.
            if (type != FromItem::Inner) acceptWord("OUTER");
            expectWord("JOIN", Clause::Join);
            auto join = std::make_unique<FromItem>();
            join->kind = FromItem::Join;
            join->begin = begin;
            join->joinType = type;
            join->left = std::move(left);
            join->right = fromPrimary();
            clause_ = Clause::Join;
            expectWord("ON", Clause::Join);
            join->on = clauseExpr();
            clause_ = Clause::From;
            join->end = peek(-1).end;
            left = std::move(join);
        }
        return left;
    }

    // A parenthesised item is either a subquery with an optional alias, or a table or join in
    // parentheses, which is returned unwrapped.
    FromPtr fromPrimary() {
        auto item = std::make_unique<FromItem>();
        item->begin = peek().begin;
        if (acceptSymbol("(")) {
            if (peek().isWord("SELECT")) {
                item->kind = FromItem::Subquery;
                item->query = query();
                clause_ = Clause::From;
                expectSymbol(")");
                item->alias = optionalAlias();
            } else {
                clause_ = Clause::From;
                item = fromItem();
                clause_ = Clause::From;
                expectSymbol(")");
            }
            return item;
        }
        const Token& t = peek();
        // The bracket text is parsed by a separate call of parse(), so its node offsets point into
        // that text, not this statement. Its errors pass through unchanged.
        if (t.kind == Token::Name && t.text.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
            peek(1).isSymbol(".")) {
            // Access's own form of a derived table: [SELECT ...]. AS alias
            next();
            next();
            item->kind = FromItem::Subquery;
            auto inner = parse(t.text);
            if (!inner.ok()) throw Failure{inner.error()};
            item->query = inner->query;
            item->alias = optionalAlias();
            item->end = peek(-1).end;
            return item;
        }
        if ((t.kind != Token::Word && t.kind != Token::Name) || isReserved(t)) fail(Clause::From);
        next();
        item->kind = FromItem::Table;
        item->name = t.text;
        // A table followed by IN, which names another database, is refused.
        if (peek().isWord("IN")) throw Failure{syntaxInFrom(QStringLiteral("外部データベースは参照できません: '%1'").arg(t.text))};
        item->alias = optionalAlias();
        item->end = peek(-1).end;
        return item;
    }

    // After AS an alias is required. Without AS, a following non-reserved word or bracketed name
    // is taken as the alias: FROM t x gives t the alias x. A string alias needs AS.
    QString optionalAlias() {
        if (acceptWord("AS")) return aliasName(Clause::From);
        const Token& t = peek();
        if ((t.kind == Token::Word && !isReserved(t)) || t.kind == Token::Name) {
            next();
            return t.text;
        }
        return {};
    }

    // Expressions, from the loosest operator to the tightest.

    ExprPtr make(Expr::Kind kind, int begin) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->begin = begin;
        return e;
    }

    // The node spans from its left operand's start to its right operand's end.
    ExprPtr binary(const QString& op, ExprPtr left, ExprPtr right) {
        auto e = make(Expr::Binary, left->begin);
        e->op = op;
        e->end = right->end;
        e->args.push_back(std::move(left));
        e->args.push_back(std::move(right));
        return measured(std::move(e));
    }

    // Long chains of operators build deep trees without deep recursion here; their height is
    // limited as well, for the sake of everything that walks the tree later.
    ExprPtr measured(ExprPtr e) {
        // Height is one more than the tallest child: a + b is 2, and (a + b) + c is 3.
        for (const auto& a : e->args) e->height = std::max(e->height, a->height + 1);
        if (e->height > kMaxHeight) throw Failure{tooComplex()};
        return e;
    }

    ExprPtr expr() {
        // Every entry into a full expression counts a level, so nested parentheses and call
        // arguments move toward kMaxDepth.
        DepthGuard guard(*this);
        return logical(0);
    }

    // IMP, EQV, XOR, OR, AND, each a level tighter than the one before. A long chain of the
    // same operator counts towards the nesting limit, since it becomes a deep tree.
    ExprPtr logical(int level) {
        static const char* const kOps[] = {"IMP", "EQV", "XOR", "OR", "AND"};
        // Level 5 hands over to NOT; levels 0 to 4 follow kOps, so AND binds tightest.
        if (level == 5) return notExpr();
        ExprPtr left = logical(level + 1);
        int links = 0;
        while (peek().isWord(kOps[level])) {
            next();
            // The links of a chain count with the depth already reached: at depth 3, the 98th AND
            // in one chain fails.
            if (++links + depth_ > kMaxDepth) throw Failure{tooComplex()};
            // Left-associative: a OR b OR c becomes (a OR b) OR c.
            left = binary(QString::fromLatin1(kOps[level]), std::move(left), logical(level + 1));
        }
        return left;
    }

    ExprPtr notExpr() {
        // A NOT before IN, LIKE or BETWEEN is left to comparison(). Otherwise NOT covers a whole
        // comparison, so NOT a = b means NOT (a = b).
        if (peek().isWord("NOT") && !peek(1).isWord("IN") && !peek(1).isWord("LIKE") && !peek(1).isWord("BETWEEN")) {
            DepthGuard guard(*this);
            auto e = make(Expr::Unary, next().begin);
            e->op = QStringLiteral("NOT");
            e->args.push_back(notExpr());
            e->end = e->args[0]->end;
            return measured(std::move(e));
        }
        return comparison();
    }

    // Comparisons chain left to right: a = b = c compares (a = b) with c. SOME is stored as ANY.
    ExprPtr comparison() {
        ExprPtr left = concat();
        for (;;) {
            const Token& t = peek();
            if (t.kind == Token::Symbol &&
                (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" || t.text == u"<=" || t.text == u">=")) {
                const QString op = next().text;
                if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL")) {
                    auto e = make(Expr::Quantified, left->begin);
                    e->op = op;
                    e->quantifier = next().text.toUpper() == u"ALL" ? QStringLiteral("ALL") : QStringLiteral("ANY");
                    expectSymbol("(");
                    e->query = query();
                    expectSymbol(")");
                    e->end = peek(-1).end;
                    e->args.push_back(std::move(left));
                    left = measured(std::move(e));
                } else {
                    left = binary(op, std::move(left), concat());
                }
                continue;
            }
            bool negated = false;
            // NOT may negate only LIKE, IN or BETWEEN; IS NOT NULL takes its NOT after IS. A
            // negation with nothing to negate fails below.
            if (t.isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN"))) {
                next();
                negated = true;
            }
            if (acceptWord("LIKE")) {
                auto e = make(Expr::Like, left->begin);
                e->negated = negated;
                e->args.push_back(std::move(left));
                // The pattern is read at concatenation level, so a LIKE 'x' & y matches against
                // the whole concatenation.
                e->args.push_back(concat());
                e->end = e->args[1]->end;
                left = measured(std::move(e));
            } else if (acceptWord("BETWEEN")) {
                auto e = make(Expr::Between, left->begin);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->args.push_back(concat());
                // Operands are read below AND, so this AND belongs to BETWEEN: a BETWEEN 1 AND 2
                // AND c groups as (a BETWEEN 1 AND 2) AND c.
                expectWord("AND", Clause::Expression);
                e->args.push_back(concat());
                e->end = e->args[2]->end;
                left = measured(std::move(e));
            } else if (acceptWord("IN")) {
                expectSymbol("(");
                if (peek().isWord("SELECT")) {
                    auto e = make(Expr::InQuery, left->begin);
                    e->negated = negated;
                    e->args.push_back(std::move(left));
                    e->query = query();
                    expectSymbol(")");
                    e->end = peek(-1).end;
                    left = measured(std::move(e));
                } else {
                    auto e = make(Expr::InList, left->begin);
                    e->negated = negated;
                    e->args.push_back(std::move(left));
                    // List items are full expressions, each counting a level of depth.
                    do e->args.push_back(expr());
                    while (acceptSymbol(","));
                    expectSymbol(")");
                    e->end = peek(-1).end;
                    left = measured(std::move(e));
                }
            } else if (!negated && acceptWord("IS")) {
                auto e = make(Expr::IsNull, left->begin);
                e->negated = acceptWord("NOT");
                expectWord("NULL", Clause::Expression);
                e->end = peek(-1).end;
                e->args.push_back(std::move(left));
                left = measured(std::move(e));
            } else {
                if (negated) fail(Clause::Expression);
                return left;
            }
        }
    }

    // One left-associative level of binary operators. tighter is the next level's member function;
    // words chooses keyword matching over symbol matching. Chain links count toward the depth
    // limit, as in logical().
    template <class Next>
    ExprPtr chainOf(std::initializer_list<const char*> ops, bool words, Next tighter) {
        ExprPtr left = (this->*tighter)();
        int links = 0;
        for (;;) {
            const Token& t = peek();
            QString op;
            for (const char* o : ops)
                if (words ? t.isWord(o) : t.isSymbol(o)) op = QString::fromLatin1(o);
            if (op.isEmpty()) break;
            next();
            if (++links + depth_ > kMaxDepth) throw Failure{tooComplex()};
            left = binary(op, std::move(left), (this->*tighter)());
        }
        return left;
    }

    // From loosest to tightest: &, then + -, MOD, \, * /, unary sign, ^. So 7 MOD 3 * 2 is 7 MOD 6
    // = 1, and -2^2 is -(2^2).
    ExprPtr concat() { return chainOf({"&"}, false, &Parser::additive); }
    ExprPtr additive() { return chainOf({"+", "-"}, false, &Parser::modulo); }
    ExprPtr modulo() { return chainOf({"MOD"}, true, &Parser::intDivision); }
    ExprPtr intDivision() { return chainOf({"\\"}, false, &Parser::multiplicative); }
    ExprPtr multiplicative() { return chainOf({"*", "/"}, false, &Parser::unary); }

    // Signs nest: --x is -(-x), and each sign counts a level.
    ExprPtr unary() {
        if (peek().isSymbol("-") || peek().isSymbol("+")) {
            DepthGuard guard(*this);
            auto e = make(Expr::Unary, peek().begin);
            e->op = next().text;
            e->args.push_back(unary());
            e->end = e->args[0]->end;
            return measured(std::move(e));
        }
        return power();
    }

    // ^ chains leftward: 2^3^2 is (2^3)^2 = 64. The right operand may carry one sign, as in 2^-1.
    ExprPtr power() {
        ExprPtr left = primary();
        int links = 0;
        while (acceptSymbol("^")) {
            if (++links + depth_ > kMaxDepth) throw Failure{tooComplex()};
            ExprPtr right;
            if (peek().isSymbol("-") || peek().isSymbol("+")) {
                DepthGuard guard(*this);
                right = make(Expr::Unary, peek().begin);
                right->op = next().text;
                right->args.push_back(primary());
                right->end = right->args[0]->end;
                right = measured(std::move(right));
            } else {
                right = primary();
            }
            left = binary(QStringLiteral("^"), std::move(left), std::move(right));
        }
        return left;
    }

    ExprPtr literal(const Token& t, mdb::Value v) {
        auto e = make(Expr::Literal, t.begin);
        e->end = t.end;
        e->value = std::move(v);
        return e;
    }

    ExprPtr primary() {
        DepthGuard guard(*this);
        const Token& t = peek();
        switch (t.kind) {
        case Token::String: next(); return literal(t, t.text);
        case Token::Number: {
            next();
            bool ok = false;
            // A number without a point or exponent becomes a Long up to 2147483647; 2147483648, or
            // any value too large for 64 bits, becomes a Double. Tokens carry no sign, so n is
            // never negative.
            if (!t.text.contains(u'.') && !t.text.contains(u'e', Qt::CaseInsensitive)) {
                const qlonglong n = t.text.toLongLong(&ok);
                if (ok && n <= std::numeric_limits<int32_t>::max()) return literal(t, int32_t(n));
            }
            const double d = t.text.toDouble(&ok);
            // A number that does not convert, or converts to infinity (1e999), fails.
            if (!ok || !std::isfinite(d))
                throw Failure{numberTooLarge(t.text)};
            return literal(t, d);
        }
        case Token::Date: {
            next();
            // The text is tried as a date alone first, then as a date with a time.
            if (const auto days = parseDateLiteral(t.text)) return literal(t, mdb::DateTime{*days});
            if (const auto moment = parseMomentLiteral(t.text)) return literal(t, *moment);
            throw Failure{badDateLiteral(text_.mid(t.begin, t.end - t.begin))};
        }
        case Token::Symbol:
            if (t.text == u"(") {
                next();
                if (peek().isWord("SELECT")) {
                    auto e = make(Expr::ScalarQuery, t.begin);
                    e->query = query();
                    expectSymbol(")");
                    e->end = peek(-1).end;
                    return e;
                }
                // A parenthesised expression returns its inner node, with its range widened to
                // cover the parentheses.
                ExprPtr inner = expr();
                expectSymbol(")");
                inner->begin = t.begin;
                inner->end = peek(-1).end;
                return inner;
            }
            // A bare * is AllColumns, as in Count(*).
            if (t.text == u"*") {
                next();
                auto e = make(Expr::AllColumns, t.begin);
                e->end = t.end;
                return e;
            }
            fail(Clause::Expression);
        case Token::End: fail(Clause::Expression);
        case Token::Word: {
            if (t.isWord("NULL")) return next(), literal(t, mdb::Value{});
            // ON is a literal only where an expression is expected; after a join, ON is consumed
            // as the keyword before any expression is read.
            if (t.isWord("TRUE") || t.isWord("YES") || t.isWord("ON")) return next(), literal(t, true);
            if (t.isWord("FALSE") || t.isWord("NO") || t.isWord("OFF")) return next(), literal(t, false);
            if (t.isWord("EXISTS")) {
                next();
                auto e = make(Expr::Exists, t.begin);
                expectSymbol("(");
                e->query = query();
                expectSymbol(")");
                e->end = peek(-1).end;
                return e;
            }
            // Left, Right and Asc are functions as well as words of the language.
            const bool isCall = peek(1).isSymbol("(") || (peek(1).isSymbol("$") && peek(1).begin == t.end && peek(2).isSymbol("("));
            // Reserved words fail here unless they are Left, Right or Asc used as a call.
            if (isReserved(t) && !(isCall && (t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("ASC")))) fail(Clause::Expression);
            if (isCall) return call();
            return name();
        }
        case Token::Name: return name();
        }
        fail(Clause::Expression);
    }

    // The name is kept without its $. An empty argument list is allowed, and DISTINCT is recorded
    // in negated.
    ExprPtr call() {
        const Token& t = next();
        auto e = make(Expr::Call, t.begin);
        e->name = t.text;
        acceptSymbol("$");  // Left$ and the like are the same functions
        expectSymbol("(");
        if (peek().isWord("DISTINCT")) {
            next();
            e->negated = true;  // Count(DISTINCT x): kept for the binder to refuse as the engine does
        }
        if (!acceptSymbol(")")) {
            do e->args.push_back(expr());
            while (acceptSymbol(","));
            expectSymbol(")");
        }
        e->end = peek(-1).end;
        return measured(std::move(e));
    }

    // Parts are joined by . or !, and any ! sets bang for the whole name. More than two parts
    // without a bang fail: a.b.c fails, while Forms!f!c passes. Reserved words are accepted as
    // later parts.
    ExprPtr name() {
        const Token& t = next();
        auto e = make(Expr::Name, t.begin);
        e->parts.append(t.text);
        while ((peek().isSymbol(".") || peek().isSymbol("!")) &&
               (peek(1).kind == Token::Name || (peek(1).kind == Token::Word))) {
            if (next().text == u"!") e->bang = true;
            e->parts.append(next().text);
        }
        e->end = peek(-1).end;
        if (e->parts.size() > 2 && !e->bang) fail(Clause::Expression);
        return e;
    }

    const QString& text_;
    QList<Token> tokens_;
    // pos_ is the index of the current token; depth_ is the nesting reached, counting chain links
    // while a chain is read.
    int pos_ = 0;
    int depth_ = 0;
    int exprStart_ = 0;
    Clause clause_ = Clause::SelectList;
};

}  // namespace

Result<Statement> parse(const QString& sql) {
    // The length is checked before tokenizing.
    if (sql.size() > kMaxStatementLength) return statementTooLong(sql.size());
    auto tokens = tokenize(sql);
    if (!tokens.ok()) return tokens.error();
    try {
        Parser parser(sql, std::move(tokens.value()));
        // A Failure thrown anywhere in the parse becomes the returned error; tokenizer errors are
        // returned directly.
        return parser.statement();
    } catch (const Failure& f) {
        return f.error;
    }
}

}  // namespace tolvik::engine
