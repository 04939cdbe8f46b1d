/*
 * Builds the estimate queries and turns their rows, which arrive as text, into the records that
 * printing works with. A query is a piece of SQL with its bound values in the order of the
 * placeholders. The same query is passed to a reading method again and again, one row per call,
 * until it returns false. A call with close set drops the cursor, so callers make one before the
 * first row and one after the last. Headers, lines and keys have separate cursors and can be read
 * side by side. The edition decides which columns supply staff, customer and product code.
 */
#include "daily/D010/D010prnread.h"

#include "base/Cp932.h"
#include "daily/SlipNav.h"
#include "daily/SlipPrnRead.h"
#include "daily/SlipProc.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TNameMgr.h"
#include "platform/print/TPrtSlipReader.h"

#include <exception>
#include <iterator>

namespace
{

// Blank or non-numeric text becomes 0.
int32_t asInt(const QString &text)
{
    return int32_t(text.trimmed().toLongLong());
}

// An amount from the row server's exact text; flags one beyond the range.
_CDecimal asAmount(const QString &text, bool &overflow)
{
    // A blank column counts as 0.
    const QString t = text.trimmed();
    const _CDecimal d(t.isEmpty() ? QStringLiteral("0") : t);
    // The flag is only ever set here, so one flag can gather a whole row, and the caller has to
    // clear it before the first amount. The value itself is still returned.
    if (d.integerPart() >= 100000000000000ULL)
        overflow = true;
    return d;
}

} // namespace

// The process object may be null: the queries then go without the navigator's condition, and the
// tax rate reads as 0.
TD010PrnRead::TD010PrnRead(TSlipProc *proc)
    : m_proc(proc)
{
}

TD010PrnRead::~TD010PrnRead() = default;

bool TD010PrnRead::IsEdition4()
{
    return TNameMgr::Instance()->ConsumerEdition();
}

bool TD010PrnRead::ReadPrintJknList(QString &name, QString &errText, bool close)
{
    return slipprn::ReadPrintJknList(m_jknCsr, QStringLiteral("D010"), name, errText, close);
}

QString TD010PrnRead::ReadLastPrintJkn(QString &errText)
{
    return slipprn::ReadLastPrintJkn(QStringLiteral("D010"), errText);
}

// Mode 0 selects headers, mode 1 lines, and another mode gives an empty query. An estimate or line
// number of 0 means no restriction by it.
StPrnSql TD010PrnRead::MakePrnSql(short mode, long edp, long first, long last) const
{
    StPrnSql out;
    if (mode == 0) {
        QString order;
        if (m_proc)
            m_proc->GetKinouStt(4032, order);
        // An unset order becomes 0 and sorts by date like 1. A value other than 0 to 3 adds no
        // order at all.
        const int setting = order.trimmed().toInt();
        out.tail = QStringLiteral(" Mtsmr as MT  where (MT.iMtsmrEDPNo is not NULL) ");
        if (m_proc) {
            const slipnav::Condition &c = m_proc->Navigator().condition();
            out.tail += c.sql(QStringLiteral("MT"));
            // The condition's values go in first because its placeholders stand before the
            // estimate number in the text. Every later placeholder appends its value in the same
            // step.
            out.values = c.values();
        }
        if (edp != 0) {
            out.tail += QStringLiteral(" and ( MT.iMtsmrEDPNo = ? ) ");
            out.values << qlonglong(edp);
        }
        // Estimates without a date come first in date order on both engines.
        if (setting == 0 || setting == 1)
            out.tail += QStringLiteral(" order by coalesce(MT.iMtsmrDay, 0), MT.cMtsmrNo, MT.iMtsmrEDPNo ");
        else if (setting == 2)
            out.tail += QStringLiteral(" order by MT.cMtsmrNo, coalesce(MT.iMtsmrDay, 0), MT.iMtsmrEDPNo ");
        else if (setting == 3)
            out.tail += QStringLiteral(" order by MT.iMtsmrEDPNo, coalesce(MT.iMtsmrDay, 0), MT.cMtsmrNo ");
        return out;
    }
    if (mode == 1) {
        out.tail = QStringLiteral(" MtsmrMs  where (iMtsmrEDPNo is not NULL) ");
        if (edp != 0) {
            out.tail += QStringLiteral(" and ( iMtsmrEDPNo = ? ) ");
            out.values << qlonglong(edp);
        }
        if (first != 0) {
            out.tail += QStringLiteral(" and ( iMtsmrMsNo >= ? ) ");
            out.values << qlonglong(first);
        }
        if (last != 0) {
            out.tail += QStringLiteral(" and ( iMtsmrMsNo <= ? ) ");
            out.values << qlonglong(last);
        }
        out.tail += QStringLiteral(" order by iMtsmrMsNo ");
    }
    return out;
}

