/*
 * Implements the deposit window's logic on top of the slip base: it finds the used lines, adds up
 * their amounts, looks up customers and works out the footer figures. Init has to succeed first,
 * since it creates the business object whose engine the base works on. The footer is done in two
 * stages: a recompute queries the customer, its last billing and its movements into a cache
 * without the current slip, and each call then applies the slip's present total to that cache. The
 * small table reads go through one helper that tells "none" from "failed".
 */
#include "daily/D090/D090proc.h"

#include "daily/D090/D090tori.h"

#include "platform/bizobj/SlipMath.h"
#include "platform/db/TqcomGeneralHelper.h"

#include "base/CDecimal.h"

#include <QVariantList>

#include <new>

namespace
{

const QString kNoCustomer = QStringLiteral("Z304E_NO_TOKUISAKI");
// Searched for inside the error text and not compared with it, because the text arrives with a
// position prefix such as "0-0-".
const QString kEof = QStringLiteral("Z000N_READ_EOF");

// One row of a table through the general row server: step 6 columns, 0
// conditions with bound values, 2 order, 3 the first row. 1 read, 0 none
// (errText "0-0-Z000N_READ_EOF"), -1 failure.
int readRow(const QString &table, const QStringList &columns, const QStringList &conditions,
    const QVariantList &values, const QStringList &order, QStringList &row, QString &errText)
{
    // A new helper for every read, so no condition or order of an earlier one can linger in it.
    TqcomGeneralHelper g;
    QStringList cols = columns;
    QStringList cond = conditions;
    QStringList ord = order;
    if (g.DoProcAlter(table, 0, 6, &cols, cols.size(), errText) < 0
        || g.DoProcAlter(table, 0, 0, &cond, cond.size(), values, errText) < 0
        || (!ord.isEmpty() && g.DoProcAlter(table, 0, 2, &ord, ord.size(), errText) < 0))
        return -1;
    // One empty text per column, so row has the size callers index into even when nothing was
    // read.
    row = QStringList(columns.size(), QString());
    if (g.DoProcAlter(table, 0, 3, &row, row.size(), errText) < 0)
        return errText.contains(kEof) ? 0 : -1;
    errText.clear();
    return 1;
}

// A summed amount as read: an empty text is 0.
_CDecimal amountOf(const QString &text)
{
    return slipmath::value(text);
}

// Gives the text of an amount rounded to whole yen, for example 1234.5 as 1235.
QString wholeYen(const _CDecimal &v)
{
    return slipmath::text(slipmath::round(v, 0, slipmath::Rounding::HalfUp));
}

} // namespace

TD090Proc::TD090Proc(HWND owner)
    : TSlipProc(TqcomNyknDnpy::kind(), owner)
{
}

// The members, m_nykn among them, are destroyed after this body and before the base's destructor
// runs. The documents are therefore released here, while the business object still exists.
TD090Proc::~TD090Proc()
{
    releaseDocuments();
}

