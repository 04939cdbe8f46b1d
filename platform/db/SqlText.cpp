/*
 * Cuts SQL text into tokens in one pass, and lets the other functions decide by token kind instead
 * of searching raw characters. Each of them tokenizes its whole input afresh and keeps nothing
 * between calls. Tokens hold positions, not text, so they and the offsets findClauses returns are
 * valid only while the string they came from is unchanged. The rewriting functions copy what they
 * don't recognise as it stands, which is why the scanner may be coarse but must not lose a
 * character.
 */
#include "platform/db/SqlText.h"

namespace sqltext
{

namespace
{

bool isWordStart(QChar c)
{
    // Letter is meant in the Unicode sense, so a Japanese table name is one word too. @ and # let
    // Transact-SQL names such as @id or #work stay whole.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordChar(QChar c)
{
    // Must accept everything isWordStart accepts: tokenize enters its word loop on a start
    // character and relies on this test to move past it.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#';
}

bool isSignificant(const Token &t)
{
    return t.kind != TokenKind::Space && t.kind != TokenKind::Comment;
}

// Index of the next significant token after i, or n.
qsizetype nextSignificant(const QList<Token> &toks, qsizetype i)
{
    qsizetype j = i + 1;
    // At the end of the text the result equals toks.size(), so callers have to compare it with the
    // size before they index.
    while (j < toks.size() && !isSignificant(toks[j]))
        ++j;
    return j;
}

QStringView textOf(QStringView text, const Token &t)
{
    return text.mid(t.pos, t.len);
}

bool isWord(QStringView text, const Token &t, QLatin1StringView word)
{
    // Compares the whole token, so "top1" is not "top", and a quoted name such as "order" never
    // counts as a keyword because its kind is QuotedName.
    return t.kind == TokenKind::Word && textOf(text, t).compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunct(QStringView text, const Token &t, QChar c)
{
    return t.kind == TokenKind::Punct && text.at(t.pos) == c;
}

// Table hints of Transact-SQL that have no meaning for the portable engines.
bool isLockHint(QStringView word)
{
    static const QLatin1StringView hints[] = {
        QLatin1StringView("nolock"),
        QLatin1StringView("readuncommitted"),
        QLatin1StringView("readcommitted"),
        QLatin1StringView("repeatableread"),
        QLatin1StringView("serializable"),
        QLatin1StringView("rowlock"),
        QLatin1StringView("updlock"),
        QLatin1StringView("holdlock"),
        QLatin1StringView("readpast"),
        QLatin1StringView("tablock"),
        QLatin1StringView("tablockx"),
        QLatin1StringView("paglock"),
        QLatin1StringView("xlock"),
        QLatin1StringView("nowait"),
    };
    for (const auto &h : hints) {
        if (word.compare(h, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// When toks[open] is "(" starting a list of lock hints, the index of its ")"; else -1.
qsizetype lockHintListEnd(QStringView text, const QList<Token> &toks, qsizetype open)
{
    // Accepts only hint words separated by single commas: "(nolock, rowlock)" gives the index of
    // its ")", while "()", "(nolock,)", "(nolock, x)" and a list without its ")" give -1. An
    // ordinary parenthesis is therefore left alone at its first word that is not a hint.
    qsizetype j = nextSignificant(toks, open);
    bool any = false;
    while (j < toks.size()) {
        const Token &t = toks[j];
        if (t.kind != TokenKind::Word || !isLockHint(textOf(text, t)))
            return -1;
        any = true;
        j = nextSignificant(toks, j);
        if (j >= toks.size())
            return -1;
        if (isPunct(text, toks[j], u')'))
            return any ? j : -1;
        if (!isPunct(text, toks[j], u','))
            return -1;
        j = nextSignificant(toks, j);
    }
    return -1;
}

QString unquoteName(QStringView name)
{
    // The size test keeps a lone quote character, as an unterminated name can leave, from being
    // taken for both its opening and its closing mark.
    if (name.size() >= 2
        && ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'[' && name.back() == u']')
            || (name.front() == u'`' && name.back() == u'`')))
        return name.mid(1, name.size() - 2).toString();
    return name.toString();
}

} // namespace

QList<Token> tokenize(QStringView text)
{
    // The tokens cover the text without gaps or overlaps, so their texts joined in order give the
    // input back. Every branch has to advance i by at least one character, or the loop would not
    // end.
    QList<Token> toks;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = text.at(i);
        TokenKind kind;
        if (c.isSpace()) {
            while (i < n && text.at(i).isSpace())
                ++i;
            kind = TokenKind::Space;
        } else if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            // The newline is not part of the comment. It becomes a Space token, so dropping the
            // comment still leaves the line break between its neighbours.
            while (i < n && text.at(i) != u'\n')
                ++i;
            kind = TokenKind::Comment;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(text.at(i) == u'*' && i + 1 < n && text.at(i + 1) == u'/'))
                ++i;
            // Steps over the closing mark; with none found i is already n, and the bound keeps the
            // token inside the text.
            i = qMin(n, i + 2);
            kind = TokenKind::Comment;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (text.at(i) == close) {
                    // A doubled quote stands for one quote inside the text.
                    if (close != u']' && i + 1 < n && text.at(i + 1) == close) {
                        // Skips the pair and stays inside the quotes: 'it''s' is one token of 7
                        // characters, not two strings side by side.
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == u'\'' ? TokenKind::String : TokenKind::QuotedName;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(text.at(i)))
                ++i;
            kind = TokenKind::Word;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text.at(i + 1).isDigit())) {
            // Letters are taken along, so 0x1F and 1e5 are single tokens. 1e-5 becomes three (1e,
            // -, 5), which does no harm where the pieces are copied back in order.
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'.'))
                ++i;
            kind = TokenKind::Number;
        } else if (c == u'?') {
            ++i;
            kind = TokenKind::Param;
        } else {
            ++i;
            kind = TokenKind::Punct;
        }
        toks.append(Token { kind, start, i - start });
    }
    return toks;
}

