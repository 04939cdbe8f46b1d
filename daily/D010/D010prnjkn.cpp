/*
 * Maps each estimate print setting to a keyed entry of the saved condition block, in one table
 * that packing, parsing and the text limits share, so the three cannot disagree on a key, its
 * place or its width. The report number has an entry of its own because it travels beside the
 * settings and is no field of them.
 */
#include "daily/D010/D010prnjkn.h"

#include "daily/PrintJknCodec.h"

namespace
{

using R = StD010PrintInfo;
using Txt = jkncodec::Text<R>;
using Key = jkncodec::Key<R>;

// The order of the saved block: "数量０印刷ChBox" before "単価ChBox".
// clang-format off
const Key kD010Keys[] = {
    { "現在画面ChBox", &R::iGenzaiGamen },
    { "条件名称", Txt { &R::cJknNm, 51 } },
    { "自社情報ChBox", &R::iPrnJshInfo },
    { "見積番号ChBox", &R::iPrnMtsmrNo },
    { "納入場所ChBox", &R::iPrnNnyBasho },
    { "入数ChBox", &R::iPrnIriSu },
    { "箱数ChBox", &R::iPrnHakoSu },
    { "数量ChBox", &R::iPrnSry },
    { "数量０印刷ChBox", &R::iPrnSry0 },
    { "単価ChBox", &R::iPrnTnk },
    { "単価０印刷ChBox", &R::iPrnTnk0 },
    { "商品コードChBox", &R::iPrnShhnCd },
    { "消費税ChBox", &R::iPrnTax },
    { "ヘッダ部の合計金額ChBox", &R::iPrnHeadGkei },
    { "明細の合計金額ChBox", &R::iPrnMsGkei },
    { "先頭頁の合計金額ChBox", &R::iPrnTopGkei },
    { "状態日付Index", &R::iSttDayIdx },
    { "状態日付", &R::iSttDay },
    { "納入期日Index", &R::iNnyKjtIdx },
    { "納入期日", &R::iNnyKjt },
    { "有効期限Index", &R::iYkKgnIdx },
    { "有効期限", &R::iYkKgn },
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
static_assert(sizeof(kD010Keys) / sizeof(kD010Keys[0]) == d010jkn::kKeyCount);

// The table only refers to fields by member pointer and holds no values, so one constant serves
// every call.
const jkncodec::Table<R> kD010Table { kD010Keys };

} // namespace

namespace d010jkn
{

QByteArray MakeJknBuf(const StD010PrintInfo &info, int32_t reportNo, long &number)
{
    number = 1;
    return jkncodec::Pack(kD010Table, info, reportNo);
}

bool ParseJknBuf(const QByteArray &block, StD010PrintInfo &info, int32_t &reportNo, QString &errText)
{
    return jkncodec::UnpackFor(QStringLiteral("D010"), kD010Table, block, info, reportNo, errText);
}

int TextLimit(const QString &key)
{
    // The widths in the table count the terminating zero: 条件名称 is entered as 51 and takes 50
    // bytes, the two company names as 61 and take 60.
    return jkncodec::TextLimit(kD010Table, key);
}

} // namespace d010jkn
