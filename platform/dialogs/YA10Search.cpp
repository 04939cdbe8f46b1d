/*
 * Turns the operator's slip search conditions into SQL terms, runs them, and stores named sets of
 * conditions. terms() looks up the kind's table definition, resolves typed codes to EDP numbers
 * and yields column, operator and value triples; search() checks them against the same definition,
 * joins them with AND and binds their values. Both must therefore get the same kind and consumer
 * flag, or the columns will not match. Identifiers come from the constant tables here and typed
 * values go through placeholders. Separately, pack() and unpack() convert conditions to and from a
 * JSON block, which saveNamed() and loadNamed() keep together with a version mark.
 */
#include "platform/dialogs/YA10Search.h"

#include "platform/db/DbValue.h"
#include "platform/db/SqlDialect.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/SlipCodes.h"
#include "platform/managers/TConditionKeeper.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <cmath>
#include <iterator>
#include <tuple>

namespace ya10
{
namespace
{

// A master a condition names by code: its table, EDP and code columns, the
// code kind its codes are formatted by, and for a class its item (0: none).
struct MasterDef {
    const char *table;
    const char *edp;
    const char *code;
    int codeKind;
    // When not 0, masterEdp() adds this as a second key (iKmkCd), because MstKbn holds the classes
    // of several items in one table and a class code alone need not be unique.
    int classItem;
};

const MasterDef kCustomers { "Tksk", "iTkskEDPNo", "cTkskCd", 13, 0 };
const MasterDef kSuppliers { "Shirsk", "iShirskEDPNo", "cShirskCd", 13, 0 };
const MasterDef kConsumers { "Kkyak", "iKkyakEDPNo", "cKkyakCd", 14, 0 };
const MasterDef kStaff { "Tntsh", "iJshTntshEDPNo", "cJshTntshCd", 4, 0 };
const MasterDef kStaffClasses { "MstKbn", "iMstKbnEDPNo", "cMstKbnCd", 4, 18024 };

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
    // Read from the slip header itself, so search() lists the name without joining the partner's
    // master.
    const char *partnerName;
    // Where terms() resolves the typed partner code; it must be the master whose EDP numbers the
    // partner column holds.
    const MasterDef *partnerMaster;
    const char *staff;
    const MasterDef *staffMaster;
    const char *memo; // null: the kind has none
    const char *total;
    const char *lines; // the line table (key column as the header's); null: no products
    bool productText; // the lines keep the product as a text (kFreeProductColumn)
};

// clang-format off
const KindDef kKinds[] = {
    { 0, "見積", "Mtsmr", "iMtsmrEDPNo", "cMtsmrNo", "iMtsmrDay", "iTkskEDPNo", "cTkskNm",
      &kCustomers, "iJshTntshEDPNo", &kStaff, "cTky", "mTtlKngk", "MtsmrMs", false },
    { 1, "受注", "JchDnpy", "iJchEDPNo", "cJchDnpyNo", "iJchDnpyDay", "iTkskEDPNo", "cTkskNm",
      &kCustomers, "iJshTntshEDPNo", &kStaff, "cTky", "mTtlKngk", "JchDnpyMs", false },
    { 2, "売上", "UrgDnpy", "iUrgEDPNo", "cUrgDnpyNo", "iUrgDnpyDay", "iTkskEDPNo", "cTkskNm",
      &kCustomers, "iJshTntshEDPNo", &kStaff, "cTky", "mTtlKngk", "UrgDnpyMs", false },
    { 3, "入金", "NyknDnpy", "iNyknEDPNo", "cNyknDnpyNo", "iNyknDnpyDay", "iTkskEDPNo", "cTkskNm",
      &kCustomers, "iJshTntshEDPNo", &kStaff, nullptr, "mTtlKngk", nullptr, false },
    { 4, "発注", "HtchDnpy", "iHtchEDPNo", "cHtchDnpyNo", "iHtchDnpyDay", "iShirskEDPNo", "cShirskNm",
      &kSuppliers, "iJshTntshEDPNo", &kStaff, "cTky", "mTtlKngk", "HtchDnpyMs", false },
    { 5, "仕入", "ShirDnpy", "iShirEDPNo", "cShirDnpyNo", "iShirDnpyDay", "iShirskEDPNo", "cShirskNm",
      &kSuppliers, "iJshTntshEDPNo", &kStaff, "cTky", "mTtlKngk", "ShirDnpyMs", false },
};
// The consumer edition's estimate: its consumer, its staff class, its product texts.
const KindDef kConsumerEstimate
    { 0, "見積", "Mtsmr", "iMtsmrEDPNo", "cMtsmrNo", "iMtsmrDay", "iMtsmrNInt2", "cTkskNm",
      &kConsumers, "iMtsmrNKb1", &kStaffClasses, "cTky", "mTtlKngk", "MtsmrMs", true };
// clang-format on

const KindDef *defOf(int kind, bool consumer = false)
{
    // Only the estimate differs in the consumer edition; with the flag set, the other kinds still
    // come from kKinds.
    if (consumer && kind == kConsumerEstimate.kind)
        return &kConsumerEstimate;
    for (const KindDef &d : kKinds) {
        if (d.kind == kind)
            return &d;
    }
    return nullptr;
}

QString L(const char *s)
{
    // For ASCII identifiers only. The Japanese kind names need fromUtf8, as kindName() does.
    return QString::fromLatin1(s);
}

// The EDP number of a master code (formatted as the master stores it); -1 when none.
bool masterEdp(const MasterDef &m, const QString &typed, qint64 *out, QString *error)
{
    QString formatted;
    // A code the formatter refuses is still looked up as typed, without surrounding blanks, so it
    // normally ends as "no such master" and not as an error.
    if (!slipcode::format(m.codeKind, typed, &formatted))
        formatted = typed.trimmed();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(L(m.edp), L(m.table), L(m.code));
    QVariantList values { formatted };
    if (m.classItem) {
        sql += QStringLiteral(" AND iKmkCd = ?");
        values << m.classItem;
    }
    QSqlQuery q;
    // False means the read failed. A missing master is a successful call with -1, so callers have
    // to tell the two apart.
    if (!mgrquery::runCurrent(&q, sql, values, error))
        return false;
    *out = q.next() ? q.value(0).toLongLong() : -1;
    return true;
}

const MasterDef kProducts { "Shhn", "iShhnEDPNo", "cShhnCd", 33, 0 };

// Guards search(), which places column names directly into the statement: a term's column must be
// one of the kind's own. The EDP column is included because line terms are expressed on it; a null
// memo column is skipped.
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

// Each filled condition appends one term, and search() requires all of them to hold. On false, out
// may already contain the terms built before the failure, so it must not be used then.
bool terms(int kind, const Conditions &typed, QList<Term> *out, QString *error, bool consumer)
{
    out->clear();
    Conditions c = typed;
    // Done before the blank checks below, so that a text with nothing left after the conversion
    // counts as not entered.
    for (QString *t : { &c.numberFrom, &c.numberTo, &c.partnerCode, &c.staffCode, &c.memo, &c.productCode })
        *t = SqlDialect::searchText(*t);
    const KindDef *d = defOf(kind, consumer);
    if (!d) {
        *error = QStringLiteral("[INTERNAL]YA10 kind");
        return false;
    }
    // Each end of the range is independent: 20240401 with dateTo 0 gives just "date >= 20240401".
    // Both ends are inclusive.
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
        // An unknown code leaves -1 here and the term is still appended; dropping it would widen
        // the search to every partner.
        qint64 edp = -1;
        if (!masterEdp(*d->partnerMaster, c.partnerCode, &edp, error))
            return false;
        out->append({ L(d->partner), Op::Eq, edp });
    }
    if (!c.staffCode.trimmed().isEmpty()) {
        qint64 edp = -1;
        if (!masterEdp(*d->staffMaster, c.staffCode, &edp, error))
            return false;
        out->append({ L(d->staff), Op::Eq, edp });
    }
    // Kinds without a memo column, and below those without a line table, skip the condition
    // silently; for deposits (kind 3) both are null.
    if (d->memo && !c.memo.trimmed().isEmpty())
        out->append({ L(d->memo), Op::Contains, c.memo.trimmed() });
    if (d->lines && !c.productCode.trimmed().isEmpty()) {
        qint64 edp = -1;
        // Three ways to read the product entry: a class code when a pattern is set, a text when
        // the lines keep the product as text, otherwise a product code resolved to its EDP number.
        // The pattern is tested first, so it applies to both sorts of lines.
        if (c.productPattern > 0) {
            // A class of the pattern's item (codes as the class list stores them).
            QString formatted;
            if (!slipcode::format(4, c.productCode, &formatted))
                formatted = c.productCode.trimmed();
            QSqlQuery q;
            if (!mgrquery::runCurrent(&q,
                    QStringLiteral("SELECT iMstKbnEDPNo FROM MstKbn WHERE iKmkCd = ? AND cMstKbnCd = ?"),
                    { c.productPattern, formatted }, error))
                return false;
            edp = q.next() ? q.value(0).toLongLong() : -1;
            // The class is an EDP number in both cases; the operator only decides how
            // lineTermSql() gets from a line to its product, by code text or by EDP number.
            out->append({ L(d->edp), d->productText ? Op::LineProductClassText : Op::LineProductClass, edp });
        } else if (d->productText) {
            // A product's code as the lines keep it, or the free text as typed.
            QString code;
            if (!slipcode::productOf(c.productCode, &code, error))
                return false;
            // An empty code means the entry names no product, so the trimmed entry itself is
            // compared with the line's text. The comparison is for equality, not for a part of the
            // text.
            out->append({ L(d->edp), Op::LineProductText, code.isEmpty() ? c.productCode.trimmed() : code });
        } else {
            if (!masterEdp(kProducts, c.productCode, &edp, error))
                return false;
            out->append({ L(d->edp), Op::LineProduct, edp });
        }
    }
    return true;
}

