/*
 * Decides whether a text may stand as a name or a list of names in a statement, by accepting only
 * what a small grammar describes. The text is first cut into tokens, where a character outside the
 * grammar already refuses it, and a recursive descent parser then reads those tokens by the rule
 * that the requested kind selects. A text passes only when its rule uses up every token to the
 * end. Nothing is rewritten or quoted: the outcome is a yes or no, or for the checking form the
 * same text back or a DataSetError.
 */
#include "platform/db/SqlName.h"

#include "platform/db/DatabaseError.h"

#include <optional>
#include <vector>

namespace db {
namespace {

// Counted in characters, which equal bytes here because an identifier holds ASCII only.
constexpr int kMaxIdentifier = 63;
// Calls inside calls; deeper nesting is no name text any code writes.
constexpr int kMaxDepth = 8;

enum class Tok { Ident, Number, Comma, Dot, Open, Close, Star, Minus, End };

// The view points into the string given to tokenize, which must outlive the tokens.
struct Token {
    Tok kind;
    QStringView text;
};

// ASCII only, unlike QChar::isLetter: "PREÇO" is refused at its "Ç".
bool letter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool identPart(char16_t c) {
    return letter(c) || digit(c) || c == u'$';
}
bool blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The tokens of the text, or nothing when it holds a character no name text needs.
std::optional<std::vector<Token>> tokenize(const QString& s) {
    std::vector<Token> out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i].unicode();
        if (blank(c)) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        Tok kind;
        if (letter(c)) {
            while (j < n && identPart(s[j].unicode()))
                ++j;
            if (j - i > kMaxIdentifier)
                return std::nullopt;
            kind = Tok::Ident;
        } else if (digit(c)) {
            while (j < n && digit(s[j].unicode()))
                ++j;
            // "1.5" is one number. In "1." the dot stays a token of its own, which no rule takes
            // after a number, so the text is refused.
            if (j + 1 < n && s[j] == u'.' && digit(s[j + 1].unicode())) {
                j += 2;
                while (j < n && digit(s[j].unicode()))
                    ++j;
            }
            // "1e5", "2abc": no number of a name text runs into letters.
            if (j < n && identPart(s[j].unicode()))
                return std::nullopt;
            kind = Tok::Number;
        } else if (c == u',') {
            kind = Tok::Comma;
        } else if (c == u'.') {
            kind = Tok::Dot;
        } else if (c == u'(') {
            kind = Tok::Open;
        } else if (c == u')') {
            kind = Tok::Close;
        } else if (c == u'*') {
            // Two adjacent minus signs would open an SQL comment, so they fall through to the
            // refusal.
            kind = Tok::Star;
        } else if (c == u'-' && !(i + 1 < n && s[i + 1] == u'-')) {
            kind = Tok::Minus;
        } else {
            return std::nullopt;
        }
        out.push_back({kind, QStringView(s).mid(i, j - i)});
        i = j;
    }
    // The closing End token keeps the vector from being empty, which peek relies on when it clamps
    // to the last token.
    out.push_back({Tok::End, {}});
    return out;
}

// Keeps a reference to the tokens and one forward position. A failed rule does not step back, so a
// parser serves a single call of one public rule.
class Parser {
public:
    explicit Parser(const std::vector<Token>& tokens)
        : m_t(tokens) {}

    bool plain() { return accept(Tok::Ident) && atEnd(); }
    bool qualified() { return name(false) && atEnd(); }
    bool tables() {
        return list([this] { return name(false) && alias(); });
    }
    bool columns() {
        return list([this] { return term(0) && alias(); });
    }

private:
    Tok peek(size_t ahead = 0) const { return m_t[std::min(m_i + ahead, m_t.size() - 1)].kind; }
    bool accept(Tok k) {
        if (peek() != k)
            return false;
        ++m_i;
        return true;
    }
    bool atEnd() const { return peek() == Tok::End; }

    // At least one item is needed, so an empty text and a trailing comma both fail.
    template <typename Item> bool list(Item item) {
        do {
            if (!item())
                return false;
        } while (accept(Tok::Comma));
        return atEnd();
    }

    // One to three identifiers joined by dots; with `star`, "t.*" too.
    bool name(bool star) {
        if (!accept(Tok::Ident))
            return false;
        for (int parts = 1; peek() == Tok::Dot; ++parts) {
            ++m_i;
            // Tested before the limit of three parts, so "a.b.c.*" passes where "a.b.c.d" does
            // not.
            if (star && accept(Tok::Star))
                return true;
            if (parts == 3 || !accept(Tok::Ident))
                return false;
        }
        return true;
    }

    // An optional alias: "AS name" or "name".
    bool alias() {
        if (peek() != Tok::Ident)
            return true;
        // After "AS" a name must follow: "a AS" fails, "a b" and "a AS b" pass.
        const bool as = m_t[m_i].text.compare(u"AS", Qt::CaseInsensitive) == 0;
        ++m_i;
        return !as || accept(Tok::Ident);
    }

    // Arguments are terms without aliases, so "f(a, 1)" passes and "CAST(a AS numeric)" does not.
    // The depth limit bounds the recursion.
    bool term(int depth) {
        if (depth > kMaxDepth)
            return false;
        if (accept(Tok::Star))
            return true;
        if (accept(Tok::Minus))
            return accept(Tok::Number);
        if (accept(Tok::Number))
            return true;
        if (!name(true))
            return false;
        // "t.*" cannot be called, so a parenthesis after it is left unread and fails the caller's
        // rule.
        if (m_t[m_i - 1].kind == Tok::Star || !accept(Tok::Open))
            return true;
        // A call: "f()", "f(*)" or "f(item, ...)".
        if (accept(Tok::Close))
            return true;
        do {
            if (!term(depth + 1))
                return false;
        } while (accept(Tok::Comma));
        return accept(Tok::Close);
    }

    const std::vector<Token>& m_t;
    size_t m_i = 0;
};

// The refusal's text, with %1 for the refused text.
QString refusal(SqlNameKind kind) {
    switch (kind) {
    case SqlNameKind::Plain:
        return QStringLiteral("Nome de campo inválido: \"%1\"");
    case SqlNameKind::Qualified:
        return QStringLiteral("Nome de tabela ou campo inválido: \"%1\"");
    case SqlNameKind::Tables:
        return QStringLiteral("Lista de tabelas inválida: \"%1\"");
    case SqlNameKind::Columns:
        return QStringLiteral("Lista de campos inválida: \"%1\"");
    }
    return {};
}

} // namespace

bool IsSqlName(const QString& text, SqlNameKind kind) {
    const auto tokens = tokenize(text);
    if (!tokens)
        return false;
    Parser p(*tokens);
    switch (kind) {
    case SqlNameKind::Plain:
        return p.plain();
    case SqlNameKind::Qualified:
        return p.qualified();
    case SqlNameKind::Tables:
        return p.tables();
    case SqlNameKind::Columns:
        return p.columns();
    }
    return false;
}

// Returns the caller's own string, not a copy, so a reference kept from a temporary argument would
// dangle.
const QString& CheckSqlName(const QString& text, SqlNameKind kind) {
    if (!IsSqlName(text, kind))
        throw DataSetError(refusal(kind).arg(text));
    return text;
}

} // namespace db