// Sorting by estimate first keeps the lines of one estimate together, and within it in line order,
// which readLinesOf relies on when it appends.
StPrnSql TD010PrnRead::MakeLinesSql(const QList<long> &estimates) const
{
    StPrnSql out;
    out.tail = QStringLiteral(" MtsmrMs  where ")
        + prtslips::KeyIn(QStringLiteral("iMtsmrEDPNo"), estimates, out.values)
        + QStringLiteral(" order by iMtsmrEDPNo, iMtsmrMsNo ");
    return out;
}

// Repeats the navigator's condition of the page list query, so the headers of a chunk are picked
// by the same rules. No order is given, as the caller files them by number.
StPrnSql TD010PrnRead::MakeHeadersSql(const QList<long> &estimates) const
{
    StPrnSql out;
    out.tail = QStringLiteral(" Mtsmr as MT  where (MT.iMtsmrEDPNo is not NULL) ");
    if (m_proc) {
        const slipnav::Condition &c = m_proc->Navigator().condition();
        out.tail += c.sql(QStringLiteral("MT"));
        out.values = c.values();
    }
    out.tail += QStringLiteral(" and ") + prtslips::KeyIn(QStringLiteral("MT.iMtsmrEDPNo"), estimates, out.values);
    return out;
}

// Moves to the next header row. With a null record the row is passed over without being converted.
bool TD010PrnRead::ReadPrnDnpy(const StPrnSql &sql, StPrnMtsmrInfo *rec, QString &errText, bool close)
{
    if (close) {
        m_dnpyCsr.reset();
        return true;
    }
    // The fields below are picked by position in this list, so a new column goes at the end or all
    // later indexes move.
    static const QStringList cols = { QStringLiteral("MT.iMtsmrEDPNo"), QStringLiteral("MT.iMsGyouSu"),
        QStringLiteral("MT.iJoutaiKktDay"), QStringLiteral("MT.iNouki"), QStringLiteral("MT.iMtsmrKgn"),
        QStringLiteral("MT.iJshTntshEDPNo"), QStringLiteral("MT.cTkskNm"), QStringLiteral("MT.mTtlKngk"),
        QStringLiteral("MT.iTaxRateKbCd"), QStringLiteral("MT.mZnkTaxTtl"), QStringLiteral("MT.mZnkTtl"),
        QStringLiteral("MT.mZkmTtl"), QStringLiteral("MT.mZeigaiTtl"), QStringLiteral("MT.mChsTaxTtl"),
        QStringLiteral("MT.iTkskEDPNo"), QStringLiteral("MT.iMtsmrNKb1"), QStringLiteral("MT.iMtsmrNInt2"),
        QStringLiteral("MT.iMtsmrDay") };
    QStringList r;
    if (!slipprn::CursorRead(m_dnpyCsr, sql.tail, cols, m_dnpyExtra, r, errText, sql.values))
        return false;
    if (!rec)
        return true;
    StPrnMtsmrInfo &d = *rec;
    const bool e4 = IsEdition4();
    d.iMtsmrEDPNo = asInt(r.at(0));
    d.iMsGyouSu = asInt(r.at(1));
    d.iJoutaiKktDay = asInt(r.at(2));
    d.iNouki = asInt(r.at(3));
    d.iMtsmrKgn = asInt(r.at(4));
    // Edition 4 keeps the staff number in column 15 and the customer number in column 16 of the
    // list, other editions in 5 and 14. Both sets are always read, so the query is the same for
    // each edition.
    d.iJshTntshEDPNo = asInt(r.at(e4 ? 15 : 5));
    // The cut counts CP932 bytes, so 60 is room for 30 double-byte characters.
    d.cTkskNm = cp932::cut(r.at(6).trimmed(), 60);
    // Cleared once before the six amounts; one of them out of range marks the whole header.
    d.overflow = false;
    d.mTtlKngk = asAmount(r.at(7), d.overflow);
    d.iTaxRateKbCd = int16_t(asInt(r.at(8)));
    d.mZnkTaxTtl = asAmount(r.at(9), d.overflow);
    d.mZnkTtl = asAmount(r.at(10), d.overflow);
    d.mZkmTtl = asAmount(r.at(11), d.overflow);
    d.mZeigaiTtl = asAmount(r.at(12), d.overflow);
    d.mChsTaxTtl = asAmount(r.at(13), d.overflow);
    d.iTkskEDPNo = asInt(r.at(e4 ? 16 : 14));
    d.iMtsmrDay = asInt(r.at(17));
    return true;
}