short TD090Proc::Init()
{
    try {
        m_nykn = std::make_unique<TqcomNyknDnpy>();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    // The base receives a pointer into the object m_nykn owns, so m_nykn must not be replaced
    // while the base is in use.
    initBase(&m_nykn->engine());
    return 1;
}

// ---------------------------------------------------------------------------
// Lines and key

int TD090Proc::GetMeisaiCount() const
{
    // Searched from the end, so blank lines in between still count. With the kinds "1", "", "2",
    // "0" the result is 3, while GetInputRowCount gives 4 because "0" is not empty.
    for (int row = kMaxGyou - 1; row >= 0; --row) {
        const QString kind = GetData(21003, 1, row).trimmed();
        if (!kind.isEmpty() && kind.toInt() != 0)
            return row + 1;
    }
    return 0;
}

int TD090Proc::GetInputRowCount() const
{
    for (int row = kMaxGyou - 1; row >= 0; --row) {
        if (!GetData(21003, 1, row).trimmed().isEmpty())
            return row + 1;
    }
    return 0;
}

// Day and number are left as the caller set them when their text is "0", so they need a starting
// value. All three texts must be filled and the key above 0, or false is returned with nothing
// changed.
bool TD090Proc::GetDnpyKey(long &edp, long &day, QString &number) const
{
    const QString e = GetHeadData(0).trimmed();
    const QString d = GetData(21002, 0, 0).trimmed();
    const QString n = GetData(21001, 0, 0);
    if (e.isEmpty() || d.isEmpty() || n.isEmpty() || e.toLong() <= 0)
        return false;
    edp = e.toLong();
    if (d != QLatin1StringView("0"))
        day = d.toLong();
    if (n != QLatin1StringView("0"))
        number = n;
    return true;
}

// ---------------------------------------------------------------------------
// Footer

QString TD090Proc::CalcGoukeiKngk() const
{
    // Lines without a kind that lie between used ones are added too; an empty amount counts as 0.
    _CDecimal sum;
    const int used = GetMeisaiCount();
    for (int row = 0; row < used; ++row)
        sum += slipmath::value(GetData(2026, 1, row));
    return wholeYen(sum);
}

short TD090Proc::GetTkskInfo(const QString &code, TkskInfo &info, QString &errText)
{
    if (code.trimmed().isEmpty()) {
        errText = kNoCustomer;
        return 0;
    }
    // The typed code is first brought into the form used for item 1115, as the condition below
    // compares it for equality.
    QString formatted;
    (void)FormatSqlCd(code, 1115, formatted, false);
    QStringList row;
    const int r = readRow(QStringLiteral("Tksk"),
        { QStringLiteral("iTkskEDPNo"), QStringLiteral("iUrikkKjnDay"), QStringLiteral("mUrikkKjnDayZndk"),
            QStringLiteral("cTkskNm"), QStringLiteral("cMemo"), QStringLiteral("iTkskShmCd") },
        { QStringLiteral("cTkskCd = ?") }, { formatted }, {}, row, errText);
    // No row and a failed read both give 0; errText tells them apart, and info stays unchanged.
    if (r <= 0)
        return 0;
    info.edp = row.at(0).toLongLong();
    info.baseDay = row.at(1).toInt();
    info.baseBalance = row.at(2);
    info.name = row.at(3);
    info.memo = row.at(4);
    info.shmCd = row.at(5).toInt();
    return 1;
}

// Deposits of the customer after the last billing day, and what moved its
// balance after the base day (credit sales billed to it minus its
// deposits), the slip `exclude` left out.
short TD090Proc::readFootFigures(qint64 customer, int lastDay, int baseDay, qint64 exclude, QString &deposits,
    QString &moved, QString &errText)
{
    // A sum over no rows is NULL in SQL; coalesce turns it into 0, so the read yields a usable
    // figure for a customer without movements.
    const QStringList sum = { QStringLiteral("coalesce(sum(mTtlKngk), 0)") };
    // The same conditions serve two sums, first from the last billing day and then from the base
    // day. Both days are exclusive: a deposit dated on the day itself is already part of the
    // earlier figure.
    const QStringList nyknCond = { QStringLiteral("iTkskEDPNo = ?"), QStringLiteral("iNyknDnpyDay > ?"),
        QStringLiteral("iNyknEDPNo <> ?") };
    QStringList row;
    if (readRow(QStringLiteral("NyknDnpy"), sum, nyknCond, { customer, lastDay, exclude }, {}, row, errText)
        <= 0)
        return 0;
    deposits = row.at(0);
    if (readRow(QStringLiteral("NyknDnpy"), sum, nyknCond, { customer, baseDay, exclude }, {}, row, errText)
        <= 0)
        return 0;
    const _CDecimal paid = amountOf(row.at(0));
    // Credit sales (iUrgDnpyKb 2) are what the customer owes; cash sales are paid at once.
    if (readRow(QStringLiteral("UrgDnpy"), sum,
            { QStringLiteral("iSkyTkskEDPNo = ?"), QStringLiteral("iUrgDnpyKb = 2"),
                QStringLiteral("iUrgDnpyDay > ?") },
            { customer, baseDay }, {}, row, errText)
        <= 0)
        return 0;
    // Sales of 50,000 and deposits of 30,000 after the base day give 20,000, the amount by which
    // the customer owes more.
    moved = slipmath::text(amountOf(row.at(0)) - paid);
    return 1;
}

// Fills the footer texts. Without recompute, the figures come from the last recompute, so a change
// of customer or of the stored slips needs recompute set. The total is filled in even when a later
// read fails.
short TD090Proc::GetFootData(Foot &out, QString &errText, bool recompute, bool newSlip)
{
    out = Foot {};
    out.total = CalcGoukeiKngk();
    const int date = GetData(21002, 0, 0).trimmed().toInt();
    try {
        if (recompute) {
            m_cache = Foot {};
            TkskInfo info;
            if (!GetTkskInfo(GetData(1115, 0, 0), info, errText))
                return 0;
            // The base day stands in until a billing is found, and stays when the customer has no
            // billing-day code or no billing yet.
            int lastDay = info.baseDay;
            if (info.shmCd != 0) {
                QStringList row;
                // Ordered by day descending, and readRow takes the first row, so this is the
                // latest billing.
                const int r = readRow(QStringLiteral("SkySmkr"),
                    { QStringLiteral("iSkyshHkkDay"), QStringLiteral("mKnkSkyYn") },
                    { QStringLiteral("iTkskEDPNo = ?") }, { info.edp },
                    { QStringLiteral("iSkyshHkkDay DESC") }, row, errText);
                if (r < 0)
                    return 0;
                if (r == 1) {
                    lastDay = row.at(0).toInt();
                    m_cache.lastBilled = row.at(1);
                }
            }
            // The stored version of this slip is left out, since its current total is applied
            // further down; otherwise it would count twice. For a new slip -1 is passed, which
            // excludes nothing.
            const qint64 self = newSlip ? -1 : GetHeadData(0).trimmed().toLongLong();
            QString deposits, moved;
            if (!readFootFigures(info.edp, lastDay, info.baseDay, self, deposits, moved, errText))
                return 0;
            m_cache.deposits = info.shmCd != 0 ? deposits : QString();
            m_cache.balance = slipmath::text(amountOf(info.baseBalance) + amountOf(moved));
            m_cacheLastDay = lastDay;
            m_cacheBaseDay = info.baseDay;
            m_cacheShmCd = info.shmCd;
        }
        // Example: a kept balance of 120,000 and a slip total of 5,000 dated after the base day
        // give 115,000. A slip dated on or before that day leaves 120,000. An empty date reads as
        // 0 and so changes neither figure.
        const _CDecimal total = amountOf(out.total);
        _CDecimal deposits = amountOf(m_cache.deposits);
        _CDecimal balance = amountOf(m_cache.balance);
        if (date > m_cacheLastDay)
            deposits += total;
        if (date > m_cacheBaseDay)
            balance -= total;
        out.lastBilled = m_cacheShmCd != 0 ? m_cache.lastBilled : QStringLiteral("-");
        out.deposits = m_cacheShmCd != 0 ? wholeYen(deposits) : QStringLiteral("-");
        out.balance = wholeYen(balance);
    } catch (int) {
        // An int thrown by the amount arithmetic above ends up here and is reported as an
        // overflow.
        errText = QStringLiteral("0-0-Z304E_OVERFLOW");
        return 0;
    }
    errText.clear();
    return 1;
}

// ---------------------------------------------------------------------------
// Reconciliation

short TD090Proc::ReadUrgTkskCd(long urgEdp, QString &code, QString &errText)
{
    // A slip that isn't there is no failure: the result is 1 with an empty code. The join also
    // gives no row when the slip's customer record is gone.
    code.clear();
    QStringList row;
    const int r = readRow(QStringLiteral("UrgDnpy u JOIN Tksk t ON t.iTkskEDPNo = u.iTkskEDPNo"),
        { QStringLiteral("t.cTkskCd") }, { QStringLiteral("u.iUrgEDPNo = ?") }, { qlonglong(urgEdp) }, {},
        row, errText);
    if (r < 0)
        return 0;
    if (r == 1)
        code = row.at(0);
    errText.clear();
    return 1;
}

// Created at the first call and kept. This object stays the owner, so callers must not delete the
// pointer, and it is valid only as long as this object lives.
TD090Torikomi *TD090Proc::Torikomi()
{
    if (!m_tori)
        m_tori = std::make_unique<TD090Torikomi>(this);
    return m_tori.get();
}
