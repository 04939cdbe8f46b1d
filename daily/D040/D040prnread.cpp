// Print readers of the sales slip logic: print queries and their cursors,
// saved condition names, the print-setting block, the company's payment-slip
// settings, the print counter and the customer-specific product values.

#include "daily/D040/D040proc.h"

#include "daily/D040/D040prnjkn.h"
#include "daily/SlipPrnRead.h"
#include "base/CDecimal.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/TQcomConn.h"
#include "platform/db/TqcomGeneral.h"
#include "platform/db/TqcomGeneralHelper.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/PayFormBlock.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/print/TPrtSlipReader.h"
#include "base/Cp932.h"
#include "daily/DailyLog.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace
{

// Money and quantities in units of 1/10,000, from the row server's exact text.
qint64 units(const QString &text)
{
    // Empty text counts as zero. The whole and fractional parts are joined first and the sign is
    // applied to the sum, so -0.5 becomes -(0 * 10000 + 5000) = -5000 and keeps its sign although
    // its whole part is 0.
    const _CDecimal d(text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed());
    const qint64 v = qint64(d.integerPart()) * 10000 + qint64(d.fraction());
    return d.sign() < 0 ? -v : v;
}

// Text that is empty or no plain integer gives 0, with no sign of the failure; strictNumber is the
// variant that reports it.
int32_t toInt(const QString &text)
{
    return int32_t(text.trimmed().toLongLong());
}

// The limit counts bytes, not characters: 30 bytes hold 15 double-byte characters.
QString cutTo(const QString &text, int bytes)
{
    return cp932::cut(text, bytes);
}

// Empty text is refused too, so a caller that means "no restriction" has to pass "0".
bool strictNumber(const QString &text, long &value)
{
    bool ok = false;
    value = text.trimmed().toLong(&ok);
    return ok;
}

using slipprn::CursorRead;

} // namespace

// Builds the part of a query from the table name onward; the readers bring the column list. Kind 0
// selects slips, kind 1 slip lines, and another kind or a non-numeric argument gives an empty
// string. The values for the question marks are left in m_prnDnpyValues or m_prnMeisaiValues, so
// the text is only usable until the next call for the same kind replaces them. first and last
// matter to kind 1 alone but must be numeric for kind 0 as well.
QString TD040Proc::MakePrnSql(short kind, const QString &edp, const QString &first, const QString &last)
{
    long nEdp = 0, nFirst = 0, nLast = 0;
    if (!strictNumber(edp, nEdp) || !strictNumber(first, nFirst) || !strictNumber(last, nLast))
        return QString();
    if (kind == 0) {
        QString order;
        GetKinouStt(4032, order);
        bool ok = false;
        const int setting = order.trimmed().toInt(&ok);
        const slipnav::Condition &set = Navigator().condition();
        QString sql = QStringLiteral(" UrgDnpy as UD  where (UD.iUrgEDPNo is not NULL) ")
            + set.sql(QStringLiteral("UD"));
        // The condition's values go in first because its question marks stand before the slip
        // number's; binding follows position.
        m_prnDnpyValues = set.values();
        if (nEdp != 0) {
            sql += QStringLiteral(" and ( UD.iUrgEDPNo = ? ) ");
            m_prnDnpyValues << qlonglong(nEdp);
        }
        if (ok && (setting == 0 || setting == 1))
            sql += QStringLiteral(" order by UD.iUrgDnpyDay, UD.cUrgDnpyNo, UD.iUrgEDPNo ");
        else if (ok && setting == 2)
            sql += QStringLiteral(" order by UD.cUrgDnpyNo, UD.iUrgDnpyDay, UD.iUrgEDPNo ");
        else if (ok && setting == 3)
            sql += QStringLiteral(" order by UD.iUrgEDPNo, UD.iUrgDnpyDay, UD.cUrgDnpyNo ");
        else if (!ok)
            sql += QStringLiteral(" order by UD.iUrgEDPNo "); // a setting that is no number: slip (EDP) order
        // Any other number gives no order: the server's row order decides.
        return sql;
    }
    if (kind == 1) {
        // Bound, so that every slip's lines take the one statement prepared.
        QString sql = QStringLiteral(" UrgDnpyMs  where (iUrgEDPNo is not NULL) ");
        m_prnMeisaiValues.clear();
        // A zero leaves its restriction out. With edp 5, first 2 and last 0 the text gets
        // "iUrgEDPNo = ?" and "iUrgMsNo >= ?", and the values are 5 and 2 in that order. The "is
        // not NULL" test above lets each added part begin with "and".
        if (nEdp != 0) {
            sql += QStringLiteral(" and ( iUrgEDPNo = ? ) ");
            m_prnMeisaiValues << qlonglong(nEdp);
        }
        if (nFirst != 0) {
            sql += QStringLiteral(" and ( iUrgMsNo >= ? ) ");
            m_prnMeisaiValues << qlonglong(nFirst);
        }
        if (nLast != 0) {
            sql += QStringLiteral(" and ( iUrgMsNo <= ? ) ");
            m_prnMeisaiValues << qlonglong(nLast);
        }
        sql += QStringLiteral(" order by iUrgMsNo ");
        return sql;
    }
    return QString();
}

