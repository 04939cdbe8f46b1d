#include "platform/dialogs/YA10Search.h"

#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/SlipCodes.h"

#include <QSqlQuery>

namespace ya10
{
namespace
{

// The columns of a kind's header table the search reads (fixed identifiers,
// never operator text).
struct KindDef {
    int kind;
    const char *name;
    const char *table;
    const char *edp;
    const char *number;
    const char *date;
    const char *partner; // EDP number of the customer or supplier
    const char *partnerName;
    const char *partnerTable;
    const char *partnerEdp;
    const char *partnerCode;
    const char *staff;
    const char *memo; // null: the kind has none
    const char *total;
};

// clang-format off
const KindDef kKinds[] = {
    { 0, "見積", "Mtsmr", "iMtsmrEDPNo", "cMtsmrNo", "iMtsmrDay", "iTkskEDPNo", "cTkskNm",
      "Tksk", "iTkskEDPNo", "cTkskCd", "iJshTntshEDPNo", "cTky", "mTtlKngk" },
    { 1, "受注", "JchDnpy", "iJchEDPNo", "cJchDnpyNo", "iJchDnpyDay", "iTkskEDPNo", "cTkskNm",
      "Tksk", "iTkskEDPNo", "cTkskCd", "iJshTntshEDPNo", "cTky", "mTtlKngk" },
    { 2, "売上", "UrgDnpy", "iUrgEDPNo", "cUrgDnpyNo", "iUrgDnpyDay", "iTkskEDPNo", "cTkskNm",
      "Tksk", "iTkskEDPNo", "cTkskCd", "iJshTntshEDPNo", "cTky", "mTtlKngk" },
    { 3, "入金", "NyknDnpy", "iNyknEDPNo", "cNyknDnpyNo", "iNyknDnpyDay", "iTkskEDPNo", "cTkskNm",
      "Tksk", "iTkskEDPNo", "cTkskCd", "iJshTntshEDPNo", nullptr, "mTtlKngk" },
    { 4, "発注", "HtchDnpy", "iHtchEDPNo", "cHtchDnpyNo", "iHtchDnpyDay", "iShirskEDPNo", "cShirskNm",
      "Shirsk", "iShirskEDPNo", "cShirskCd", "iJshTntshEDPNo", "cTky", "mTtlKngk" },
    { 5, "仕入", "ShirDnpy", "iShirEDPNo", "cShirDnpyNo", "iShirDnpyDay", "iShirskEDPNo", "cShirskNm",
      "Shirsk", "iShirskEDPNo", "cShirskCd", "iJshTntshEDPNo", "cTky", "mTtlKngk" },
};
// clang-format on

const KindDef *defOf(int kind)
{
    for (const KindDef &d : kKinds) {
        if (d.kind == kind)
            return &d;
    }
    return nullptr;
}

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// The EDP number of a master code (formatted as the master stores it); -1 when none.
bool masterEdp(const char *table, const char *edp, const char *code, int codeKind, const QString &typed,
    qint64 *out, QString *error)
{
    QString formatted;
    if (!slipcode::format(codeKind, typed, &formatted))
        formatted = typed.trimmed();
    QSqlQuery q;
    if (!mgrquery::runCurrent(
            &q, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(L(edp), L(table), L(code)), { formatted }, error))
        return false;
    *out = q.next() ? q.value(0).toLongLong() : -1;
    return true;
}

const char *const kOps[] = { " = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?", " LIKE ? ESCAPE '\\'",
    " LIKE ? ESCAPE '\\'" };

QVariant bound(const Term &t)
{
    if (t.op != Op::StartsWith && t.op != Op::Contains)
        return t.value;
    QString out;
    for (QChar c : t.value.toString()) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return t.op == Op::StartsWith ? out + QLatin1Char('%') : QLatin1Char('%') + out + QLatin1Char('%');
}

bool knownColumn(const KindDef &d, const QString &column)
{
    for (const char *c : { d.edp, d.number, d.date, d.partner, d.staff, d.memo, d.total }) {
        if (c && column == L(c))
            return true;
    }
    return false;
}

} // namespace

bool isKnownKind(int kind)
{
    return defOf(kind) != nullptr;
}

QString kindName(int kind)
{
    const KindDef *d = defOf(kind);
    return d ? QString::fromUtf8(d->name) : QString();
}

QString headTable(int kind)
{
    const KindDef *d = defOf(kind);
    return d ? L(d->table) : QString();
}

bool terms(int kind, const Conditions &c, QList<Term> *out, QString *error)
{
    out->clear();
    const KindDef *d = defOf(kind);
    if (!d) {
        *error = QStringLiteral("[INTERNAL]YA10 kind");
        return false;
    }
    if (c.dateFrom > 0)
        out->append({ L(d->date), Op::Ge, c.dateFrom });
    if (c.dateTo > 0)
        out->append({ L(d->date), Op::Le, c.dateTo });
    // Slip numbers compare as stored: a typed number is padded as the counters write them.
    auto number = [](const QString &typed) {
        QString f;
        return slipcode::format(13, typed, &f) ? f : typed.trimmed();
    };
    if (!c.numberFrom.trimmed().isEmpty())
        out->append({ L(d->number), Op::Ge, number(c.numberFrom) });
    if (!c.numberTo.trimmed().isEmpty())
        out->append({ L(d->number), Op::Le, number(c.numberTo) });
    if (!c.partnerCode.trimmed().isEmpty()) {
        qint64 edp = -1;
        if (!masterEdp(d->partnerTable, d->partnerEdp, d->partnerCode, 13, c.partnerCode, &edp, error))
            return false;
        out->append({ L(d->partner), Op::Eq, edp });
    }
    if (!c.staffCode.trimmed().isEmpty()) {
        qint64 edp = -1;
        if (!masterEdp("Tntsh", "iJshTntshEDPNo", "cJshTntshCd", 4, c.staffCode, &edp, error))
            return false;
        out->append({ L(d->staff), Op::Eq, edp });
    }
    if (d->memo && !c.memo.trimmed().isEmpty())
        out->append({ L(d->memo), Op::Contains, c.memo.trimmed() });
    return true;
}

bool search(int kind, const QList<Term> &terms, QList<Row> *rows, QString *error)
{
    rows->clear();
    const KindDef *d = defOf(kind);
    if (!d) {
        *error = QStringLiteral("[INTERNAL]YA10 kind");
        return false;
    }
    QString where;
    QVariantList values;
    for (const Term &t : terms) {
        if (!knownColumn(*d, t.column)) {
            *error = QStringLiteral("[INTERNAL]YA10 column");
            return false;
        }
        where += QStringLiteral(" AND (t.") + t.column + QLatin1String(kOps[int(t.op)]) + QLatin1Char(')');
        values << bound(t);
    }
    values << kMaxRows;
    const QString sql = QStringLiteral("SELECT t.%1, t.%2, t.%3, t.%4, t.%5 FROM %6 t WHERE t.%1 IS NOT NULL%7 "
                                       "ORDER BY t.%3 DESC, t.%2 DESC, t.%1 DESC LIMIT ?")
                            .arg(L(d->edp), L(d->number), L(d->date), L(d->partnerName), L(d->total), L(d->table),
                                where);
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, sql, values, error))
        return false;
    while (q.next()) {
        rows->append({ q.value(0).toLongLong(), dbvalue::toText(q.value(1)), q.value(2).toInt(),
            dbvalue::toText(q.value(3)), dbvalue::toText(q.value(4)) });
    }
    return true;
}

} // namespace ya10