QString replaceParams(const QString &sql, const std::function<QString(int)> &param)
{
    QString out;
    qsizetype at = 0;
    int n = 0;
    for (const Token &t : tokenize(sql)) {
        if (t.kind != TokenKind::Param)
            continue;
        // Copies the stretch since the last placeholder in one piece, quotes and comments
        // included. With param giving "$1" for 0, "a = ? and b = '?'" becomes "a = $1 and b =
        // '?'". The inserted text is not scanned again, so it may itself contain a question mark.
        out += QStringView(sql).mid(at, t.pos - at);
        out += param(n++);
        at = t.pos + t.len;
    }
    out += QStringView(sql).mid(at);
    return out;
}

QStringList splitStatements(const QString &script)
{
    const QList<Token> toks = tokenize(script);
    QStringList statements;
    QString current;
    QStringList leadWords; // first significant words of the current statement
    bool trigger = false;
    int depth = 0; // BEGIN/CASE ... END nesting inside a trigger

    auto finish = [&]() {
        // A stretch that is blank after trimming gives no statement, so ";;" or a comment standing
        // alone adds nothing to the list.
        const QString s = current.trimmed();
        if (!s.isEmpty())
            statements.append(s);
        current.clear();
        leadWords.clear();
        trigger = false;
        depth = 0;
    };

    for (const Token &t : toks) {
        const QStringView s = textOf(script, t);
        if (t.kind == TokenKind::Comment) {
            current += u' ';
            continue;
        }
        // Only a semicolon at depth 0 ends a statement. Depth rises only inside a trigger, so a
        // plain BEGIN; in a script is still a statement of its own.
        if (t.kind == TokenKind::Punct && s.at(0) == u';' && depth == 0) {
            finish();
            continue;
        }
        if (t.kind == TokenKind::Word) {
            // Three words are enough to recognise the longest form, CREATE TEMP TRIGGER; later
            // words cannot turn the statement into a trigger.
            if (leadWords.size() < 3) {
                leadWords.append(s.toString().toLower());
                // CREATE [TEMP|TEMPORARY] TRIGGER
                const auto word = [&](int k) { return leadWords.value(k); };
                if (word(0) == QLatin1StringView("create")
                    && (word(1) == QLatin1StringView("trigger")
                        || ((word(1) == QLatin1StringView("temp")
                                || word(1) == QLatin1StringView("temporary"))
                            && word(2) == QLatin1StringView("trigger"))))
                    trigger = true;
            }
            if (trigger) {
                // CASE is counted because it closes with END as well. In "begin update t set a =
                // case when b then 1 else 2 end; end;" depth goes 1, 2, 1, 0, so the first
                // semicolon stays in the body and the last one ends the statement.
                if (isWord(script, t, QLatin1StringView("begin"))
                    || isWord(script, t, QLatin1StringView("case")))
                    ++depth;
                else if (isWord(script, t, QLatin1StringView("end")) && depth > 0)
                    --depth;
            }
        }
        current += s;
    }
    // The last statement may come without a semicolon.
    finish();
    return statements;
}