// Fetches several slips with one query instead of one query per slip. An empty list gives an empty
// string, so it can't turn into a query over all slips.
QString TD040Proc::MakePrnSql(short kind, const QList<long> &slips)
{
    if (slips.isEmpty())
        return QString();
    if (kind == 0) {
        const slipnav::Condition &set = Navigator().condition();
        QString sql = QStringLiteral(" UrgDnpy as UD  where (UD.iUrgEDPNo is not NULL) ")
            + set.sql(QStringLiteral("UD"));
        m_prnDnpyValues = set.values();
        // KeyIn receives the value list after the condition's values were stored, matching its
        // place at the end of the text. There is no "order by" here and setting 4032 is not
        // consulted, so rows need not arrive in the order of the list; iUrgEDPNo tells which slip
        // a row is.
        return sql + QStringLiteral(" and ")
            + prtslips::KeyIn(QStringLiteral("UD.iUrgEDPNo"), slips, m_prnDnpyValues);
    }
    if (kind == 1) {
        m_prnMeisaiValues.clear();
        // Sorting by slip first keeps the lines of one slip together, in line order.
        return QStringLiteral(" UrgDnpyMs  where ")
            + prtslips::KeyIn(QStringLiteral("iUrgEDPNo"), slips, m_prnMeisaiValues)
            + QStringLiteral(" order by iUrgEDPNo, iUrgMsNo ");
    }
    return QString();
}

// Reads a row through a cursor that lives in m_prnDnpyCsr between calls. close drops that cursor
// and ignores the other arguments. The text must come from MakePrnSql with kind 0, since the
// columns need its UD alias and the values it stored. With a null rec the read still takes place,
// but its row is discarded.
bool TD040Proc::ReadPrnDnpy(const QString &sql, StPrnUrgDnpyInfo *rec, QString &errText, bool close)
{
    if (close) {
        m_prnDnpyCsr.reset();
        return true;
    }
    // The position in this list is the index used with r.at() below, from 0 to 23. A new column
    // belongs at the end, or the indexes after it must be moved along.
    static const QStringList cols = { QStringLiteral("UD.iUrgEDPNo"), QStringLiteral("UD.iUrgDnpyDay"),
        QStringLiteral("UD.iMsGyouSu"), QStringLiteral("UD.iKshDayShmkr"), QStringLiteral("UD.iTaxRateKbCd"),
        QStringLiteral("UD.iTkskEDPNo"), QStringLiteral("UD.iHssskEDPNo"), QStringLiteral("UD.iSkyTkskEDPNo"),
        QStringLiteral("UD.iJshTntshEDPNo"), QStringLiteral("UD.cTkskNm"), QStringLiteral("UD.cHssskNm"),
        QStringLiteral("UD.cSkyTkskNm"), QStringLiteral("UD.cTky"), QStringLiteral("UD.mZnkTtl"),
        QStringLiteral("UD.mZkmTtl"), QStringLiteral("UD.mZeigaiTtl"), QStringLiteral("UD.mZkmTaxTtl"),
        QStringLiteral("UD.mZnkTaxTtl"), QStringLiteral("UD.mChsTaxTtl"), QStringLiteral("UD.mTtlKngk"),
        QStringLiteral("UD.iUrgDnpyNInt2"), QStringLiteral("UD.cUrgDnpyNo"), QStringLiteral("UD.iTaxKsnTmng"),
        QStringLiteral("UD.iTaxHsShr") };
    QStringList r;
    if (!CursorRead(m_prnDnpyCsr, sql, cols, m_prnDnpyExtra, r, errText, m_prnDnpyValues))
        return false;
    if (!rec)
        return true;
    StPrnUrgDnpyInfo &d = *rec;
    d.iUrgEDPNo = toInt(r.at(0));
    d.iUrgDnpyDay = toInt(r.at(1));
    d.iMsGyouSu = toInt(r.at(2));
    d.iKshDayShmkr = toInt(r.at(3));
    d.iTaxRateKbCd = toInt(r.at(4));
    d.iTkskEDPNo = toInt(r.at(5));
    d.iHssskEDPNo = toInt(r.at(6));
    d.iSkyTkskEDPNo = toInt(r.at(7));
    d.iJshTntshEDPNo = toInt(r.at(8));
    d.cTkskNm = cutTo(r.at(9).trimmed(), 60);
    d.cHssskNm = cutTo(r.at(10).trimmed(), 60);
    d.cSkyTkskNm = cutTo(r.at(11).trimmed(), 60);
    d.cTky = cutTo(r.at(12).trimmed(), 30);
    d.mZnkTtl = units(r.at(13));
    d.mZkmTtl = units(r.at(14));
    d.mZeigaiTtl = units(r.at(15));
    d.mZkmTaxTtl = units(r.at(16));
    d.mZnkTaxTtl = units(r.at(17));
    d.mChsTaxTtl = units(r.at(18));
    d.mTtlKngk = units(r.at(19));
    // This is the column CountUpPrint raises by one.
    d.iUrgDnpyNInt2 = toInt(r.at(20));
    d.cUrgDnpyNo = cutTo(r.at(21).trimmed(), 13);
    d.iTaxKsnTmng = toInt(r.at(22));
    d.iTaxHsShr = toInt(r.at(23));
    return true;
}

