/*
 * Converts the deposit print's conditions to their saved block and back, with one table of keys
 * and member pointers driving both directions so that writing and reading cover the same fields.
 */
#include "daily/D090/D090prnjkn.h"

#include "daily/DailyLog.h"
#include "daily/PrintJknCodec.h"

namespace
{

using R = StD090PrintJkn;
using Txt = jkncodec::Text<R>;
using Key = jkncodec::Key<R>;

// clang-format off
const Key kD090Keys[] = {
    { "現在画面ChBox", &R::iGenzaiGamen },
    { "条件名称", Txt { &R::cJknNm, 51 } },
    { "帳票番号", jkncodec::ReportNo {} },
    { "自社情報ChBox", &R::iPrnJshInfo },
    { "伝票番号ChBox", &R::iPrnDnpyNo },
    { "領収証控ChBox", &R::iPrnHikae },
    { "請求日Index", &R::iSkyDayIdx },
    { "任意請求日", &R::iSkyDay },
    { "摘要Index", &R::iTekiyoIdx },
    { "任意摘要", Txt { &R::cTekiyo, 31 } },
    { "詳細情報フラグChBox", &R::iShousaiFlg },
    { "自社名Index", &R::iJshNmIdx },
    { "自社名称1", Txt { &R::cJshNm1, 41 } },
    { "自社名称2", Txt { &R::cJshNm2, 41 } },
    { "自社口座EDPNo", &R::iJshKouzaEDPNo },
    { "郵便番号ChBox", &R::iPrnPost },
    { "電話番号ChBox", &R::iPrnTel },
    { "担当者名ChBox", &R::iPrnTntsh },
    { "住所ChBox", &R::iPrnAddress },
    { "Fax番号ChBox", &R::iPrnFax },
};
// clang-format on
static_assert(sizeof(kD090Keys) / sizeof(kD090Keys[0]) == d090jkn::kKeyCount);

// Saved blocks are matched by key text, so renaming a key would leave the value stored under the
// old name unread. Each text size in the table is one above the byte limit noted at its field,
// such as 51 for 50 bytes.
const jkncodec::Table<R> kD090Table { kD090Keys };

} // namespace

namespace d090jkn
{

QByteArray MakeJknData(const StD090PrintJkn &jkn, int32_t reportNo, long &version)
{
    version = 1;
    return jkncodec::Pack(kD090Table, jkn, reportNo);
}

bool SetJknData(const QByteArray &block, StD090PrintJkn &jkn, int32_t &reportNo, QString &errText)
{
    // The codec's detailed reason goes to the log only; the caller gets one fixed error code.
    QString reason;
    if (!jkncodec::Unpack(kD090Table, block, jkn, reportNo, reason)) {
        qCWarning(lcDaily) << "D090 print condition refused:" << reason;
        errText = QStringLiteral("D090E_JKN_BROKEN");
        return false;
    }
    return true;
}

} // namespace d090jkn
