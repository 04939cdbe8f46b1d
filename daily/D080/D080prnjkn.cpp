// The billing print conditions as saved conditions of "D080": the key of
// every member, written in this order and read back by key.

#include "daily/D080/D080prn.h"

#include "daily/D080/D080util.h"
#include "daily/PrintJknCodec.h"
#include "daily/SlipPrnRead.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TConditionKeeper.h"
#include "platform/msg/TMsgMgr.h"

namespace
{

using R = StD080PrintInfo;
using Txt = jkncodec::Text<R>;
using Key = jkncodec::Key<R>;

// clang-format off
const Key kPrintInfoKeys[] = {
    { "締日処理だけ行い、印刷しない", &R::shmOnly },
    { "条件名称", Txt { &R::jknNm, 51 } },
    { "請求書様式インデックス番号", &R::yoshikiIndex },
    { "帳票ID", jkncodec::ReportNo {} },
    { "自社情報", &R::jshInfo },
    { "請求先の担当者", &R::tntsh },
    { "税額が０のときの税額", &R::taxZero },
    { "単価が０のときの単価", &R::tnkZero },
    { "明細請求書の入金伝票", &R::nykn },
    { "明細請求書の伝票番号", &R::dnpyNo },
    { "金額に税込み売上分の諸費税を含める", &R::zkmTax },
    { "明細請求書の総額伝票計", &R::dnpyGross },
    { "明細請求書の本体伝票計", &R::dnpyNet },
    { "明細請求書の消費税伝票計", &R::dnpyTax },
    { "明細請求書の総額小計", &R::subGross },
    { "明細請求書の本体小計", &R::subNet },
    { "明細請求書の消費税小計", &R::subTax },
    { "明細請求書の小計の種類", &R::subKind },
    { "明細請求書の総額合計", &R::totalGross },
    { "明細請求書の本体合計", &R::totalNet },
    { "明細請求書の消費税合計", &R::totalTax },
    { "明細請求書で請求先と異なる得意先を印刷", &R::otherTksk },
    { "明細請求書で請求先と異なる発送先を印刷", &R::otherHsssk },
    { "合計請求書の伝票枚数", &R::maisuuKind },
    { "請求日", &R::skyDay },
    { "敬称の印刷位置を固定する", &R::kshFixed },
    { "合計請求書に備考を印刷する", &R::bikouFlag },
    { "備考", Txt { &R::bikou, 61 } },
    { "請求金額を請求先独自項目にセットする", &R::ownItem },
    { "独自項目", &R::ownItemCode },
    { "詳細情報フラグ", &R::shosai },
    { "銀行名", &R::kouzaCd },
    { "自社名", &R::jshNmKind },
    { "郵便番号", &R::postNo },
    { "自社担当者コード", &R::jshTntsh },
    { "電話番号", &R::telNo },
    { "FAX番号", &R::faxNo },
    { "住所", &R::address },
    { "払込取扱票設定フラグ", &R::furikomiFlag },
    { "自社固有情報を印刷する", &R::jshKoyu },
    { "加入者名", &R::kanyushaKind },
    { "加入者名(上)", Txt { &R::kanyushaNm1, 41 } },
    { "加入者名(下)", Txt { &R::kanyushaNm2, 41 } },
    { "都道府県名", Txt { &R::todofuken, 7 } },
    { "口座番号１", Txt { &R::kouzaNo1, 6 } },
    { "口座番号２", Txt { &R::kouzaNo2, 2 } },
    { "口座番号３", Txt { &R::kouzaNo3, 8 } },
    { "私製承認１", Txt { &R::shiseiNo1, 3 } },
    { "私製承認２", Txt { &R::shiseiNo2, 7 } },
    { "金額を印刷する", &R::prtKngk },
    { "伝票番号を印刷する", &R::prtDnpyNo },
    { "伝票日付を印刷する", &R::prtDate },
    { "通信欄を印刷する", &R::prtTsushin },
    { "通信欄１", jkncodec::Slot { 0, 61 } }, { "通信欄２", jkncodec::Slot { 1, 61 } },
    { "通信欄３", jkncodec::Slot { 2, 61 } }, { "通信欄４", jkncodec::Slot { 3, 61 } },
    { "通信欄５", jkncodec::Slot { 4, 61 } }, { "通信欄６", jkncodec::Slot { 5, 61 } },
    { "通信欄７", jkncodec::Slot { 6, 61 } },
    { "お支払期限を印刷する", &R::shrKigen },
    { "支払期限の選択Index", &R::shrKigenIndex },
    { "支払期限日付", &R::shrKigenDay },
    { "会社識別コード", Txt { &R::kaishaCd, 6 } },
    { "MT用敬称Index", &R::mtKshIndex },
    { "印紙基準金額", &R::inshiKijun },
    { "基本モジュール幅", &R::moduleWidth },
    { "モジュール調整", &R::moduleAdj },
    { "データID", Txt { &R::dataId, 3 } },
    { "ご依頼人住所を印刷しないChBox", &R::noIraininAddr },
    { "住所1", Txt { &R::address1, 41 } },
    { "住所2", Txt { &R::address2, 41 } },
};
// clang-format on

QString &billingTsushin(R &r, int index)
{
    // The index comes from the Slot entries of the key list, 0 to 6, and is not checked here; a
    // new Slot must stay within the array.
    return r.tsushin[size_t(index)];
}

// Pack and Unpack share this table, so an entry added to the key list is both written and read.
// Since values are found by key, changing a key's text cuts it off from conditions already saved.
const jkncodec::Table<R> kPrintInfoTable { kPrintInfoKeys, &billingTsushin };

} // namespace