// Works like ReadPrnDnpy, with a cursor and values of its own, so lines can be read while the slip
// cursor stays open. The column names carry no alias because the kind 1 queries give the table
// none.
bool TD040Proc::ReadPrnMeisai(const QString &sql, StPrnUrgDnpyMsInfo *rec, QString &errText, bool close)
{
    if (close) {
        m_prnMeisaiCsr.reset();
        return true;
    }
    static const QStringList cols = { QStringLiteral("iUrgMsNo"), QStringLiteral("iUrgMsKb"),
        QStringLiteral("iKaniTaxJgyKb"), QStringLiteral("iTaxKb"), QStringLiteral("iShhnEDPNo"),
        QStringLiteral("mTnk"), QStringLiteral("mKngk"), QStringLiteral("mChsTaxYn"),
        QStringLiteral("mZkmTaxYn"), QStringLiteral("mSry"), QStringLiteral("cBikou"),
        QStringLiteral("cShhnNm"), QStringLiteral("iHnbIriSu"), QStringLiteral("iHakoSu"),
        QStringLiteral("iTaxRateKbCd"), QStringLiteral("mZnkTaxYn"), QStringLiteral("iUrgEDPNo") };
    QStringList r;
    if (!CursorRead(m_prnMeisaiCsr, sql, cols, m_prnMeisaiExtra, r, errText, m_prnMeisaiValues, true))
        return false;
    if (!rec)
        return true;
    StPrnUrgDnpyMsInfo &d = *rec;
    d.iUrgMsNo = toInt(r.at(0));
    d.iUrgMsKb = toInt(r.at(1));
    d.iKaniTaxJgyKb = toInt(r.at(2));
    d.iTaxKb = toInt(r.at(3));
    d.iShhnEDPNo = toInt(r.at(4));
    d.mTnk = units(r.at(5));
    d.mKngk = units(r.at(6));
    d.mChsTaxYn = units(r.at(7));
    d.mZkmTaxYn = units(r.at(8));
    d.mSry = units(r.at(9));
    // Unlike the slip's texts, the line's texts are not trimmed, so leading spaces survive and
    // count toward the byte limit.
    d.cBikou = cutTo(r.at(10), 30);
    d.cShhnNm = cutTo(r.at(11), 40);
    // Keeps the low 16 bits as a signed number: values up to 32767 pass unchanged, and 65535
    // becomes -1.
    d.iHnbIriSu = int16_t(r.at(12).trimmed().toLongLong() & 0xFFFF);
    d.iHakoSu = int16_t(r.at(13).trimmed().toLongLong() & 0xFFFF);
    d.iTaxRateKbCd = toInt(r.at(14));
    d.mZnkTaxYn = units(r.at(15));
    // With the query over several slips, this is what assigns a line to its slip.
    d.iUrgEDPNo = toInt(r.at(16));
    return true;
}

// Reads only the identifying columns, through a separate cursor, but binds the same
// m_prnDnpyValues as ReadPrnDnpy. Both cursors may therefore run side by side only on text from
// the same MakePrnSql call. key is left unchanged when the read fails.
bool TD040Proc::ReadPrnDnpyList(const QString &sql, StPrnDnpyKey &key, bool close, QString &errText)
{
    if (close) {
        m_prnKeyCsr.reset();
        return true;
    }
    static const QStringList cols
        = { QStringLiteral("UD.iUrgEDPNo"), QStringLiteral("UD.cTkskNm"), QStringLiteral("UD.cUrgDnpyNo") };
    QStringList r;
    if (!CursorRead(m_prnKeyCsr, sql, cols, r, errText, m_prnDnpyValues))
        return false;
    key.iUrgEDPNo = toInt(r.at(0));
    key.cTkskNm = r.at(1).trimmed();
    key.cUrgDnpyNo = r.at(2).trimmed();
    return true;
}

