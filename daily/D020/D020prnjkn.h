#pragma once
// The order's print conditions (StD020PrintInfo) and their saved condition
// block: 23 keyed entries in a fixed order (the 22 conditions and the report
// number "帳票番号"), written and read through the shared keyed-block codec.
//
// Reading checks the block against its real length: a truncated or malformed
// block is refused whole and the conditions stay as they were. Keys the
// block lacks keep their values; unknown keys are skipped. Texts keep their
// widths in CP932 bytes, cut on a character boundary.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StD020PrintInfo {
    uint8_t iGenzaiGamen = 0; // 現在画面ChBox: only the order shown
    QString cJknNm; // 条件名称 (50)
    uint8_t iPrnJshInfo = 1; // 自社情報ChBox
    uint8_t iPrnJchNo = 1; // 受注番号ChBox
    uint8_t iPrnIriSu = 1; // 入数ChBox
    uint8_t iPrnHakoSu = 1; // 箱数ChBox
    uint8_t iPrnSry = 1; // 数量ChBox
    uint8_t iPrnTnk = 1; // 単価ChBox
    uint8_t iPrnShhnCd = 1; // 商品コードChBox
    uint8_t iPrnTax = 0; // 消費税ChBox: the tax line below each order
    uint8_t iPrnHeadGkei = 1; // ヘッダ部の合計金額ChBox
    uint8_t iPrnMsGkei = 1; // 明細の合計金額ChBox
    uint8_t iPrnTopGkei = 1; // 先頭頁の合計金額ChBox
    int16_t iJchDnpyDayIdx = 1; // 受注日付Index: 1 the order's date, 3 none, else the date below
    int32_t iJchDnpyDay = 0; // 受注日付
    uint8_t iShousaiFlg = 1; // 詳細情報フラグ
    int16_t iJshNmIdx = 0; // 自社名Index: 0 first name pair, 1 second, 2 none
    QString cJshNmU; // 自社名称U (60)
    QString cJshNmD; // 自社名称D (60)
    uint8_t iPrnTel = 1; // 電話番号ChBox
    uint8_t iPrnFax = 1; // Fax番号ChBox
    uint8_t iPrnTntshNm = 1; // 担当者名

    bool operator==(const StD020PrintInfo &) const = default;
};

namespace d020jkn
{
constexpr int kKeyCount = 23;
// The block of the conditions and the report number; version is set to 1.
QByteArray MakeJknData(const StD020PrintInfo &info, int32_t reportNo, long &version);
// False with "D020E_JKN_BROKEN" (and nothing changed) for a broken block.
bool SetJknData(const QByteArray &block, StD020PrintInfo &info, int32_t &reportNo, QString &errText);
} // namespace d020jkn