// Works like ReadPrnDnpy, for lines and with a cursor of its own, so that the two reads do not
// disturb each other.
bool TD010PrnRead::ReadPrnMeisai(const StPrnSql &sql, StPrnMtsmrMsInfo *rec, QString &errText, bool close)
{
    if (close) {
        m_meisaiCsr.reset();
        return true;
    }
    static const QStringList cols
        = { QStringLiteral("iMtsmrMsNo"), QStringLiteral("iMtsmrMsKb"), QStringLiteral("iShhnEDPNo"),
              QStringLiteral("mChsTaxYn"), QStringLiteral("mKngk"), QStringLiteral("mSry"),
              QStringLiteral("mTnk"), QStringLiteral("cMtsmrMsNChr1"), QStringLiteral("iTaxKb"),
              QStringLiteral("iTaxRateKbCd"), QStringLiteral("mZnkTaxYn"), QStringLiteral("mZkmTaxYn"),
              QStringLiteral("iHnbIriSu"), QStringLiteral("iHakoSu"), QStringLiteral("iMtsmrEDPNo") };
    QStringList r;
    if (!slipprn::CursorRead(m_meisaiCsr, sql.tail, cols, m_meisaiExtra, r, errText, sql.values, true))
        return false;
    if (!rec)
        return true;
    StPrnMtsmrMsInfo &d = *rec;
    d.iMtsmrMsNo = asInt(r.at(0));
    d.iMtsmrMsKb = asInt(r.at(1));
    // Only one of the two product fields is filled and the other keeps what the record held, so
    // callers pass a fresh record for each row.
    if (IsEdition4())
        d.cMtsmrMsNChr1 = r.at(7).trimmed();
    else
        d.iShhnEDPNo = asInt(r.at(2));
    // Covers all six amounts of the line, the two tax amounts further down included.
    d.overflow = false;
    d.mChsTaxYn = asAmount(r.at(3), d.overflow);
    d.mKngk = asAmount(r.at(4), d.overflow);
    d.mSry = asAmount(r.at(5), d.overflow);
    d.mTnk = asAmount(r.at(6), d.overflow);
    d.iTaxKb = asInt(r.at(8));
    d.iTaxRateKbCd = asInt(r.at(9));
    d.mZnkTaxYn = asAmount(r.at(10), d.overflow);
    d.mZkmTaxYn = asAmount(r.at(11), d.overflow);
    d.iHnbIriSu = asInt(r.at(12));
    d.iHakoSu = asInt(r.at(13));
    d.iMtsmrEDPNo = asInt(r.at(14));
    return true;
}

