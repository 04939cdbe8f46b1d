#pragma once
// The deposit print's conditions (StD090PrintJkn) and their saved block:
// twenty keyed entries in a fixed order (the nineteen conditions and the
// report number "帳票番号" after the name), written and read through the
// shared keyed-block codec. A broken block is refused whole and changes
// nothing; keys the block lacks keep their values.

#include "daily/PrintJknFields.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StD090PrintJkn {
    uint8_t iGenzaiGamen = 0; // 現在画面ChBox: only the deposit shown
    QString cJknNm; // 条件名称 (50 bytes)
    uint8_t iPrnJshInfo = 1; // 自社情報ChBox
    uint8_t iPrnDnpyNo = 1; // 伝票番号ChBox
    uint8_t iPrnHikae = 1; // 領収証控ChBox: a kept copy beside each receipt
    int16_t iSkyDayIdx = 1; // 請求日Index: 1 slip date, 0 / 2 the date below, 3 and above none
    int32_t iSkyDay = 0; // 任意請求日
    int16_t iTekiyoIdx = 2; // 摘要Index: 2 the text below, 3 the form's own, else empty
    QString cTekiyo; // 任意摘要 (30 bytes)
    uint8_t iShousaiFlg = 1; // 詳細情報フラグChBox: anything of the own company printed
    int16_t iJshNmIdx = 0; // 自社名Index: 0 name 1, 1 name 2, 2 none
    QString cJshNm1; // 自社名称1 (40 bytes)
    QString cJshNm2; // 自社名称2 (40 bytes)
    int32_t iJshKouzaEDPNo = 0; // 自社口座EDPNo: 0 none
    uint8_t iPrnPost = 1; // 郵便番号ChBox
    uint8_t iPrnTel = 1; // 電話番号ChBox
    uint8_t iPrnTntsh = 1; // 担当者名ChBox
    uint8_t iPrnAddress = 1; // 住所ChBox
    uint8_t iPrnFax = 1; // Fax番号ChBox

    bool operator==(const StD090PrintJkn &) const = default;
};

namespace d090jkn
{
constexpr int kKeyCount = 20;
// The block of the conditions and the report number; version is set to 1.
QByteArray MakeJknData(const StD090PrintJkn &jkn, int32_t reportNo, long &version);
// False with "D090E_JKN_BROKEN" (and nothing changed) for a broken block.
bool SetJknData(const QByteArray &block, StD090PrintJkn &jkn, int32_t &reportNo, QString &errText);
} // namespace d090jkn

template <> struct PrintJknFields<StD090PrintJkn> {
    static constexpr auto name = &StD090PrintJkn::cJknNm;
    static constexpr auto current = &StD090PrintJkn::iGenzaiGamen;
    static constexpr auto ownUpper = &StD090PrintJkn::cJshNm1;
    static constexpr auto ownLower = &StD090PrintJkn::cJshNm2;
    static constexpr int ownWidth = 40;
};