QString translate(
    const QString &text, QStringList *databases, const std::function<QString(const QString &)> &schemaOf)
{
    const QList<Token> toks = tokenize(text);
    const qsizetype n = toks.size();
    QString out;
    out.reserve(text.size());
    qsizetype prevSig = -1; // previous significant token
    qsizetype prevSigOut = -1; // where it starts in out

    for (qsizetype i = 0; i < n; ++i) {
        const Token &t = toks[i];
        const QStringView s = textOf(text, t);

        if (isWord(text, t, QLatin1StringView("isnull"))) {
            const qsizetype j = nextSignificant(toks, i);
            // Only the call form is renamed; the postfix test "x isnull" has no parenthesis after
            // it and stays.
            if (j < n && isPunct(text, toks[j], u'(')) {
                // The early continue skips the bookkeeping at the end of the loop, so each branch
                // that writes a token has to record it here itself.
                prevSig = i;
                prevSigOut = out.size();
                out += QLatin1StringView("coalesce");
                continue;
            }
        }

        if (isPunct(text, t, u'(')) {
            const qsizetype close = lockHintListEnd(text, toks, i);
            if (close >= 0 && prevSig >= 0) {
                const Token &p = toks[prevSig];
                if (isWord(text, p, QLatin1StringView("with"))) {
                    // Cuts the output back to where "with" began, taking along the blanks written
                    // after it. That word is then no longer in the output, so prevSig is cleared.
                    out.truncate(prevSigOut);
                    prevSig = -1;
                    i = close;
                    continue;
                }
                if (p.kind == TokenKind::Word || p.kind == TokenKind::QuotedName) {
                    // Drops the list after a table name or alias but keeps the name: "from t
                    // (nolock) where" becomes "from t  where". The loop's own increment then moves
                    // past the ")".
                    i = close;
                    continue;
                }
            }
        }

        // The four tokens must touch: the neighbours are read directly, not through
        // nextSignificant, so a name with blanks around its dots is left as written.
        if ((t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName) && i + 3 < n
            && isPunct(text, toks[i + 1], u'.') && isPunct(text, toks[i + 2], u'.')
            && (toks[i + 3].kind == TokenKind::Word || toks[i + 3].kind == TokenKind::QuotedName)) {
            const QString db = unquoteName(s);
            // Each database is listed once, in the spelling met first: "Db1..A, DB1..B" adds only
            // Db1.
            if (databases && !databases->contains(db, Qt::CaseInsensitive))
                databases->append(db);
            const QString schema = schemaOf ? schemaOf(db) : s.toString();
            // The table counts as the previous token, so that a hint list following "Db..T" is
            // still recognised and dropped.
            prevSig = i + 3;
            prevSigOut = out.size();
            out += schema;
            out += u'.';
            out += textOf(text, toks[i + 3]);
            i += 3;
            continue;
        }

        if (isSignificant(t)) {
            prevSig = i;
            prevSigOut = out.size();
        }
        out += s;
    }
    return out;
}

