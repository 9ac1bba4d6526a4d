/*
 * Turns a client's filter text into an immutable tree of nodes and answers questions about it.
 * Filter::parse checks the text as a whole, then Parser pulls tokens from Lexer one at a time and
 * builds the tree by recursive descent; bad input at any stage ends in a FilterError. matches()
 * walks the tree against a record, while lowerBound(), equalText() and readsOnly() walk the same
 * tree without a record, to tell the store what the filter implies. A Filter without a root
 * matches everything, so each of these methods handles a null root before descending.
 */
#include "server/filter.h"

#include "server/value_compare.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace server {

namespace {

// Limits keep a hostile filter from exhausting the stack or the CPU.
constexpr size_t kMaxFilterLength = 4096;
// Counts open parentheses only. A flat chain nests too, since each `&&` puts the earlier terms one
// level deeper on the left, but the text limit bounds that: at five bytes a link (`a=1&&`) it
// stays near 800 levels.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxLikePattern = 512; // bytes of a `~` pattern
// `~` terms of one filter: each one scans a field's text of every candidate record, so their
// number bounds what one list may cost (the audit search uses three).
constexpr int kMaxLikeTerms = 8;

enum class Op { Eq, Ne, Gt, Ge, Lt, Le, Like };

struct Operand
{
    // Selects which of the two members below counts: `path` when true, `literal` when false.
    bool isField = false;
    std::vector<std::string> path; // field path
    base::Json literal;
};

enum class Tok { End, LParen, RParen, And, Or, Op, Field, Text, Number, True, False, Null };

struct Token
{
    Tok kind = Tok::End;
    Op op = Op::Eq;
    std::string text;
    base::Json number;
    // Byte offset of the token's first character, counted from 0; error messages quote it.
    size_t pos = 0;
};

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The dot is left out: the lexer accepts it between names itself and splitPath() checks where it
// stands.
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Being noreturn lets callers such as quoted() end with this call instead of a return value.
[[noreturn]] void fail(const std::string &what, size_t pos)
{
    throw FilterError("invalid filter: " + what + " at " + std::to_string(pos));
}

// Keeps a view of the text, not a copy, so the text must outlive the lexer. Tokens own their
// strings and may be kept.
class Lexer
{
public:
    explicit Lexer(std::string_view s) : _s(s) {}

    // Skips blanks and reads one token, leaving `_i` just past it. At the end of the text it gives
    // Tok::End, however often it is called.
    Token next()
    {
        while (_i < _s.size() && (_s[_i] == ' ' || _s[_i] == '\t' || _s[_i] == '\n' || _s[_i] == '\r'))
            ++_i;
        Token t;
        t.pos = _i;
        if (_i >= _s.size())
            return t;
        const char c = _s[_i];
        // Two-character operators are tried before single ones; otherwise `>=` would be read as
        // `>` followed by a stray `=`. A lone `&`, `|` or `!` matches no branch and is refused.
        auto two = [&](char a, char b) { return c == a && _i + 1 < _s.size() && _s[_i + 1] == b; };
        if (c == '(') {
            ++_i;
            t.kind = Tok::LParen;
        } else if (c == ')') {
            ++_i;
            t.kind = Tok::RParen;
        } else if (two('&', '&')) {
            _i += 2;
            t.kind = Tok::And;
        } else if (two('|', '|')) {
            _i += 2;
            t.kind = Tok::Or;
        } else if (two('!', '=')) {
            _i += 2;
            t.kind = Tok::Op;
            t.op = Op::Ne;
        } else if (two('>', '=')) {
            _i += 2;
            t.kind = Tok::Op;
            t.op = Op::Ge;
        } else if (two('<', '=')) {
            _i += 2;
            t.kind = Tok::Op;
            t.op = Op::Le;
        } else if (c == '=' || c == '>' || c == '<' || c == '~') {
            ++_i;
            t.kind = Tok::Op;
            t.op = c == '=' ? Op::Eq : c == '>' ? Op::Gt : c == '<' ? Op::Lt : Op::Like;
        } else if (c == '"' || c == '\'') {
            t.kind = Tok::Text;
            t.text = quoted(c);
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            // A sign belongs to the number, as there is no arithmetic: `a=-5` is a field, an
            // operator and the number -5.
            t.kind = Tok::Number;
            t.number = number();
        } else if (isNameStart(c)) {
            const size_t start = _i;
            while (_i < _s.size() && (isNameChar(_s[_i]) || _s[_i] == '.'))
                ++_i;
            t.text = std::string(_s.substr(start, _i - start));
            // Keywords are compared with the whole name and by exact case, so `True` and `true.x`
            // are fields.
            if (t.text == "true")
                t.kind = Tok::True;
            else if (t.text == "false")
                t.kind = Tok::False;
            else if (t.text == "null")
                t.kind = Tok::Null;
            else
                t.kind = Tok::Field;
        } else {
            fail(std::string("unexpected character '") + c + "'", _i);
        }
        return t;
    }

private:
    // Starts on the opening quote. The other kind of quote is an ordinary character inside, so
    // `"it's"` needs no escape. Working byte by byte keeps UTF-8 intact, because no byte of a
    // multi-byte character equals a quote or a backslash.
    std::string quoted(char quote)
    {
        const size_t start = _i++;
        std::string out;
        while (_i < _s.size()) {
            const char c = _s[_i++];
            if (c == quote)
                return out;
            if (c == '\\') {
                // A backslash as the very last byte has nothing to escape; the text then counts as
                // unterminated.
                if (_i >= _s.size())
                    break;
                out += _s[_i++];
            } else {
                out += c;
            }
        }
        fail("unterminated text", start);
    }