namespace d080jkn
{

// The report number travels beside info because its key has no member in the structure.
QByteArray Pack(const StD080PrintInfo &info, int32_t reportNo, long &version)
{
    version = 1;
    return jkncodec::Pack(kPrintInfoTable, info, reportNo);
}

// Works on a copy, so a blob that cannot be read leaves info and reportNo as they were.
bool Unpack(const QByteArray &blob, StD080PrintInfo &info, int32_t &reportNo, QString &errText)
{
    // Starting from the caller's values matters for the billing day, which is put back below, and
    // for keys that are not reset here.
    StD080PrintInfo r = info;
    // Keys that later versions added read as these when a condition lacks them.
    r.shrKigenIndex = 0;
    r.shrKigenDay = 99999999;
    r.inshiKijun = 31500;
    r.moduleWidth = 16;
    r.moduleAdj = 0;
    // An empty ID is not the final value: TD080Prn::afterLoad can fill it from the company data.
    r.dataId.clear();
    r.kaishaCd.clear();
    r.mtKshIndex = 0;
    r.address1.clear();
    r.address2.clear();
    // Starts as the caller's number and is handed back only after the whole blob has been read.
    int32_t formNo = reportNo;
    QString reason;
    if (!jkncodec::Unpack(kPrintInfoTable, blob, r, formNo, reason)) {
        // The codec's detailed reason is dropped; the caller sees one code for every kind of
        // damage.
        errText = QStringLiteral("D080E_JKN_BROKEN");
        return false;
    }
    // The billing day is saved with a condition but always the run's own.
    r.skyDay = info.skyDay;
    info = r;
    reportNo = formNo;
    return true;
}

} // namespace d080jkn

QString TD080Prn::readLastName(QString &errText)
{
    return m_billing->ReadLastPrintJkn(errText);
}

bool TD080Prn::ReadPrintJknList(QString &name, QString &errText, bool close)
{
    return m_billing->ReadPrintJknList(name, errText, close);
}

// A data ID from the conditions wins; only an empty one is replaced by the first two characters of
// the company field, the same field HozonFurikomiInfo stores.
void TD080Prn::afterLoad()
{
    if (m_info.dataId.isEmpty())
        m_info.dataId = m_cmp.cJshInfoNChr8.trimmed().left(2);
}

