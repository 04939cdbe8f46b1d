/*
 * Reads one customer and turns it into caption and value pairs ready to display. read() formats
 * the typed code, fetches the customer row with its staff, closing group and billing customer,
 * builds the values by position, looks up the latest sales slip in a second query and pairs the
 * result with captions(). Captions and values are matched by index alone, so both lists must keep
 * the same length and order.
 */
#include "platform/dialogs/YA00Info.h"

#include "base/CDecimal.h"
#include "platform/db/DbValue.h"
#include "platform/managers/MgrQuery.h"
#include "platform/managers/SlipCodes.h"
#include "platform/text/CConv.h"
#include "platform/text/CConvYmd.h"

#include <QSqlQuery>

namespace ya00
{
namespace
{


QString money(const QVariant &v)
{
    return CConv::CommaStr(_CDecimal(dbvalue::toText(v)), 0);
}

// An index outside the list is shown as its number instead of failing: with four names, 2 gives
// the third name and 7 gives "7".
QString pick(const QStringList &names, int i)
{
    return i >= 0 && i < names.size() ? names.at(i) : QString::number(i);
}

} // namespace

QStringList captions()
{
    return { QStringLiteral("コード"), QStringLiteral("名称"), QStringLiteral("フリガナ"), QStringLiteral("郵便番号"),
        QStringLiteral("住所1"), QStringLiteral("住所2"), QStringLiteral("電話番号"), QStringLiteral("FAX番号"),
        QStringLiteral("自社担当者"), QStringLiteral("締めグループ"), QStringLiteral("請求先"),
        QStringLiteral("税計算"), QStringLiteral("単価区分"), QStringLiteral("掛率"), QStringLiteral("売掛基準日"),
        QStringLiteral("基準日残高"), QStringLiteral("最新売掛残高"), QStringLiteral("最終売上"),
        QStringLiteral("メモ") };
}

bool read(const QString &customerCode, QList<Fact> *facts, QString *error)
{
    facts->clear();
    QString code;
    if (!slipcode::format(13, customerCode, &code))
        code = customerCode.trimmed();
    QSqlQuery q;
    // LEFT JOINs keep the customer's row when it has no staff, closing group or billing customer.
    // The values below are read by column position, so a column inserted in the middle shifts
    // every later index.
    if (!mgrquery::runCurrent(&q,
            QStringLiteral(
                "SELECT t.iTkskEDPNo, t.cTkskCd, t.cTkskNm, t.cKanaNm, t.cPostNo, t.cAddress1, t.cAddress2, "
                "t.cTelNo1, t.cFaxNo, n.cTntshNm, t.iTkskShmCd, g.cTkskShmGrpNm, s.cTkskCd, s.cTkskNm, "
                "t.iTaxKsnTmng, t.iTnkKb, t.mKkrts, t.iUrikkKjnDay, t.mUrikkKjnDayZndk, t.mSshnUrikkZndk, t.cMemo "
                "FROM Tksk t LEFT JOIN Tntsh n ON n.iJshTntshEDPNo = t.iJshTntshEDPNo "
                "LEFT JOIN TkskShmGrp g ON g.iTkskShmCd = t.iTkskShmCd "
                "LEFT JOIN Tksk s ON s.iTkskEDPNo = t.iSkyTkskEDPNo WHERE t.cTkskCd = ?"),
            { code }, error))
        return false;
    if (!q.next()) {
        *error = QStringLiteral("0-0-Z000N_READ_EOF");
        return false;
    }
    auto t = [&q](int i) { return dbvalue::toText(q.value(i)); };
    const qint64 edp = q.value(0).toLongLong();
    // Closing group code 0 has a fixed wording of its own; other codes show as number and group
    // name.
    const QString group = q.value(10).toInt() == 0 ? QStringLiteral("随時請求")
                                                   : QStringLiteral("%1 %2").arg(q.value(10).toInt()).arg(t(11));
    const QString billing = t(12).isEmpty() ? QString() : t(12) + QStringLiteral(" ") + t(13);
    // A zero rate is left blank further down, while a rate text of "85" shows as "85%".
    const QString rate = t(16);
    QStringList values = { t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), group, billing,
        pick({ QString(), QStringLiteral("明細ごと"), QStringLiteral("伝票ごと"), QStringLiteral("請求時") },
            q.value(14).toInt()),
        q.value(15).toInt() == 0 ? QStringLiteral("標準") : QStringLiteral("売価%1").arg(q.value(15).toInt()),
        _CDecimal(rate).isZero() ? QString() : rate + QStringLiteral("%"), CConvYmd::ToSlashText(q.value(17).toInt()),
        money(q.value(18)), money(q.value(19)), QString(), t(20) };
    QSqlQuery last;
    if (!mgrquery::runCurrent(&last,
            QStringLiteral("SELECT iUrgDnpyDay, cUrgDnpyNo FROM UrgDnpy WHERE iTkskEDPNo = ? "
                           "ORDER BY iUrgDnpyDay DESC, cUrgDnpyNo DESC LIMIT 1"),
            { edp }, error))
        return false;
    // Index 17 is the last-sale slot, left empty in the list above; it stays empty for a customer
    // without sales slips.
    if (last.next())
        values[17] = CConvYmd::ToSlashText(last.value(0).toInt()) + QStringLiteral("  ") + dbvalue::toText(last.value(1));
    // Facts are appended only after both queries succeeded, so a failed read leaves the list
    // empty.
    const QStringList caps = captions();
    for (int i = 0; i < caps.size(); ++i)
        facts->append({ caps.at(i), values.at(i) });
    return true;
}

} // namespace ya00
