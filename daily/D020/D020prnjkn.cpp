/*
 * Writes the order's print conditions to their saved keyed block and reads them back. One table of
 * keys and members serves both directions: MakeJknData packs a StD020PrintInfo through it and
 * SetJknData unpacks a block through it, so an entry added there is written and read alike. The
 * report number has a key in the same table but no member, and travels as a separate argument.
 */
#include "daily/D020/D020prnjkn.h"

#include "daily/PrintJknCodec.h"

namespace
{

using R = StD020PrintInfo;
using Txt = jkncodec::Text<R>;
using Key = jkncodec::Key<R>;

// clang-format off
const Key kD020Keys[] = {
    { "現在画面ChBox", &R::iGenzaiGamen },
    { "条件名称", Txt { &R::cJknNm, 51 } },
    { "自社情報ChBox", &R::iPrnJshInfo },
    { "受注番号ChBox", &R::iPrnJchNo },
    { "入数ChBox", &R::iPrnIriSu },
    { "箱数ChBox", &R::iPrnHakoSu },
    { "数量ChBox", &R::iPrnSry },
    { "単価ChBox", &R::iPrnTnk },
    { "商品コードChBox", &R::iPrnShhnCd },
    { "消費税ChBox", &R::iPrnTax },
    { "ヘッダ部の合計金額ChBox", &R::iPrnHeadGkei },
    { "明細の合計金額ChBox", &R::iPrnMsGkei },
    { "先頭頁の合計金額ChBox", &R::iPrnTopGkei },
    { "受注日付Index", &R::iJchDnpyDayIdx },
    { "受注日付", &R::iJchDnpyDay },
    { "詳細情報フラグ", &R::iShousaiFlg },
    { "自社名Index", &R::iJshNmIdx },
    { "自社名称U", Txt { &R::cJshNmU, 61 } },
    { "自社名称D", Txt { &R::cJshNmD, 61 } },
    { "電話番号ChBox", &R::iPrnTel },
    { "Fax番号ChBox", &R::iPrnFax },
    { "担当者名", &R::iPrnTntshNm },
    { "帳票番号", jkncodec::ReportNo {} },
};
// clang-format on
static_assert(sizeof(kD020Keys) / sizeof(kD020Keys[0]) == d020jkn::kKeyCount);

const jkncodec::Table<R> kD020Table { kD020Keys };

} // namespace

namespace d020jkn
{

QByteArray MakeJknData(const StD020PrintInfo &info, int32_t reportNo, long &version)
{
    version = 1;
    return jkncodec::Pack(kD020Table, info, reportNo);
}

bool SetJknData(const QByteArray &block, StD020PrintInfo &info, int32_t &reportNo, QString &errText)
{
    // The name given here leads the error code of a broken block, D020E_JKN_BROKEN.
    return jkncodec::UnpackFor(QStringLiteral("D020"), kD020Table, block, info, reportNo, errText);
}

} // namespace d020jkn