// The condition with the latest dLstUpdDay counts as the last one. An empty result means either no
// saved condition or a failed query.
QString TD080Proc::ReadLastPrintJkn(QString &error)
{
    QSqlQuery q(m_db);
    if (!d080::runQuery(q,
            QStringLiteral("SELECT cJknNm FROM PrintJkn WHERE cDispID = ? ORDER BY dLstUpdDay DESC LIMIT 1"),
            { QStringLiteral("D080") }, error))
        return QString();
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

namespace
{
// The next row of a list read whole on the first call.
template <typename T> bool nextOf(const QList<T> &rows, int &pos, T &row, QString &error)
{
    // At the end the position stays put, so further calls keep reporting the end. The false result
    // is shared with a failed query; only the error code tells the two apart.
    if (pos >= rows.size()) {
        error = kReadEofCode;
        return false;
    }
    row = rows.at(pos++);
    return true;
}
} // namespace

// Returns one name a call until false. The first call reads the whole list, highest iOmomi first
// and then by name; a call with close set makes the next one read the table afresh.
bool TD080Proc::ReadPrintJknList(QString &name, QString &error, bool close)
{
    if (close) {
        m_jknPos = -1;
        return true;
    }
    if (m_jknPos < 0) {
        QSqlQuery q(m_db);
        // On failure the position stays at -1, so the next call tries the query again.
        if (!d080::runQuery(q,
                QStringLiteral("SELECT cJknNm FROM PrintJkn WHERE cDispID = ? ORDER BY iOmomi DESC, cJknNm"),
                { QStringLiteral("D080") }, error))
            return false;
        m_jknNames.clear();
        while (q.next())
            m_jknNames << q.value(0).toString();
        m_jknPos = 0;
    }
    return nextOf(m_jknNames, m_jknPos, name, error);
}

// Works like ReadPrintJknList, with its own position, so the two lists can be read side by side.
bool TD080Proc::ReadJshKouzaList(qint64 &code, QString &name, QString &error, bool close)
{
    if (close) {
        m_kouzaPos = -1;
        return true;
    }
    if (m_kouzaPos < 0) {
        QSqlQuery q(m_db);
        if (!d080::runQuery(q,
                QStringLiteral("SELECT iJshKouzaCd, cKouzaNm FROM JshKouza ORDER BY iJshKouzaCd"), {}, error))
            return false;
        m_kouza.clear();
        while (q.next())
            m_kouza.append({ q.value(0).toLongLong(), q.value(1).toString() });
        m_kouzaPos = 0;
    }
    QPair<qint64, QString> row;
    // Reading into a local pair keeps code and name unchanged at the end of the list.
    if (!nextOf(m_kouza, m_kouzaPos, row, error))
        return false;
    code = row.first;
    name = row.second;
    return true;
}

// The same reading scheme again, but the flag that restarts the list stands before the error text
// here. Only items 13041 to 13050 with iHyj = 1 are listed.
bool TD080Proc::ReadKmkList(qint64 &code, QString &name, bool reset, QString &error)
{
    if (reset) {
        m_kmkPos = -1;
        return true;
    }
    if (m_kmkPos < 0) {
        QSqlQuery q(m_db);
        if (!d080::runQuery(q,
                QStringLiteral("SELECT iKmkCd, cKmkNm FROM Kmk WHERE iKmkCd >= 13041 AND iKmkCd <= 13050"
                               " AND iHyj = 1 ORDER BY iKmkCd"),
                {}, error))
            return false;
        m_kmk.clear();
        while (q.next())
            m_kmk.append({ q.value(0).toLongLong(), q.value(1).toString() });
        m_kmkPos = 0;
    }
    QPair<qint64, QString> row;
    if (!nextOf(m_kmk, m_kmkPos, row, error))
        return false;
    code = row.first;
    name = row.second;
    return true;
}

// Looks the item up without the range and iHyj conditions of ReadKmkList. A failed query and an
// unknown item both give an empty name, and the error text is not passed on.
QString TD080Proc::GetKmkName(int item) const
{
    QSqlQuery q(m_db);
    QString ignored;
    if (!d080::runQuery(q, QStringLiteral("SELECT cKmkNm FROM Kmk WHERE iKmkCd = ?"), { item }, ignored)
        || !q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

// The return value says whether the check could be made; the answer is in mismatch. That is only
// ever set to 1, so the caller must clear it first. With report 5, customers holding 0 or 5 pass
// and one holding 7 is a mismatch. An empty list passes without a query.
bool TD080Proc::ChkSkyshYsk(long report, const QString &edpList, QString &error, quint8 &mismatch)
{
    QList<qint64> edps;
    // Empty parts are skipped, so "12,,15," gives 12 and 15, but a part that is no number ends the
    // check before any query runs.
    for (const QString &part : edpList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 edp = part.trimmed().toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("[INTERNAL]0032");
            return false;
        }
        edps << edp;
    }
    // Five customers a statement, each number bound.
    for (qsizetype i = 0; i < edps.size(); i += 5) {
        // The last group may be shorter: twelve customers go as 5, 5 and 2, and the placeholders
        // are counted from the group.
        const QList<qint64> chunk = edps.mid(i, 5);
        QVariantList binds;
        QStringList places;
        for (qint64 edp : chunk) {
            binds << edp;
            places << QStringLiteral("?");
        }
        // Bound after the customers because its placeholder follows the IN list in the statement.
        binds << qint64(report);
        QSqlQuery q(m_db);
        if (!d080::runQuery(q,
                QStringLiteral("SELECT count(*) FROM Tksk WHERE iTkskEDPNo IN (%1)"
                               " AND NOT (iShtSkyshYsk = ?) AND NOT (iShtSkyshYsk = 0)")
                    .arg(places.join(QLatin1Char(','))),
                binds, error)
            || !q.next()) {
            // A statement that ran but gave no row may leave no error text, so one is supplied
            // here.
            if (error.isEmpty())
                error = QStringLiteral("[SQLEXCEPT]Tksk");
            return false;
        }
        // One mismatch settles the answer, so the remaining groups are not queried.
        if (q.value(0).toLongLong() > 0) {
            mismatch = 1;
            return true;
        }
    }
    return true;
}

// Stores four of the slip settings in the company data, with the module width and its adjustment
// packed into one value.
bool TD080Proc::HozonFurikomiInfo(const StD080PrintInfo &info, QString &error)
{
    return slipprn::StoreJshInfo(
        { { QStringLiteral("cJshInfoNChr2"), info.kaishaCd.trimmed() },
            { QStringLiteral("mJshInfoNMny1"), QString::number(info.inshiKijun) },
            { QStringLiteral("iJshInfoNInt6"), TFurikomiCode::PackModule(info.moduleWidth, info.moduleAdj) },
            { QStringLiteral("cJshInfoNChr8"), info.dataId } },
        error);
}

// Unlike the readers above, this one and ReadDataId keep no position and do not hand m_db on;
// slipprn does the reading.
bool TD080Proc::ReadCmpDbList(QStringList &ids, QString &error)
{
    return slipprn::ReadCmpDbList(ids, error);
}

bool TD080Proc::ReadDataId(QString &id, QString &error)
{
    return slipprn::ReadDataId(id, error);
}