// Yields one placeholder, to be filled with boundValue() of the same operator; a text search needs
// the pattern made there, not the raw value.
QString columnTermSql(const QString &column, Op op, const QString &alias)
{
    // In the order of Op.
    static const char *const compare[] = { " = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?" };
    const QString c = alias + QLatin1Char('.') + column;
    if (op == Op::StartsWith || op == Op::Contains)
        return SqlDialect::like(c);
    // The enumerator's value is the array index: Op::Lt is 2 and picks " < ?". Reordering Op
    // without this array would change comparisons silently. Line operators start at 8, beyond the
    // six entries, and give an empty string.
    const auto i = std::size_t(op);
    return i < std::size(compare) ? c + QLatin1String(compare[i]) : QString();
}

QVariant boundValue(Op op, const QVariant &value)
{
    if (op == Op::StartsWith)
        return SqlDialect::likePattern(value.toString(), SqlDialect::Match::Start);
    if (op == Op::Contains)
        return SqlDialect::likePattern(value.toString(), SqlDialect::Match::Contains);
    // A compared text goes in as every search text does: a NUL would end it on
    // the embedded engine and is refused by the server.
    if (value.typeId() == QMetaType::QString)
        return SqlDialect::searchText(value.toString());
    return value;
}

// The header and its line table share the key column's name, so %1 serves both. For a sales slip
// and a product: t.iUrgEDPNo IN (SELECT m.iUrgEDPNo FROM UrgDnpyMs m WHERE m.iShhnEDPNo = ?). With
// IN, a slip having several matching lines is still listed once, where a join would repeat it.
QString lineTermSql(const QString &key, const QString &lines, Op op, const QString &alias)
{
    const QString text = L(kFreeProductColumn);
    if (op == Op::LineProductText)
        return QStringLiteral("%3.%1 IN (SELECT m.%1 FROM %2 m WHERE m.%4 = ?)").arg(key, lines, alias, text);
    // The product is found by its code text, so a line holding free text that matches no product
    // code drops out of the join and never meets a class condition.
    if (op == Op::LineProductClassText)
        return QStringLiteral("%3.%1 IN (SELECT m.%1 FROM %2 m JOIN Shhn s ON s.cShhnCd = m.%4 "
                              "WHERE ? IN (s.iShhnKb1, s.iShhnKb2, s.iShhnKb3))")
            .arg(key, lines, alias, text);
    // The class may stand in any of the product's three class columns; writing "? IN (...)" tests
    // all three with a single placeholder.
    if (op == Op::LineProductClass)
        return QStringLiteral("%3.%1 IN (SELECT m.%1 FROM %2 m JOIN Shhn s ON s.iShhnEDPNo = m.iShhnEDPNo "
                              "WHERE ? IN (s.iShhnKb1, s.iShhnKb2, s.iShhnKb3))")
            .arg(key, lines, alias);
    return QStringLiteral("%3.%1 IN (SELECT m.%1 FROM %2 m WHERE m.iShhnEDPNo = ?)").arg(key, lines, alias);
}

