// The invoice print readers: the rows of an invoice print table in the
// printing order, the page lists of a detailed invoice and the look-ups of
// the page filling.

#include "daily/D080/D080proc.h"

#include "base/CDecimal.h"
#include "daily/D080/D080util.h"
#include "platform/print/TPrtSlipReader.h"
#include "platform/managers/TTaxMgr.h"

#include <algorithm>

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

bool TD080Proc::readInvRows(int kind, const QString &where, const QString &order, const QVariantList &values,
    const QString &table, QList<StTmpPrintInfo> &rows, QString &error)
{
    const QString columns = PrintColumns(kind);
    // The order's columns come first (slot -1 for one no slot takes): the
    // server's sort reaches a column of a row by stepping over those before it.
    QStringList select;
    QList<int> slots;
    for (const QString &part : order.split(QLatin1Char(','))) {
        const QString c = part.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!select.contains(c)) {
            select << c;
            slots << -1;
        }
    }
    for (int i = 0; i < 36; ++i) {
        const QString c = QString::fromLatin1(kInvSlots[i]);
        if (!columns.contains(QLatin1Char('[') + c + QLatin1Char(']')))
            continue;
        if (const qsizetype at = select.indexOf(c); at >= 0) {
            slots[at] = i;
        } else {
            select << c;
            slots << i;
        }
    }
    QSqlQuery q(m_db);
    if (!runQuery(q,
            QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                .arg(select.join(QStringLiteral(", ")), table, where, order),
            values, error))
        return false;
    rows.clear();
    // Most values repeat the row before (a customer's header on each of its
    // lines, a slip's keys on each of its lines): the same value shares its text.
    QVariantList before(slots.size());
    while (q.next()) {
        StTmpPrintInfo r;
        for (int i = 0; i < slots.size(); ++i) {
            if (slots.at(i) < 0)
                continue;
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
    return true;
}

bool TD080Proc::readCustomerRows(
    int kind, const QString &table, const QList<long> &customers, QList<StTmpPrintInfo> &rows, QString &error)
{
    // In customer number order, which the customer index gives, only each
    // customer's own rows are sorted; the customers then go in the order given.
    QVariantList values;
    const QString where = QStringLiteral(" WHERE ") + prtslips::KeyIn(QStringLiteral("iTkskEDPNo"), customers, values);
    QList<StTmpPrintInfo> read;
    if (!readInvRows(kind, where,
            kind == 1 ? QStringLiteral("iTkskEDPNo, ") + CustomerRowOrder() : QStringLiteral("iTkskEDPNo"), values,
            table, read, error))
        return false;
    QHash<long, std::pair<qsizetype, qsizetype>> blocks; // customer -> first row, row count
    for (qsizetype i = 0; i < read.size(); ++i) {
        auto &b = blocks[read.at(i).s[0].toLong()];
        if (b.second++ == 0)
            b.first = i;
    }
    rows.clear();
    rows.reserve(read.size());
    for (const long c : customers) {
        const auto b = blocks.constFind(c);
        if (b == blocks.constEnd())
            continue;
        for (qsizetype i = b->first; i < b->first + b->second; ++i)
            rows.append(std::move(read[i]));
    }
    return true;
}

bool TD080Proc::loadInvWindow(int row, QString &error)
{
    // The customers from the one of the row on, kPerRead of them.
    const auto at = std::upper_bound(m_invCustomerRow.cbegin(), m_invCustomerRow.cend(), row);
    const qsizetype first = std::max<qsizetype>(0, (at - m_invCustomerRow.cbegin()) - 1);
    QList<long> customers;
    for (qsizetype c = first; c < m_invCustomers.size() && customers.size() < prtslips::kPerRead; ++c)
        customers << long(m_invCustomers.at(c).edp);
    m_invRows.clear();
    m_invFirst = 0;
    QList<StTmpPrintInfo> rows;
    if (!readCustomerRows(m_invKind, m_invTable, customers, rows, error))
        return false;
    m_invRows = std::move(rows);
    m_invFirst = m_invCustomerRow.value(first);
    return true;
}

bool TD080Proc::ReadInvCustomers(int kind, const QString &table, QList<StInvCustomer> &customers, QString &error)
{
    customers.clear();
    if (!validTable(table, error))
        return false;
    Q_UNUSED(kind);
    // The printing order of every kind starts with the code order, and a
    // customer's rows carry its one code: a customer's rows are consecutive,
    // counted by its index without sorting the rows themselves.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!runQuery(q,
            QStringLiteral("SELECT iTkskEDPNo, count(*) FROM %1 GROUP BY iTkskEDPNo ORDER BY min(cTkskCd)%2,"
                           " iTkskEDPNo")
                .arg(table, SqlDialect::forConnection(m_db).binaryCollation()),
            {}, error))
        return false;
    while (q.next())
        customers.append(StInvCustomer { q.value(0).toLongLong(), q.value(1).toInt() });
    if (q.lastError().isValid()) {
        error = QStringLiteral("[SQLEXCEPT]") + q.lastError().text();
        return false;
    }
    return true;
}