    // Collects characters that may belong to a number and leaves the real check to from_chars,
    // which must consume all of them: `1.2.3` stops after `1.2` and is refused.
    base::Json number()
    {
        const size_t start = _i;
        if (_s[_i] == '-' || _s[_i] == '+')
            ++_i;
        // A sign continues the number only right after an exponent mark: `1e-3` is one token,
        // `1-2` ends after the 1. The look back stays in range because a leading sign was already
        // consumed.
        while (_i < _s.size() && ((_s[_i] >= '0' && _s[_i] <= '9') || _s[_i] == '.' || _s[_i] == 'e' || _s[_i] == 'E'
                                  || ((_s[_i] == '-' || _s[_i] == '+') && (_s[_i - 1] == 'e' || _s[_i - 1] == 'E'))))
            ++_i;
        std::string_view text = _s.substr(start, _i - start);
        // from_chars accepts a leading minus but no plus.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        const bool integral = text.find_first_of(".eE") == std::string_view::npos;
        // Whole numbers stay 64-bit integers, exact beyond the 53 bits a double holds. One that
        // overflows, such as 9223372036854775808, falls through and is read as a double.
        if (integral) {
            qint64 v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && end == text.data() + text.size())
                return v;
        }
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size())
            fail("bad number", start);
        return d;
    }

    std::string_view _s;
    size_t _i = 0;
};

// `a.b.c` gives a, b and c. An empty part, as in `a..b` or `a.`, is an error reported at the start
// of the whole name.
std::vector<std::string> splitPath(const std::string &name, size_t pos)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t dot = name.find('.', from);
        std::string part = name.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (part.empty())
            fail("bad field name '" + name + "'", pos);
        parts.push_back(std::move(part));
        if (dot == std::string::npos)
            return parts;
        from = dot + 1;
    }
}

} // namespace

// `left` and `right` are both set for And and Or and both null for Compare, so walkers check
// `kind` before following them. Nodes are const once linked in, which lets copies of a Filter
// share them.
struct Filter::Node
{
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::shared_ptr<const Node> left, right; // And, Or
    Op op = Op::Eq;
    Operand lhs, rhs; // Compare
};

namespace {

using NodePtr = std::shared_ptr<const Filter::Node>;

// Recursive descent with one token of lookahead: `_tok` is the first token not yet consumed, and
// each method returns with it on the token after its own part.
class Parser
{
public:
    explicit Parser(std::string_view s) : _lex(s) { advance(); }

    NodePtr parseAll()
    {
        NodePtr n = orExpr(0);
        // Catches what the grammar could not take up, such as the `)` in `a=1)` or a second
        // comparison without `&&` or `||`.
        if (_tok.kind != Tok::End)
            fail("unexpected trailing input", _tok.pos);
        return n;
    }

private:
    void advance() { _tok = _lex.next(); }

    // Operands come from andExpr(), so `&&` binds tighter: `a=1||b=2&&c=3` becomes Or(a=1,
    // And(b=2, c=3)). Repeated operators group to the left.
    NodePtr orExpr(int depth)
    {
        NodePtr n = andExpr(depth);
        while (_tok.kind == Tok::Or) {
            advance();
            auto node = std::make_shared<Filter::Node>();
            node->kind = Filter::Node::Kind::Or;
            node->left = n;
            node->right = andExpr(depth);
            n = node;
        }
        return n;
    }

    NodePtr andExpr(int depth)
    {
        NodePtr n = primary(depth);
        while (_tok.kind == Tok::And) {
            advance();
            auto node = std::make_shared<Filter::Node>();
            node->kind = Filter::Node::Kind::And;
            node->left = n;
            node->right = primary(depth);
            n = node;
        }
        return n;
    }