int searchPattern(const QString &setting, QString *name)
{
    const QString t = setting.trimmed();
    qsizetype n = 0;
    // Takes ASCII digits only, since isDigit() also accepts full-width ones, and at most nine so
    // that toInt() cannot overflow. "18024 abc" gives 18024; a text that starts with a letter
    // gives 0.
    while (n < t.size() && n < 9 && t.at(n).isDigit() && t.at(n).unicode() < 128)
        ++n;
    const int item = t.left(n).toInt();
    if (item <= 0)
        return 0;
    QSqlQuery q;
    QString e;
    // A failed read is treated like a pattern that does not exist: the result is 0, the error text
    // is dropped and name stays untouched.
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkKb = 20 AND iHyj = 1 AND iKmkCd = ?"), { item }, &e)
        || !q.next())
        return 0;
    if (name)
        *name = dbvalue::toText(q.value(0)).trimmed();
    return item;
}

bool searchPatterns(QList<std::pair<int, QString>> *list, QString *error)
{
    list->clear();
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iKmkCd, cKmkNm FROM Kmk WHERE iKmkKb = 20 AND iHyj = 1 ORDER BY iKmkCd"), {},
            error))
        return false;
    while (q.next())
        list->append({ q.value(0).toInt(), dbvalue::toText(q.value(1)).trimmed() });
    return true;
}