bool TD080Proc::LoadInvRows(
    int kind, const QString &table, const QList<long> &customers, int first, QString &error)
{
    ClearInvCache();
    if (!validTable(table, error))
        return false;
    if (customers.isEmpty())
        return true;
    QList<StTmpPrintInfo> rows;
    if (!readCustomerRows(kind, table, customers, rows, error))
        return false;
    m_invRows = std::move(rows);
    m_invFirst = first;
    return true;
}

void TD080Proc::ClearInvCache()
{
    m_invRows.clear();
    m_invTable.clear();
    m_invKind = 0;
    m_invPos = -1;
    m_invFirst = 0;
    m_invCustomers.clear();
    m_invCustomerRow.clear();
    m_invCount = 0;
}

bool TD080Proc::OpenInvMeisai(int kind, const QString &table, QString &error)
{
    if (!validTable(table, error))
        return false;
    if (table != m_invTable || kind != m_invKind || m_invCustomerRow.isEmpty()) {
        // The customers and their row counts now; their rows a window at a time.
        ClearInvCache();
        QList<StInvCustomer> customers;
        if (!ReadInvCustomers(kind, table, customers, error))
            return false;
        int row = 0;
        for (const StInvCustomer &c : std::as_const(customers)) {
            m_invCustomerRow << row;
            row += c.rows;
        }
        m_invCustomers = std::move(customers);
        m_invCount = row;
        m_invTable = table;
        m_invKind = kind;
    }
    m_invPos = -1;
    return true;
}

bool TD080Proc::FetchInvMeisai(int index, StTmpPrintInfo &rec, QString &error)
{
    const int at = index >= 0 ? index : m_invPos + 1;
    if (at < 0 || at >= m_invCount) {
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    if (!InvRow(at) && !loadInvWindow(at, error))
        return false;
    const StTmpPrintInfo *row = InvRow(at);
    if (!row) { // rows gone since the customers were read
        error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    rec = *row;
    m_invPos = at;
    return true;
}

int TD080Proc::MakePrnPageList(const QString &table, int lines, QString &error, QList<StD080PrnPage> &pages)
{
    pages.clear();
    QList<qint64> edps;
    if (!MakePageTkskList(table, lines, error, edps, &pages))
        return -1;
    return int(pages.size());
}

bool TD080Proc::MakePageTkskList(
    const QString &table, int lines, QString &error, QList<qint64> &edps, QList<StD080PrnPage> *pages)
{
    edps.clear();
    if (lines <= 0) {
        error = QStringLiteral("[INTERNAL]SR340Edit");
        return false;
    }
    QList<StInvCustomer> customers;
    if (!ReadInvCustomers(1, table, customers, error))
        return false;
    int row = 0;
    for (const StInvCustomer &c : std::as_const(customers)) {
        for (int first = row, page = 1; first < row + c.rows; first += lines, ++page) {
            edps.append(c.edp);
            if (pages)
                pages->append(StD080PrnPage { page, first });
        }
        row += c.rows;
    }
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
