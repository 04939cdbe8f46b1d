// The invoice print readers: the rows of an invoice print table in the
// printing order, the page lists of a detailed invoice and the look-ups of
// the page filling.

#include "daily/D080/D080proc.h"

#include "base/CDecimal.h"
#include "daily/D080/D080util.h"
#include "platform/managers/TTaxMgr.h"

using namespace d080;

namespace
{

// The print-table column of every slot of StTmpPrintInfo.
// clang-format off
const char *const kInvSlots[36] = {
    "iTkskEDPNo", "cTkskCd", "iMsType", "iMsKb", "iDnpyEDPNo", "iMsNo", "iDnpyDay", "cDnpyNo",
    "cShhnNm", "mUrgKngk", "iTaxRateKbCd", "mTnk", "cPostNo", "cAddress1", "cAddress2", "cTkskNm",
    "cShzkNm", "cTkskTntshNm", "cKsh", "mZnkSkyYn", "mKnkNyknYn", "mKrksYn", "mHUrgKngk", "mTaxYn",
    "mHUrgTtl", "mKnkSkyYn", "iDnpyMaisuu", "iKshShmkrKb", "iKshShmkrKkn", "iKshYoteiTsk", "iKshYoteiDay",
    "iSubTtlEDPNo", "cSubTtlCd", "cSubTtlNm", "mHKnkZkmTaxYn", "mKnkZkmTaxYn",
};
// clang-format on

} // namespace

bool TD080Proc::loadInvRows(int kind, const QString &table, QString &error)
{
    if (!validTable(table, error))
        return false;
    if (table == m_invTable && kind == m_invKind)
        return true;
    ClearInvCache();
    const QString columns = PrintColumns(kind);
    QStringList select;
    QList<int> slots;
    for (int i = 0; i < 36; ++i) {
        const QString c = QString::fromLatin1(kInvSlots[i]);
        if (columns.contains(QLatin1Char('[') + c + QLatin1Char(']'))) {
            select << c;
            slots << i;
        }
    }
    QSqlQuery q(m_db);
    if (!runQuery(q,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(select.join(QStringLiteral(", ")), table, kind == 1 ? PrintOrder() : codeOrder(m_db)),
            {}, error))
        return false;
    QList<StTmpPrintInfo> rows;
    // Most values repeat the row before (a customer's header on each of its
    // lines, a slip's keys on each of its lines): the same value shares its text.
    QVariantList before(slots.size());
    while (q.next()) {
        StTmpPrintInfo r;
        for (int i = 0; i < slots.size(); ++i) {
            QVariant v = q.value(i);
            QVariant &last = before[i];
            QString &text = r.s[slots.at(i)];
            if (!rows.isEmpty() && v.metaType() == last.metaType() && v.isNull() == last.isNull() && v == last) {
                text = rows.constLast().s[slots.at(i)];
                continue;
            }
            text = dbvalue::toText(v).trimmed();
            last = std::move(v);
        }
        rows.append(std::move(r));
    }
    if (q.lastError().isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    m_invRows = std::move(rows);
    m_invTable = table;
    m_invKind = kind;
    return true;
}

void TD080Proc::ClearInvCache()
{
    m_invRows.clear();
    m_invTable.clear();
    m_invKind = 0;
    m_invPos = -1;
}

bool TD080Proc::OpenInvMeisai(int kind, const QString &table, QString &error)
{
    if (!loadInvRows(kind, table, error))
        return false;
    m_invPos = -1;
    return true;
}

bool TD080Proc::FetchInvMeisai(int index, StTmpPrintInfo &rec, QString &error)
{
    const int at = index >= 0 ? index : m_invPos + 1;
    if (at < 0 || at >= m_invRows.size()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    rec = m_invRows.at(at);
    m_invPos = at;
    return true;
}

int TD080Proc::MakePrnPageList(const QString &table, int lines, QString &error, QList<StD080PrnPage> &pages)
{
    pages.clear();
    if (lines <= 0) {
        error = QStringLiteral("[INTERNAL]SR340Edit");
        return -1;
    }
    if (!loadInvRows(1, table, error))
        return -1;
    // A customer's rows are consecutive in the printing order.
    for (int i = 0; i < m_invRows.size();) {
        int end = i;
        while (end < m_invRows.size() && m_invRows.at(end).s[0] == m_invRows.at(i).s[0])
            ++end;
        for (int first = i, page = 1; first < end; first += lines, ++page)
            pages.append(StD080PrnPage { page, first });
        i = end;
    }
    return int(pages.size());
}

bool TD080Proc::MakePageTkskList(const QString &table, int lines, QString &error, QList<qint64> &edps)
{
    edps.clear();
    QList<StD080PrnPage> pages;
    if (MakePrnPageList(table, lines, error, pages) < 0)
        return false;
    for (const StD080PrnPage &p : std::as_const(pages))
        edps.append(m_invRows.at(p.first).s[0].toLongLong());
    return true;
}

int TD080Proc::CountPrnMeisai(const QString &table, QString &error)
{
    if (!validTable(table, error))
        return -1;
    QSqlQuery q(m_db);
    if (!runQuery(q, QStringLiteral("SELECT count(*) FROM ") + table, {}, error))
        return -1;
    if (!q.next()) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

QString TD080Proc::ReadTaxRate(int code)
{
    StTAX r;
    if (code <= 0 || TTaxMgr::Instance()->GetTaxFromCd(code, r) != 0)
        return QString();
    _CDecimal pct = r.mTaxRate * _CDecimal(100);
    return pct.toQString(0, 0);
}

bool TD080Proc::ReadTkskCdNm(qint64 edp, QString &code, QString &name, QString &error)
{
    QSqlQuery q(m_db);
    if (!runQuery(
            q, QStringLiteral("SELECT cTkskCd, cTkskNm FROM Tksk WHERE iTkskEDPNo = ?"), { edp }, error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    code = q.value(0).toString().trimmed();
    name = q.value(1).toString().trimmed();
    return true;
}
