#pragma once
// The estimate's print settings (StD010PrintInfo) and their saved condition
// block: 30 keyed entries in a fixed order (the 29 settings and the report
// number "帳票番号"), written and read through the shared keyed-block codec.
//
// Reading checks the block against its real length: a block that is
// truncated or malformed is refused whole and the settings stay as they
// were. Keys the block lacks keep their values; unknown keys are skipped.
// Texts keep their widths (CP932 bytes less the terminating zero, cut on a
// character boundary), so a written block always fits the 7,500 bytes a
// saved condition may hold (the condition keeper refuses a longer one).

#include <QByteArray>
#include <QString>

#include <cstdint>

struct StD010PrintInfo {
    uint8_t iGenzaiGamen = 0; // 現在画面ChBox
    QString cJknNm; // 条件名称 (50)
    uint8_t iPrnJshInfo = 1; // 自社情報ChBox
    uint8_t iPrnMtsmrNo = 1; // 見積番号ChBox
    uint8_t iPrnNnyBasho = 1; // 納入場所ChBox
    uint8_t iPrnIriSu = 1; // 入数ChBox
    uint8_t iPrnHakoSu = 1; // 箱数ChBox
    uint8_t iPrnSry = 1; // 数量ChBox
    uint8_t iPrnTnk = 1; // 単価ChBox
    uint8_t iPrnSry0 = 1; // 数量０印刷ChBox
    uint8_t iPrnTnk0 = 1; // 単価０印刷ChBox
    uint8_t iPrnShhnCd = 1; // 商品コードChBox
    uint8_t iPrnTax = 0; // 消費税ChBox
    uint8_t iPrnHeadGkei = 1; // ヘッダ部の合計金額ChBox
    uint8_t iPrnMsGkei = 1; // 明細の合計金額ChBox
    uint8_t iPrnTopGkei = 1; // 先頭頁の合計金額ChBox
    int16_t iSttDayIdx = 1; // 状態日付Index (2: the date below)
    int32_t iSttDay = 0; // 状態日付
    int16_t iNnyKjtIdx = 1; // 納入期日Index
    int32_t iNnyKjt = 0; // 納入期日
    int16_t iYkKgnIdx = 1; // 有効期限Index
    int32_t iYkKgn = 0; // 有効期限
    uint8_t iShousaiFlg = 1; // 詳細情報フラグ
    int16_t iJshNmIdx = 0; // 自社名Index: 0 first name pair, 1 second, 2 none
    QString cJshNmU; // 自社名称U (60)
    QString cJshNmD; // 自社名称D (60)
    uint8_t iPrnTel = 1; // 電話番号ChBox
    uint8_t iPrnFax = 1; // Fax番号ChBox
    uint8_t iPrnTntshNm = 1; // 担当者名

    bool operator==(const StD010PrintInfo &) const = default;
};

namespace d010jkn
{
constexpr int kKeyCount = 30;
// The block of the settings and the report number; number is set to 1.
QByteArray MakeJknBuf(const StD010PrintInfo &info, int32_t reportNo, long &number);
// False with "D010E_JKN_BROKEN" (and nothing changed) for a broken block.
bool ParseJknBuf(const QByteArray &block, StD010PrintInfo &info, int32_t &reportNo, QString &errText);
// Byte limit of a text key; 0 for other keys.
int TextLimit(const QString &key);
} // namespace d010jkn