int takeTop(QString &expression)
{
    const QList<Token> toks = tokenize(expression);
    const qsizetype n = toks.size();
    qsizetype i = 0;
    while (i < n && !isSignificant(toks[i]))
        ++i;
    if (i >= n || !isWord(expression, toks[i], QLatin1StringView("top")))
        return -1;
    qsizetype j = nextSignificant(toks, i);
    bool paren = false;
    if (j < n && isPunct(expression, toks[j], u'(')) {
        paren = true;
        j = nextSignificant(toks, j);
    }
    // A placeholder, variable or expression after "top" is not a Number token, and the text is
    // returned untouched with -1.
    if (j >= n || toks[j].kind != TokenKind::Number)
        return -1;
    bool ok = false;
    // The conversion also refuses 1.5, 1e5 and values beyond an int, so these are left in place as
    // well.
    const int count = textOf(expression, toks[j]).toInt(&ok);
    if (!ok || count < 0)
        return -1;
    if (paren) {
        j = nextSignificant(toks, j);
        if (j >= n || !isPunct(expression, toks[j], u')'))
            return -1;
    }
    // The expression is changed only here, after every check has passed. Blanks behind the count
    // go too: "top (10) a, b" returns 10 and leaves "a, b".
    qsizetype end = toks[j].pos + toks[j].len;
    while (end < expression.size() && expression.at(end).isSpace())
        ++end;
    expression.remove(toks[i].pos, end - toks[i].pos);
    return count;
}

int countParams(QStringView text)
{
    int count = 0;
    for (const Token &t : tokenize(text)) {
        if (t.kind == TokenKind::Param)
            ++count;
    }
    return count;
}

Clauses findClauses(QStringView text)
{
    Clauses c;
    const QList<Token> toks = tokenize(text);
    const qsizetype n = toks.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Token &t = toks[i];
        if (t.kind == TokenKind::Punct) {
            // Depth hides subqueries and forms like over (order by x). A ")" without its "(" is
            // ignored rather than taking depth below 0, which would hide all that follows.
            if (text.at(t.pos) == u'(')
                ++depth;
            else if (text.at(t.pos) == u')' && depth > 0)
                --depth;
            continue;
        }
        if (depth != 0 || t.kind != TokenKind::Word)
            continue;
        // Once a compound keyword is found, later where, group and having belong to another SELECT
        // and are passed over. In "a where x=1 union select b from c where y=2", where is 2,
        // whereEnd 7 and compound 12.
        const bool first = c.compound < 0;
        auto followedByBy = [&]() {
            // "group" and "order" count only with "by" as the next significant token, so a comment
            // or line break between the two words does not matter.
            const qsizetype j = nextSignificant(toks, i);
            return j < n && isWord(text, toks[j], QLatin1StringView("by"));
        };
        if (isWord(text, t, QLatin1StringView("where"))) {
            if (first && c.where < 0) {
                c.where = t.pos;
                c.whereEnd = t.pos + t.len;
            }
        } else if (isWord(text, t, QLatin1StringView("group")) && followedByBy()) {
            if (first && c.group < 0)
                c.group = t.pos;
        } else if (isWord(text, t, QLatin1StringView("having"))) {
            if (first && c.having < 0)
                c.having = t.pos;
        } else if (isWord(text, t, QLatin1StringView("union")) || isWord(text, t, QLatin1StringView("except"))
            || isWord(text, t, QLatin1StringView("intersect"))) {
            if (first)
                c.compound = t.pos;
        } else if (isWord(text, t, QLatin1StringView("order")) && followedByBy()) {
            // Overwritten at each match, unlike the clauses above, so the last one remains: in a
            // compound it is the one that applies to the whole result.
            c.order = t.pos;
        } else if (isWord(text, t, QLatin1StringView("limit"))) {
            c.limit = t.pos;
        }
    }
    return c;
}

} // namespace sqltext
