// Names and facts of the masters that the slip display shows.

#include "daily/SlipProc.h"

#include "platform/managers/SlipCodes.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/managers/MgrQuery.h"
#include "base/Cp932.h"

#include <QSqlQuery>
#include <QVariant>

namespace
{

// The first value of the first row, or an invalid value.
QVariant firstValue(const QString &sql, const QVariantList &values, QString *error = nullptr)
{
    // A failed query and a missing row both give the invalid value; only a caller that passes
    // error can tell them apart.
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q, sql, values, error ? error : &err) || !q.next())
        return QVariant();
    return q.value(0);
}

// A code that slipcode cannot format is still looked up, in its trimmed form.
QString codeOf(int kind, const QString &code)
{
    QString out;
    if (!slipcode::format(kind, code, &out))
        out = code.trimmed();
    return out;
}

// Names shown beside codes are held in 128 bytes.
QString name127(const QVariant &v)
{
    // The cut counts CP932 bytes, not characters: 127 bytes hold at most 63 double-byte
    // characters.
    return v.isValid() ? cp932::cut(v.toString(), 127) : QString();
}

} // namespace

QString TSlipProc::GetTntshNm(const QString &code)
{
    if (code.trimmed().isEmpty())
        return QString();
    // The consumer edition takes this name from MstKbn under item 18024, so the Tntsh table is not
    // asked at all.
    if (ConsumerEdition())
        return GetMstKbnNm(18024, code);
    return name127(
        firstValue(QStringLiteral("SELECT cTntshNm FROM Tntsh WHERE cJshTntshCd = ?"), { codeOf(4, code) }));
}

QString TSlipProc::GetMstKbnNm(long item, const QString &code)
{
    if (code.trimmed().isEmpty())
        return QString();
    // QVariant has no constructor for long, hence the cast of item to qlonglong.
    return name127(
        firstValue(QStringLiteral("SELECT cMstKbnNm FROM MstKbn WHERE iKmkCd = ? AND cMstKbnCd = ?"),
            { qlonglong(item), codeOf(4, code) }));
}

QString TSlipProc::GetHssskNm(const QString &code)
{
    if (code.trimmed().isEmpty())
        return QString();
    return name127(
        firstValue(QStringLiteral("SELECT cHssskNm FROM Hsssk WHERE cHssskCd = ?"), { codeOf(13, code) }));
}

QString TSlipProc::GetSoukoNm(const QString &code)
{
    if (code.trimmed().isEmpty())
        return QString();
    return name127(
        firstValue(QStringLiteral("SELECT cSoukoRNm FROM Souko WHERE cSoukoCd = ?"), { codeOf(3, code) }));
}

void TSlipProc::GetTkskMemo(const QString &code, int &itkKykKb, int &shmCd, QString *memo)
{
    // The outputs are reset before anything can fail, so -1 in both means that no row was read. A
    // NULL column of a row that was found reads as 0 instead.
    itkKykKb = -1;
    shmCd = -1;
    if (memo)
        memo->clear();
    if (code.trimmed().isEmpty())
        return;
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT iItkKykKb, iTkskShmCd, cMemo FROM Tksk WHERE cTkskCd = ?"),
            { codeOf(13, code) }, &err)
        || !q.next())
        return;
    itkKykKb = q.value(0).toInt();
    shmCd = q.value(1).toInt();
    if (memo)
        *memo = q.value(2).toString();
}

TSlipProc::ShhnInfo TSlipProc::GetShhnInfo(const QString &code)
{
    ShhnInfo info;
    if (code.trimmed().isEmpty())
        return info;
    // The LEFT JOIN keeps a product whose iKsnshkCd has no row in IriSuKsnshk; coalesce then gives
    // 0 for iKsnshkKb. With an inner join such a product would come back as not found.
    QSqlQuery q;
    QString err;
    if (!mgrquery::runCurrent(&q,
            QStringLiteral("SELECT s.iHnbIriSu, s.iKsnshkCd, coalesce(f.iKsnshkKb, 0), s.iKikkKtbnShyKb, "
                           "s.iColorShyKb, s.iSizeShyKb, s.iZaikoKnrUm FROM Shhn s "
                           "LEFT JOIN IriSuKsnshk f ON f.iKsnshkCd = s.iKsnshkCd WHERE s.cShhnCd = ?"),
            { codeOf(33, code) }, &err)
        || !q.next())
        return info;
    // Set only once a row is there: callers must test found, as the other fields alone do not tell
    // a missing product from one with zeros.
    info.found = true;
    info.iHnbIriSu = q.value(0).toInt();
    info.iKsnshkCd = q.value(1).toInt();
    info.iKsnshkKb = q.value(2).toInt();
    info.iKikkKtbnShyKb = q.value(3).toInt();
    info.iColorShyKb = q.value(4).toInt();
    info.iSizeShyKb = q.value(5).toInt();
    info.iZaikoKnrUm = q.value(6).toInt();
    return info;
}

// Gives the stock of the product on a line as text, or an empty string when the line has no
// product or the read fails. A sum without GROUP BY yields one row even when nothing matches, so a
// product without stock gets past q.next().
QString TSlipProc::GetZaikoSu(int row, QString &errText, bool perWarehouse, const QString &warehouse)
{
    errText.clear();
    const QString product = GetData(1013, 1, row).trimmed();
    if (product.isEmpty())
        return QString();
    QString sql = QStringLiteral(
        "SELECT sum(z.mZaikoSu) FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = z.iShhnEDPNo "
        "WHERE s.cShhnCd = ?");
    QVariantList values { codeOf(33, product) };
    // The values are bound by position, so the warehouse must follow the product, as its
    // placeholder does in the text. A warehouse code that matches nothing selects no stock rows
    // and shows 0, not an empty cell.
    if (perWarehouse) {
        sql += QStringLiteral(" AND z.iSoukoEDPNo IN (SELECT iSoukoEDPNo FROM Souko WHERE cSoukoCd = ?)");
        values << codeOf(3, warehouse);
    }
    QSqlQuery q;
    if (!mgrquery::runCurrent(&q, sql, values, &errText) || !q.next())
        return QString();
    // No stock row yet is a stock of 0 (NULL); a failed read stays empty.
    _CDecimal stock;
    if (!slipmath::columnValue(q, 0, &stock, &errText))
        return QString();
    return slipmath::text(stock);
}