// A lighter read for lists: only number, customer name and estimate number text, without the extra
// values the print needs.
bool TD010PrnRead::ReadPrnDnpyList(const StPrnSql &sql, StPrnMtsmrKey &key, bool close, QString &errText)
{
    if (close) {
        m_keyCsr.reset();
        return true;
    }
    static const QStringList cols
        = { QStringLiteral("MT.iMtsmrEDPNo"), QStringLiteral("MT.cTkskNm"), QStringLiteral("MT.cMtsmrNo") };
    QStringList r;
    if (!slipprn::CursorRead(m_keyCsr, sql.tail, cols, r, errText, sql.values))
        return false;
    key.iMtsmrEDPNo = asInt(r.at(0));
    key.cTkskNm = r.at(1).trimmed();
    key.cMtsmrNo = r.at(2).trimmed();
    return true;
}

// Edition 4 finds the staff name in the MstKbn table under item 18024 and knows no department, so
// the department stays 0 there. A failed read returns an empty name.
QString TD010PrnRead::ReadTntsh(long staff, long &department, QString &errText)
{
    department = 0;
    if (!IsEdition4())
        return slipprn::ReadTntsh(staff, department, errText);
    QStringList r;
    if (!slipprn::ReadOne(QStringLiteral("MstKbn"), { QStringLiteral("cMstKbnNm") },
            { QStringLiteral("iMstKbnEDPNo = ? and iKmkCd = 18024") }, { qlonglong(staff) }, r, errText))
        return QString();
    return r.at(0);
}

short TD010PrnRead::ReadTaxRate(short taxClass, QString &errText)
{
    return m_proc ? m_proc->ReadTaxRate(taxClass, errText) : short(0);
}

bool TD010PrnRead::ReadShhnIriSu(long product, long &perPack, long &formula, QString &errText)
{
    QStringList r;
    if (!slipprn::ReadOne(QStringLiteral("Shhn"),
            { QStringLiteral("iHnbIriSu"), QStringLiteral("iKsnshkCd") },
            { QStringLiteral("iShhnEDPNo = ?") }, { qlonglong(product) }, r, errText))
        return false;
    // The results are assigned only after a successful read; on failure the caller's values stay
    // as they were.
    perPack = r.at(0).trimmed().toLong();
    formula = r.at(1).trimmed().toLong();
    return true;
}

// Reads one column of one customer, found by number for key kind 0 and by code otherwise. The
// value is emptied first, so no earlier content survives a failure.
bool TD010PrnRead::ReadTksk(short keyKind, const QString &key, short column, QString &value, QString &errText)
{
    // The estimate's columns of the customer table by index.
    static const char *const columns[]
        = { "iTkskEDPNo", "cTkskCd", "cPostNo", "cAddress1", "cAddress2", "cTkskTntshNm", "cShzkNm", "cKsh",
              "cTkskFChr1", "cTkskFChr2", "cTtsDnpyKgyCd", "iTaxKsnTmng", "iTaxHsShr", "iTkskNInt1" };
    value.clear();
    // The column name goes into the SQL as text, so it can only come from the table above. taxOf
    // relies on positions 11 and 12, so the order must not change.
    if (column < 0 || column >= short(std::size(columns)))
        return false;
    QStringList row;
    QVariantList values;
    QString condition;
    if (keyKind == 0) {
        condition = QStringLiteral("iTkskEDPNo = ?");
        values << key.trimmed().toLongLong();
    } else {
        condition = QStringLiteral("cTkskCd = ?");
        // The code is brought into its stored form through the process object; without one it is
        // only trimmed.
        values << (m_proc ? m_proc->GetFormatedCd(key, 13, false) : key.trimmed());
    }
    if (!slipprn::ReadOne(QStringLiteral("Tksk"), { QString::fromLatin1(columns[column]) }, { condition },
            values, row, errText))
        return false;
    value = row.at(0);
    return true;
}