    NodePtr primary(int depth)
    {
        if (_tok.kind == Tok::LParen) {
            // The outermost parenthesis is met at depth 0, so 64 nested ones pass and the 65th
            // fails, before the recursion goes deeper.
            if (depth >= kMaxDepth)
                fail("too deeply nested", _tok.pos);
            advance();
            NodePtr n = orExpr(depth + 1);
            if (_tok.kind != Tok::RParen)
                fail("missing ')'", _tok.pos);
            advance();
            // Parentheses leave no node of their own; they only shape the tree.
            return n;
        }
        auto node = std::make_shared<Filter::Node>();
        node->kind = Filter::Node::Kind::Compare;
        node->lhs = operand();
        // A comparison is required: a field alone, such as `active`, is not a condition.
        if (_tok.kind != Tok::Op)
            fail("expected an operator", _tok.pos);
        node->op = _tok.op;
        // Kept because advance() overwrites the token, while the checks on `~` below run only
        // after the right side is read.
        const size_t opPos = _tok.pos;
        advance();
        node->rhs = operand();
        // The count runs over the whole filter, inside parentheses too, since one Parser serves
        // one text.
        if (node->op == Op::Like && ++_likeTerms > kMaxLikeTerms)
            fail("more than 8 '~' terms", opPos);
        if (node->op == Op::Like)
            for (const Operand *o : {&node->lhs, &node->rhs})
                if (!o->isField && o->literal.is_string() && o->literal.get_ref<const std::string &>().size() > kMaxLikePattern)
                    fail("the pattern of '~' is longer than 512 bytes", opPos);
        return node;
    }

    Operand operand()
    {
        Operand o;
        switch (_tok.kind) {
        case Tok::Field:
            o.isField = true;
            o.path = splitPath(_tok.text, _tok.pos);
            break;
        case Tok::Text:
            o.literal = _tok.text;
            break;
        case Tok::Number:
            o.literal = _tok.number;
            break;
        case Tok::True:
            o.literal = true;
            break;
        case Tok::False:
            o.literal = false;
            break;
        case Tok::Null:
            o.literal = nullptr;
            break;
        default:
            // Also reached at the end of the text: `a=` fails here at offset 2.
            fail("expected a field or a value", _tok.pos);
        }
        advance();
        return o;
    }

