/*
 * Looks up rows of masters and slips for a reference list chosen by kind. The table kLists
 * describes each list, so a new one is mostly a new entry there. search and exact turn the typed
 * text into a condition with its bound values; run adds the filters of the kind, the order and the
 * row limit, executes the statement and fills the rows. Column texts from kLists are pasted into
 * the SQL, while values travel separately and must stay in the order of their placeholders.
 */
#include "platform/bizobj/RefLookup.h"

#include "platform/db/SqlDialect.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/MgrQuery.h"

#include <QSqlQuery>
#include <QVariant>

namespace reflookup
{
namespace
{

// One list. Column texts are fixed here, never from outside.
struct List {
    // Must be unique in kLists, as listOf returns the first match.
    int kind;
    const char *title;
    const char *from; // table (with a join for the slips)
    const char *edp;
    const char *code;
    const char *name;
    const char *reading; // null: the list has no reading
    const char *extra; // null: no fourth column
    const char *optionColumn; // kinds 3 and 4: the item code column
    int codeKind; // slipcode kind of the code (-1: an integer code)
    const char *captions[4];
    const char *order = nullptr; // the list's own order (null: by code)
};

// clang-format off
const List kLists[] = {
    { 2,   "担当者一覧", "Tntsh", "iJshTntshEDPNo", "cJshTntshCd", "cTntshNm", "cSkinKana", nullptr, nullptr, 4,
        { "コード", "担当者名", "索引", "" } },
    { 3,   "摘要一覧", "Tky", "iTkyCd", "cast(t.iTkyCd as varchar(10))", "cTky", "cSkinKana", nullptr, "iKmkCd", -1,
        { "コード", "摘要", "索引", "" } },
    { 4,   "区分一覧", "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", "cMstKbnNm", "cSkinKana", nullptr, "iKmkCd", 4,
        { "コード", "区分名", "索引", "" } },
    { 6,   "得意先一覧", "Tksk", "iTkskEDPNo", "cTkskCd", "cTkskNm", "cSkinKana", "cAddress1", nullptr, 13,
        { "コード", "得意先名", "索引", "住所" } },
    { 8,   "発送先一覧", "Hsssk", "iHssskEDPNo", "cHssskCd", "cHssskNm", "cSkinKana", "cAddress1", nullptr, 13,
        { "コード", "発送先名", "索引", "住所" } },
    { 11,  "倉庫一覧", "Souko", "iSoukoEDPNo", "cSoukoCd", "cSoukoNm", nullptr, "cSoukoRNm", nullptr, 3,
        { "コード", "倉庫名", "", "略称" } },
    { 15,  "見積一覧", "Mtsmr", "iMtsmrEDPNo", "cMtsmrNo", "cTkskNm", nullptr, "iMtsmrDay", nullptr, 13,
        { "見積番号", "得意先名", "", "見積日" } },
    { 16,  "受注一覧", "JchDnpy", "iJchEDPNo", "cJchDnpyNo", "cTkskNm", nullptr, "iJchDnpyDay", nullptr, 13,
        { "受注番号", "得意先名", "", "受注日" } },
    { 18,  "売上伝票一覧", "UrgDnpy", "iUrgEDPNo", "cUrgDnpyNo", "cTkskNm", nullptr, "iUrgDnpyDay", nullptr, 13,
        { "伝票番号", "得意先名", "", "売上日" } },
    { 19,  "入金伝票一覧", "NyknDnpy", "iNyknEDPNo", "cNyknDnpyNo", "cTkskNm", nullptr, "iNyknDnpyDay", nullptr, 13,
        { "伝票番号", "得意先名", "", "入金日" } },
    { 105, "商品一覧", "Shhn", "iShhnEDPNo", "cShhnCd", "cShhnNm", "cSkinKana", "cKikk", nullptr, 33,
        { "コード", "商品名", "索引", "規格" } },
    // The consumer edition's consumers and its product list.
    { 24,  "顧客一覧", "Kkyak", "iKkyakEDPNo", "cKkyakCd", "cKkyakNm", nullptr, "cAddress1", nullptr, 14,
        { "コード", "顧客名", "", "住所" } },
    { 25,  "商品一覧", "Shhn", "iShhnEDPNo", "cShhnCd", "cShhnNm", "cSkinKana", "cKikk", nullptr, 33,
        { "コード", "商品名", "索引", "規格" } },
    // The accounting product's accounts and departments, in its own order.
    { 13,  "勘定科目一覧", "KKmk", "iKmkCd", "cInitKnjKmkCd", "cKmkNm", "cInitKana", "cKmkRNm", nullptr, 0,
        { "コード", "科目名", "索引", "略称" }, "t.iKmkTshNo, t.iHjKmkTshNo" },
    { 14,  "部門一覧", "KBmn", "iBmnTshNo", "cBmnCd", "cBmnNm", "cInitKana", "cBmnRNm", nullptr, 0,
        { "コード", "部門名", "索引", "略称" }, "t.iBmnTshNo" },
};
// clang-format on

const List *listOf(int kind)
{
    for (const List &l : kLists) {
        if (l.kind == kind)
            return &l;
    }
    return nullptr;
}

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// The reading as the masters keep it: full-width katakana.
QString readingOf(const QString &typed)
{
    // Compatibility composition widens half-width katakana and joins a separate voicing mark to
    // its letter, so the loop below meets single characters.
    QString s = typed.normalized(QString::NormalizationForm_KC);
    for (QChar &c : s) {
        const ushort u = c.unicode();
        // Hiragana lies 0x60 below katakana in Unicode: U+3042 (あ) becomes U+30A2 (ア). Other
        // characters pass unchanged.
        if (u >= 0x3041 && u <= 0x3096)
            c = QChar(ushort(u + 0x60));
    }
    return s;
}

QString codeColumn(const List &l)
{
    // A cast expression already carries the alias t inside it; a plain column name gets it here.
    return latin(l.code).startsWith(QLatin1String("cast")) ? latin(l.code)
                                                           : QStringLiteral("t.") + latin(l.code);
}

// The placeholders in where come first in the statement, so values arrives holding theirs, and
// each filter below appends its own value as it adds its condition.
bool run(const Query &q, const List &l, const QString &where, QVariantList values, QList<Row> *rows,
    QString *error)
{
    // Missing reading and extra columns are selected as empty texts, which keeps the column
    // positions the same for every list; the row loop reads by position.
    QString sql = QStringLiteral("SELECT t.%1, %2, t.%3, %4, %5")
                      .arg(latin(l.edp))
                      .arg(codeColumn(l))
                      .arg(latin(l.name))
                      .arg(l.reading ? QStringLiteral("t.") + latin(l.reading) : QStringLiteral("''"))
                      .arg(l.extra ? QStringLiteral("t.") + latin(l.extra) : QStringLiteral("''"));
    // The left join keeps products without a warehouse, and coalesce gives them an empty code. The
    // other lists select a constant sixth column instead.
    if (QLatin1StringView(l.from) == QLatin1StringView("Shhn"))
        sql += QStringLiteral(
            ", coalesce(s.cSoukoCd, '') FROM Shhn t LEFT JOIN Souko s ON s.iSoukoEDPNo = t.iSoukoEDPNo");
    else
        sql += QStringLiteral(", '' FROM %1 t").arg(latin(l.from));
    QStringList conds;
    if (!where.isEmpty())
        conds << where;
    // The option is bound even when it is 0, so kinds 3 and 4 are never listed across all items.
    if (l.optionColumn) {
        conds << QStringLiteral("t.%1 = ?").arg(latin(l.optionColumn));
        values << q.option;
    }
    // The customer's number wins over the code. With neither given, the ship-to addresses of all
    // customers are listed.
    if (l.kind == 8 && (q.customerEdp > 0 || !q.customerCode.trimmed().isEmpty())) {
        if (q.customerEdp > 0) {
            conds << QStringLiteral("t.iTkskEDPNo = ?");
            values << q.customerEdp;
        } else {
            QString code;
            // A code that cannot be formatted is still compared, trimmed, rather than dropped;
            // dropping it would widen the list to every customer.
            if (!slipcode::format(13, q.customerCode, &code))
                code = q.customerCode.trimmed();
            conds << QStringLiteral("t.iTkskEDPNo IN (SELECT iTkskEDPNo FROM Tksk WHERE cTkskCd = ?)");
            values << code;
        }
    }
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    // Integer codes by their number, text codes by their bytes.
    const QString order = l.codeKind < 0 ? QStringLiteral("t.") + latin(l.edp)
                                         : codeColumn(l) + mgrquery::currentDialect().binaryCollation();
    // The order also decides which rows survive the limit. Outside the lists with their own order,
    // the key as second column settles equal codes, so the cut stays the same between calls.
    if (l.order)
        sql += QStringLiteral(" ORDER BY %1 LIMIT %2").arg(latin(l.order)).arg(kMaxRows);
    else
        sql += QStringLiteral(" ORDER BY %1, t.%2 LIMIT %3").arg(order, latin(l.edp)).arg(kMaxRows);

    QSqlQuery query;
    if (!mgrquery::runCurrent(&query, sql, values, error))
        return false;
    // Cleared only after the statement succeeded: on failure the caller's rows stay as they were.
    rows->clear();
    while (query.next()) {
        Row r;
        r.edp = query.value(0).toLongLong();
        r.code = query.value(1).toString();
        r.name = query.value(2).toString();
        r.reading = query.value(3).toString();
        r.extra = query.value(4).toString();
        r.warehouseCode = query.value(5).toString();
        rows->append(r);
    }
    return true;
}

} // namespace

bool isKnownKind(int kind)
{
    return listOf(kind) != nullptr;
}

QString title(int kind)
{
    const List *l = listOf(kind);
    return l ? QString::fromUtf8(l->title) : QString();
}

// A known kind gives four captions, with an empty one where the list has no such column; an
// unknown kind gives an empty list.
QStringList captions(int kind)
{
    QStringList out;
    if (const List *l = listOf(kind)) {
        for (const char *c : l->captions)
            out << QString::fromUtf8(c);
    }
    return out;
}

bool search(const Query &q, const QString &text, QList<Row> *rows, QString *error)
{
    const List *l = listOf(q.kind);
    if (!l) {
        *error = QStringLiteral("[INTERNAL]unknown reference kind");
        return false;
    }
    const QString t = SqlDialect::searchText(text);
    // Without a text there is no code condition, but run still applies the option and customer
    // filters.
    if (t.isEmpty())
        return run(q, *l, QString(), {}, rows, error);
    QString where = SqlDialect::like(codeColumn(*l));
    QVariantList values { SqlDialect::likePattern(t, SqlDialect::Match::Start) };
    QString formatted;
    // Also finds the stored form of a code typed in short, which a match on the start alone could
    // miss. Code kinds 0 and -1 are not formatted, and a text already in stored form needs no
    // second condition.
    if (l->codeKind > 0 && slipcode::format(l->codeKind, t, &formatted) && formatted != t) {
        where += QStringLiteral(" OR ") + codeColumn(*l) + QStringLiteral(" = ?");
        values << formatted;
    }
    if (l->reading) {
        where += QStringLiteral(" OR ") + SqlDialect::like(QStringLiteral("t.") + latin(l->reading));
        values << SqlDialect::likePattern(readingOf(t), SqlDialect::Match::Start);
    }
    // The brackets hold the OR terms together. Without them a following AND filter would bind to
    // the last term only, and a code match would slip past the item or customer filter.
    return run(q, *l, QLatin1Char('(') + where + QLatin1Char(')'), values, rows, error);
}

bool exact(const Query &q, const QString &text, QList<Row> *rows, QString *error)
{
    const List *l = listOf(q.kind);
    if (!l) {
        *error = QStringLiteral("[INTERNAL]unknown reference kind");
        return false;
    }
    // An empty text is no wildcard here, unlike in search: the equality condition is always added.
    QString code = SqlDialect::searchText(text);
    if (l->codeKind > 0) {
        QString formatted;
        if (slipcode::format(l->codeKind, code, &formatted))
            code = formatted;
    }
    return run(q, *l, codeColumn(*l) + QStringLiteral(" = ?"), { code }, rows, error);
}

} // namespace reflookup
