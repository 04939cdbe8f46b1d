// The readers of the deposit print: the deposits of a run, one deposit,
// its customer and staff, the own bank accounts and the saved condition
// names. Every key reaches the statements as a bound value.
#include "daily/D090/D090prn.h"

#include "base/Cp932.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipPrnUtil.h"
#include "daily/SlipProc.h"
#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/print/TPrtSlipReader.h"

#include <exception>
#include <iterator>

namespace
{

// One value of the row of table whose key column equals key. False with the
// error text for a failed read; false with it empty when there is no row.
bool readValue(const QString &table, const QString &keyColumn, long key, const QString &column,
    QString &value, QString &errText)
{
    // The value is emptied first, so a missing row and a failure both leave an empty text; errText
    // alone tells the two apart.
    value.clear();
    try {
        TqcomGeneralHelper g;
        QStringList cond = { keyColumn + QStringLiteral(" = ?") };
        QStringList cols = { column };
        // Condition and column are handed to the same helper before the row is asked for in step
        // 3. The key goes in as a bound value; only the table and column names become part of the
        // statement text.
        if (g.DoProcAlter(table, 0, 0, &cond, 1, QVariantList { qlonglong(key) }, errText) < 0
            || g.DoProcAlter(table, 0, 6, &cols, 1, errText) < 0)
            return false;
        QStringList row(1, QString());
        // Having no row also comes back as a negative result. Its text is cleared here, because
        // callers take false with an empty errText as "no such row" and not as a failure.
        if (g.DoProcAlter(table, 0, 3, &row, 1, errText) < 0) {
            if (TqcomGeneral::IsReadEof(errText))
                errText.clear();
            return false;
        }
        value = row.at(0).trimmed();
    } catch (const std::exception &e) {
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

// The columns of a deposit's record, in the order recordOf takes them.
const QStringList &recordColumns()
{
    // The positions 0 to 7 are read by number in recordOf and in the callback of ReadPrnDnpyList.
    // A column that is inserted or moved here has to be moved in both.
    static const QStringList cols = { QStringLiteral("ND.iNyknEDPNo"), QStringLiteral("ND.iNyknDnpyDay"),
        QStringLiteral("ND.cNyknDnpyNo"), QStringLiteral("ND.iMsGyouSu"), QStringLiteral("ND.iTkskEDPNo"),
        QStringLiteral("ND.iJshTntshEDPNo"), QStringLiteral("ND.cTkskNm"), QStringLiteral("ND.mTtlKngk") };
    return cols;
}

// Turns one row of recordColumns into a record. A text that is no number becomes 0 through toInt,
// and number and customer name are cut to 13 and 60 characters.
StD090PrnDnpy recordOf(const QStringList &r)
{
    StD090PrnDnpy rec;
    rec.iNyknEDPNo = r.at(0).trimmed().toInt();
    rec.iNyknDnpyDay = r.at(1).trimmed().toInt();
    rec.cNyknDnpyNo = r.at(2).trimmed().left(13);
    rec.iMsGyouSu = r.at(3).trimmed().toInt();
    rec.iTkskEDPNo = r.at(4).trimmed().toInt();
    rec.iJshTntshEDPNo = r.at(5).trimmed().toInt();
    rec.cTkskNm = r.at(6).trimmed().left(60);
    // Exact: the total is read as its decimal text, never as a floating number.
    const QString total = r.at(7).trimmed();
    // An empty total counts as 0 here, while cTtlKngk keeps the text as it was read, so an empty
    // total can still be told from a zero one.
    rec.mTtlKngk = slipprn::Units(_CDecimal(total.isEmpty() ? QStringLiteral("0") : total));
    rec.cTtlKngk = total;
    return rec;
}

} // namespace

StD090PrnDnpy TD090Prn::record(const QStringList &row)
{
    return recordOf(row);
}

// Builds everything after the column list: table, conditions and order. The caller must pass
// values on together with the text, since the question marks in it are filled by position. An edp
// of 0 leaves the whole selection; any other narrows it to that one deposit.
QString TD090Prn::selection(long edp, QVariantList &values) const
{
    // With a logic object at hand, its navigator's current condition and order count; otherwise
    // the ones kept in this object do.
    const slipnav::Condition &cond = m_proc ? m_proc->Navigator().condition() : m_cond;
    const slipnav::Order order = m_proc ? m_proc->Navigator().order() : m_order;
    QString from = QStringLiteral(" NyknDnpy as ND where (ND.iNyknEDPNo is not NULL) ")
        + cond.sql(QStringLiteral("ND"));
    // The condition's values come first, because its text stands before the key's condition.
    // Appending the key earlier would bind it to the wrong question mark.
    values = cond.values();
    if (edp != 0) {
        from += QStringLiteral(" and ( ND.iNyknEDPNo = ? ) ");
        values << qlonglong(edp);
    }
    // The window's order; deposits without a date come first on both engines.
    if (order == slipnav::Order::Number)
        from += QStringLiteral(" order by ND.cNyknDnpyNo, coalesce(ND.iNyknDnpyDay, 0), ND.iNyknEDPNo ");
    else if (order == slipnav::Order::Key)
        from += QStringLiteral(" order by ND.iNyknEDPNo ");
    else
        from += QStringLiteral(" order by coalesce(ND.iNyknDnpyDay, 0), ND.cNyknDnpyNo, ND.iNyknEDPNo ");
    return from;
}

// Runs the statement and hands every row, with the header values read beside it, to take. It
// returns true at the end of the rows, also when there were none. A read failure or a take that
// returns false ends the loop with the error text.
bool TD090Prn::readDeposits(
    const QString &from, const QVariantList &values, const Take &take, QString &errText)
{
    // The records the pages print are read with the list, the print
    // manager's header columns with them.
    slipprn::ExtraColumns extra;
    extra.columns = SlipReader()->HeaderColumns(QStringLiteral("ND"));
    // The cursor lives outside the loop, so that successive CursorRead calls go on from the row
    // before instead of starting again.
    std::unique_ptr<TqcomGeneralHelper> csr;
    for (;;) {
        QStringList r;
        QString err;
        if (!slipprn::CursorRead(csr, from, recordColumns(), extra, r, err, values)) {
            if (err == slipprn::Eof())
                return true;
            errText = err;
            return false;
        }
        if (!take(r, extra.values, err)) {
            errText = err;
            return false;
        }
    }
}

// Fills the list with the short keys of the deposits to print, in the order selection gives them.
// After a failure the list is empty, so a caller can't print from half a list.
bool TD090Prn::ReadPrnDnpyList(long edp, QList<StD090PrnKey> &list, QString &errText)
{
    list.clear();
    QVariantList values;
    const QString from = selection(edp, values);
    // Only the key figures are taken; the header values in the second argument are ignored here
    // and are kept by loadChunk when the pages need them.
    const auto take = [&list](const QStringList &r, const QStringList &, QString &) {
        StD090PrnKey k;
        k.iNyknEDPNo = r.at(0).trimmed().toInt();
        k.iMsGyouSu = r.at(3).trimmed().toInt();
        k.cTtlKngk = r.at(7).trimmed();
        k.cNyknDnpyNo = r.at(2).trimmed();
        k.cTkskNm = r.at(6).trimmed();
        list.append(k);
        return true;
    };
    if (readDeposits(from, values, take, errText))
        return true;
    list.clear();
    return false;
}

// Reads the records of several deposits with one statement and keeps them for ReadPrnDnpy. The
// chunk before is dropped first, so the memory in use is bounded by one chunk.
bool TD090Prn::loadChunk(const QList<long> &deposits, QString &errText)
{
    dropChunk();
    QVariantList values;
    const QString from = QStringLiteral(" NyknDnpy as ND where ")
        + prtslips::KeyIn(QStringLiteral("ND.iNyknEDPNo"), deposits, values);
    // The records are gathered in a local table and moved into m_records after the last row, so
    // ReadPrnDnpy can't meet a half-read chunk.
    QHash<long, StD090PrnDnpy> read;
    const auto keep = [&](const QStringList &r, const QStringList &printValues, QString &) {
        const StD090PrnDnpy rec = recordOf(r);
        SlipReader()->KeepSlip(rec.iNyknEDPNo, printValues);
        read.insert(rec.iNyknEDPNo, rec);
        return true;
    };
    // The callback may have given the slip reader some rows before the failure, so both sides are
    // dropped again.
    if (!readDeposits(from, values, keep, errText)) {
        dropChunk();
        return false;
    }
    m_records = std::move(read);
    return true;
}

// Empties the records and the slip reader's kept values together, as both belong to the same
// chunk.
void TD090Prn::dropChunk()
{
    m_records.clear();
    if (SlipReader())
        SlipReader()->Drop();
}

// Answers from the loaded chunk when the deposit is in it, and reads the single row otherwise. In
// the second case a deposit that does not exist also gives false, with the text CursorRead left.
bool TD090Prn::ReadPrnDnpy(long edp, StD090PrnDnpy &rec, QString &errText)
{
    if (const auto known = m_records.constFind(edp); known != m_records.constEnd()) {
        rec = *known;
        return true;
    }
    rec = StD090PrnDnpy();
    std::unique_ptr<TqcomGeneralHelper> csr;
    QStringList r;
    if (!slipprn::CursorRead(csr,
            QStringLiteral(" NyknDnpy as ND  where (ND.iNyknEDPNo is not NULL) and (ND.iNyknEDPNo = ?)"),
            recordColumns(), r, errText, { qlonglong(edp) }))
        return false;
    rec = recordOf(r);
    return true;
}

// The caller names a column by its place in the table below, for example 0 for cPostNo and 3 for
// cTkskTntshNm. An index outside the table is refused before any read.
bool TD090Prn::ReadTksk(long customer, int column, QString &value, QString &errText)
{
    // The order is what callers rely on, so new columns belong at the end. Column names can't be
    // bound as values, which is why they come from this fixed list.
    static const char *const cols[] = { "cPostNo", "cAddress1", "cAddress2", "cTkskTntshNm", "cShzkNm",
        "cKsh", "cTkskFChr1", "cTkskFChr2", "cTtsDnpyKgyCd", "iTaxKsnTmng", "iTkskNInt1" };
    if (column < 0 || column >= int(std::size(cols))) {
        value.clear();
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    return readValue(QStringLiteral("Tksk"), QStringLiteral("iTkskEDPNo"), customer,
        QString::fromLatin1(cols[column]), value, errText);
}

bool TD090Prn::ReadTntsh(long staff, int column, QString &value, QString &errText)
{
    static const char *const cols[] = { "iJshTntshEDPNo", "cJshTntshCd", "cTntshNm" };
    if (column < 0 || column >= int(std::size(cols))) {
        value.clear();
        errText = QStringLiteral("[INTERNAL]ERR_PRT_004");
        return false;
    }
    return readValue(QStringLiteral("Tntsh"), QStringLiteral("iJshTntshEDPNo"), staff,
        QString::fromLatin1(cols[column]), value, errText);
}

// Returns one own account per call, with its key in edp. Modes 1 to 3 choose the second column; 0
// or a value above 3 closes the cursor. The cursor is kept in m_kouzaCsr between calls, so a
// listing goes on until an empty text comes back.
QString TD090Prn::ReadJshKouza(int mode, long &edp, QString &errText)
{
    if (mode == 0 || mode > 3) {
        m_kouzaCsr.reset();
        return QString();
    }
    const QString table = QStringLiteral("JshKouza");
    try {
        // Condition, order and columns are set on the first call of a listing only. A later call
        // with another mode keeps the first one's column until the cursor is closed.
        if (!m_kouzaCsr) {
            m_kouzaCsr = std::make_unique<TqcomGeneralHelper>();
            QStringList order = { QStringLiteral("iJshKouzaCd") };
            static const char *const second[] = { "cKouzaNm", "iBankShtnEDPNo", "iJshKouzaCd" };
            QStringList cols = { QStringLiteral("iJshKouzaEDPNo"), QString::fromLatin1(second[mode - 1]) };
            bool ok = true;
            // On this first call edp is input: 0 lists all accounts, another value just that one.
            // Later calls do not look at it, because by then it holds the key of the row before.
            if (edp != 0) {
                QStringList cond = { QStringLiteral("iJshKouzaEDPNo = ?") };
                ok = m_kouzaCsr->DoProcAlter(table, 0, 0, &cond, 1, QVariantList { qlonglong(edp) }, errText)
                    >= 0;
            }
            if (!ok || m_kouzaCsr->DoProcAlter(table, 0, 2, &order, 1, errText) < 0
                || m_kouzaCsr->DoProcAlter(table, 0, 6, &cols, 2, errText) < 0) {
                m_kouzaCsr.reset();
                return QString();
            }
        }
        QStringList row(2, QString());
        // The end of the rows and a failure both close the cursor, so the next call starts a new
        // listing.
        if (m_kouzaCsr->DoProcAlter(table, 0, 4, &row, 2, errText) < 0) {
            m_kouzaCsr.reset();
            return QString();
        }
        edp = row.at(0).trimmed().toLong();
        return row.at(1).trimmed();
    } catch (const std::exception &e) {
        m_kouzaCsr.reset();
        errText = QStringLiteral("[SQLEXCEPT]") + QString::fromLocal8Bit(e.what());
        return QString();
    }
}