// The list position is kept in m_jknListCsr between calls. The same m_printFunction is passed here
// and in ReadLastPrintJkn, so both refer to one print function.
bool TD040Proc::ReadPrintJknList(QString &name, QString &errText, bool close)
{
    return slipprn::ReadPrintJknList(m_jknListCsr, m_printFunction, name, errText, close);
}

QString TD040Proc::ReadLastPrintJkn(QString &errText)
{
    return slipprn::ReadLastPrintJkn(m_printFunction, errText);
}

bool TD040Proc::LoadPrnSetting(QByteArray &block)
{
    return payform::Load(block);
}

// Stores the payment-slip part of the conditions in the company information. The texts are encoded
// before padding because the widths are bytes: the parts start at bytes 0, 20 and 26 and fill 46
// in all. These widths equal the byte limits of kaizoudo, kyushi and toner in the key table, so
// change them together.
bool TD040Proc::HozonFurikomiInfo(const StD040PrntJkn &rec, QString &errText)
{
    // The three printer texts in one fixed-width field; a long part shifts the next.
    const QByteArray printer = cp932::encode(rec.kaizoudo).leftJustified(20, ' ')
        + cp932::encode(rec.kyushi).leftJustified(6, ' ') + cp932::encode(rec.toner).leftJustified(20, ' ');
    // Values are handed over as text, numbers included. The padded field is decoded again for that
    // reason, and module width and adjustment share one column.
    return slipprn::StoreJshInfo(
        { { QStringLiteral("cJshInfoNChr2"), rec.kaishaCd },
            { QStringLiteral("cJshInfoNChr4"), rec.printerMaker },
            { QStringLiteral("cJshInfoNChr5"), rec.printerModel },
            { QStringLiteral("cJshInfoNChr7"), cp932::decode(printer) },
            { QStringLiteral("mJshInfoNMny1"), QString::number(rec.inshiKijun) },
            { QStringLiteral("iJshInfoNInt6"), TFurikomiCode::PackModule(rec.moduleWidth, rec.moduleAdj) },
            { QStringLiteral("cJshInfoNChr8"), rec.dataId } },
        errText);
}

bool TD040Proc::ReadCmpDbList(QStringList &ids, QString &errText)
{
    return slipprn::ReadCmpDbList(ids, errText);
}

bool TD040Proc::ReadDataId(QString &id, QString &errText)
{
    return slipprn::ReadDataId(id, errText);
}

bool TD040Proc::GetConnUserCd(long &user)
{
    TQcomConn conn;
    user = conn.GetUserCd();
    return true;
}

// Runs in steps: mode 0 opens a connection kept for the whole print run, mode 1 counts one slip,
// mode 2 closes. Mode 1 without a preceding successful mode 0 returns false and leaves errText as
// it was. A failure closes the connection, so counting can go on only after another mode 0.
bool TD040Proc::CountUpPrint(short mode, long edp, QString &errText)
{
    if (mode == 0) {
        m_countConn = std::make_unique<TQcomConn>();
        if (!m_countConn->isConnected()) {
            CloseCountUp();
            return false;
        }
        return true;
    }
    if (mode == 1) {
        if (!m_countConn || !m_countConn->isConnected()) {
            CloseCountUp();
            return false;
        }
        QString err;
        // Each slip has its own transaction, so slips counted before a failure stay counted. The
        // chain stops at the first failing step, whose message is then in err. Adding one inside
        // the UPDATE avoids writing back a count read earlier.
        if (!m_countConn->BeginTrans(&err)
            || !m_countConn->Execute(
                QStringLiteral("UPDATE UrgDnpy SET iUrgDnpyNInt2 = (iUrgDnpyNInt2 + 1) WHERE iUrgEDPNo = ?"),
                &err, { qlonglong(edp) })
            || !m_countConn->CommitTrans(&err)) {
            // The marker is put in front only if it is not there yet, so it never appears twice.
            errText
                = err.startsWith(QLatin1String("[SQLEXCEPT]")) ? err : QStringLiteral("[SQLEXCEPT]") + err;
            CloseCountUp();
            return false;
        }
        return true;
    }
    if (mode == 2)
        CloseCountUp();
    return true;
}

// Rolls back what a failed step left open before the connection goes away. It may be called
// without a connection, as happens when mode 1 finds none.
void TD040Proc::CloseCountUp()
{
    if (m_countConn && m_countConn->InTransaction())
        m_countConn->RollbackTrans();
    m_countConn.reset();
}