// Placeholders are positional, so values must grow in the same order as where: one value per term,
// then the row limit last.
bool search(int kind, const QList<Term> &terms, QList<Row> *rows, QString *error, bool consumer)
{
    rows->clear();
    const KindDef *d = defOf(kind, consumer);
    if (!d) {
        *error = QStringLiteral("[INTERNAL]YA10 kind");
        return false;
    }
    QString where;
    QVariantList values;
    for (const Term &t : terms) {
        // Checked before any text is built, because the column name becomes part of the statement.
        if (!knownColumn(*d, t.column)) {
            *error = QStringLiteral("[INTERNAL]YA10 column");
            return false;
        }
        if (isLineOp(t.op)) {
            const bool text = t.op == Op::LineProductText || t.op == Op::LineProductClassText;
            // A line term must sit on the header's EDP column and suit how the kind's lines keep
            // their product. The text operators need kFreeProductColumn, so they are refused for
            // kinds whose lines hold an EDP number, and the other way round.
            if (!d->lines || t.column != L(d->edp) || text != d->productText) {
                *error = QStringLiteral("[INTERNAL]YA10 column");
                return false;
            }
            where += QStringLiteral(" AND (") + lineTermSql(t.column, L(d->lines), t.op) + QLatin1Char(')');
        } else {
            where += QStringLiteral(" AND (") + columnTermSql(t.column, t.op) + QLatin1Char(')');
        }
        values << boundValue(t.op, t.value);
    }
    values << kMaxRows;
    // The IS NOT NULL test gives WHERE a first condition, so every term can start with AND and an
    // empty term list still makes a valid statement. The EDP number closes the sort so that slips
    // equal in date and number keep a fixed order. All seven texts go into one arg() call, so a
    // percent sign inside where is not taken for a place marker.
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

namespace
{
// Stored with each block and compared exactly on loading: changing it makes every condition saved
// earlier unreadable.
const QString kVersion = QStringLiteral("YA10.1");
} // namespace

// The keys must stay those unpack() reads. It takes a missing key as its default, so a key renamed
// here alone would load as an open condition, without an error.
QByteArray pack(const Conditions &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("dateFrom"), c.dateFrom);
    o.insert(QStringLiteral("dateTo"), c.dateTo);
    o.insert(QStringLiteral("numberFrom"), c.numberFrom);
    o.insert(QStringLiteral("numberTo"), c.numberTo);
    o.insert(QStringLiteral("partnerCode"), c.partnerCode);
    o.insert(QStringLiteral("staffCode"), c.staffCode);
    o.insert(QStringLiteral("memo"), c.memo);
    o.insert(QStringLiteral("productCode"), c.productCode);
    o.insert(QStringLiteral("productPattern"), c.productPattern);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool unpack(const QByteArray &block, Conditions *c)
{
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(block, &pe);
    if (pe.error != QJsonParseError::NoError || !d.isObject())
        return false;
    const QJsonObject o = d.object();
    // Filled in place of *c, so that a block rejected halfway leaves the caller's conditions as
    // they were.
    Conditions r;
    // Whole numbers of their range only: a date is 0 (open) or a day of the
    // calendar, a pattern 0 or an item code of at most nine digits.
    for (const auto &[key, field, isDate] :
        { std::tuple { "dateFrom", &r.dateFrom, true }, std::tuple { "dateTo", &r.dateTo, true },
            std::tuple { "productPattern", &r.productPattern, false } }) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            continue;
        // The default -1 fails the range test, as does a NaN through the negated form. Checking
        // range and fraction first makes the int conversion below exact: 1.5 and 1e12 are both
        // refused.
        const double d = v.toDouble(-1);
        if (!v.isDouble() || !(d >= 0 && d <= 999999999) || d != std::trunc(d))
            return false;
        const int n = int(d);
        // Splits yyyymmdd by division: 20240229 becomes 2024, 2, 29 and passes, 20230229 is
        // refused. Zero skips the check because it means an open end.
        if (isDate && n != 0 && (n > 99991231 || !QDate(n / 10000, n / 100 % 100, n % 100).isValid()))
            return false;
        *field = n;
    }
    for (const auto &[key, field] : { std::pair { "numberFrom", &r.numberFrom }, std::pair { "numberTo", &r.numberTo },
             std::pair { "partnerCode", &r.partnerCode }, std::pair { "staffCode", &r.staffCode },
             std::pair { "memo", &r.memo }, std::pair { "productCode", &r.productCode } }) {
        // A missing key gives an empty text; a value of another type, such as a number or null,
        // rejects the whole block.
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isString())
            return false;
        *field = v.toString();
    }
    *c = r;
    return true;
}

bool loadNamed(const QString &functionCode, const QString &name, Conditions *c, QString *error)
{
    QByteArray block;
    long length = 0;
    QString version, err;
    if (!TConditionKeeper(TConditionKeeper::Store::Search).LoadPrntJkn(functionCode, name, block, length, version,
            err)) {
        *error = err;
        return false;
    }
    // The version is tested first, so a block of another format is never parsed; both failures
    // report the same code, and c is still unchanged.
    if (version != kVersion || !unpack(block, c)) {
        *error = QStringLiteral("YA10E_JKN_BROKEN");
        return false;
    }
    return true;
}

bool saveNamed(const QString &functionCode, const QString &name, const Conditions &c, QString *error)
{
    const QByteArray block = pack(c);
    QString err;
    if (!TConditionKeeper(TConditionKeeper::Store::Search).SavePrntJkn(functionCode, name, block, long(block.size()),
            kVersion, err, true)) {
        *error = err;
        return false;
    }
    return true;
}

} // namespace ya10