    Lexer _lex;
    Token _tok;
    int _likeTerms = 0;
};

// One shared null, so that resolve() can return a reference even when there is no value to refer
// to.
const base::Json &nullValue()
{
    static const base::Json n;
    return n;
}

// Returns a reference into the operand or the record, valid as long as both live. A missing field
// reads as null, and so does a step into something that is not a map: `a.b` gives 3 for
// {"a":{"b":3}} and null for {"a":5}.
const base::Json &resolve(const Operand &o, const base::Json &record)
{
    if (!o.isField)
        return o.literal;
    const base::Json *v = &record;
    for (const std::string &part : o.path) {
        if (!v->is_object())
            return nullValue();
        auto it = v->find(part);
        if (it == v->end())
            return nullValue();
        v = &*it;
    }
    return *v;
}

bool evaluate(const Filter::Node &n, const base::Json &record)
{
    switch (n.kind) {
    case Filter::Node::Kind::And:
        return evaluate(*n.left, record) && evaluate(*n.right, record);
    case Filter::Node::Kind::Or:
        return evaluate(*n.left, record) || evaluate(*n.right, record);
    case Filter::Node::Kind::Compare:
        break;
    }
    const base::Json &a = resolve(n.lhs, record);
    const base::Json &b = resolve(n.rhs, record);
    switch (n.op) {
    case Op::Eq:
        return looseEquals(a, b);
    case Op::Ne:
        return !looseEquals(a, b);
    case Op::Like:
        return likeMatch(valueText(a), valueText(b));
    default:
        break;
    }
    // Values without an order fail all four comparisons, so `a>b` and `a<=b` can both be false;
    // one is not the negation of the other.
    const auto order = looseOrder(a, b);
    if (!order)
        return false;
    switch (n.op) {
    case Op::Gt:
        return *order > 0;
    case Op::Ge:
        return *order >= 0;
    case Op::Lt:
        return *order < 0;
    case Op::Le:
        return *order <= 0;
    default:
        return false;
    }
}

// Matches plain names only; a dotted path never counts as the field, even if it starts with that
// name.
bool isField(const Operand &o, std::string_view field)
{
    return o.isField && o.path.size() == 1 && o.path.front() == field;
}

// Works upward from the comparisons. `>` yields its literal just as `>=` does: the bound is then
// looser than the filter but still true.
std::optional<std::string> boundOf(const Filter::Node &n, std::string_view field)
{
    switch (n.kind) {
    case Filter::Node::Kind::And: {
        auto a = boundOf(*n.left, field), b = boundOf(*n.right, field);
        // Both sides hold for a match, so the higher bound does too; a bound from one side alone
        // is enough.
        if (a && b)
            return std::max(*a, *b);
        return a ? a : b;
    }
    case Filter::Node::Kind::Or: {
        auto a = boundOf(*n.left, field), b = boundOf(*n.right, field);
        // Either side may be the one that matches, so only the lower bound is certain, and none is
        // if a side lacks one. `updated>"m" || (updated="k" && id>"x")` gives "k" for `updated`.
        if (a && b)
            return std::min(*a, *b);
        return std::nullopt;
    }
    case Filter::Node::Kind::Compare:
        break;
    }
    // Only a text literal bounds a text column: against a number the comparison is numeric.
    if (isField(n.lhs, field) && !n.rhs.isField && n.rhs.literal.is_string()
        && (n.op == Op::Eq || n.op == Op::Gt || n.op == Op::Ge))
        return n.rhs.literal.get<std::string>();
    // The same comparison written the other way round: `"m"<updated` bounds like `updated>"m"`.
    if (isField(n.rhs, field) && !n.lhs.isField && n.lhs.literal.is_string()
        && (n.op == Op::Eq || n.op == Op::Lt || n.op == Op::Le))
        return n.lhs.literal.get<std::string>();
    return std::nullopt;
}

// A text that only the same text equals under looseEquals: an empty one equals null and
// the other empty values, a numeric one equals numbers, "true" and "false" equal booleans.
bool onlyTextEquals(const std::string &text)
{
    if (text.empty() || text == "true" || text == "false")
        return false;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // Numeric only when the whole text is read: "12" and "1e3" are, "12a" is not. from_chars also
    // reads "inf" and "nan", so those give no hint.
    return !(ec == std::errc() && end == text.data() + text.size());
}

// Either side of an And may supply the text, as both must hold. An Or gives nothing, even if both
// its sides name the same text.
std::optional<std::string> equalTextOf(const Filter::Node &n, std::string_view field)
{
    if (n.kind == Filter::Node::Kind::And) {
        if (auto a = equalTextOf(*n.left, field))
            return a;
        return equalTextOf(*n.right, field);
    }
    if (n.kind != Filter::Node::Kind::Compare || n.op != Op::Eq)
        return std::nullopt;
    const Operand *literal = isField(n.lhs, field) ? &n.rhs : isField(n.rhs, field) ? &n.lhs : nullptr;
    if (!literal || literal->isField || !literal->literal.is_string())
        return std::nullopt;
    const std::string &text = literal->literal.get_ref<const std::string &>();
    if (!onlyTextEquals(text))
        return std::nullopt;
    return text;
}

// Each comparison in the tree must pass, whatever joins them. Literals read nothing, and a dotted
// path is refused even when its first part is listed.
bool readsOnlyIn(const Filter::Node &n, const std::vector<std::string_view> &fields)
{
    if (n.kind != Filter::Node::Kind::Compare)
        return readsOnlyIn(*n.left, fields) && readsOnlyIn(*n.right, fields);
    for (const Operand *o : {&n.lhs, &n.rhs}) {
        if (!o->isField)
            continue;
        if (o->path.size() != 1 || std::find(fields.begin(), fields.end(), o->path.front()) == fields.end())
            return false;
    }
    return true;
}

} // namespace

// Copies share one tree through the shared_ptr; nothing is parsed or cloned again.
Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(const Filter &) = default;
Filter &Filter::operator=(const Filter &) = default;
Filter::Filter(std::shared_ptr<const Node> root) : _root(std::move(root)) {}

Filter Filter::parse(std::string_view text)
{
    // Checked first, so the scans below never run over more than the limit.
    if (text.size() > kMaxFilterLength)
        throw FilterError("invalid filter: longer than 4096 bytes");
    if (!isUtf8(text))
        throw FilterError("invalid filter: not UTF-8 text");
    // The same blanks the lexer skips. Without this exit, blank text would reach the parser and
    // fail for want of an operand.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Filter();
    return Filter(Parser(text).parseAll());
}

bool Filter::matches(const base::Json &record) const
{
    return !_root || evaluate(*_root, record);
}

std::optional<std::string> Filter::lowerBound(std::string_view field) const
{
    if (!_root)
        return std::nullopt;
    return boundOf(*_root, field);
}

std::optional<std::string> Filter::equalText(std::string_view field) const
{
    if (!_root)
        return std::nullopt;
    return equalTextOf(*_root, field);
}

// The match-all filter reads no field, so it passes for any list, even an empty one.
bool Filter::readsOnly(const std::vector<std::string_view> &fields) const
{
    return !_root || readsOnlyIn(*_root, fields);
}

} // namespace server
