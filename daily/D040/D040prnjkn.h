#pragma once
// The print conditions of the sales printing (StD040PrntJkn) and their saved
// blob. Every field is named in the blob by its Japanese key; the table in
// D040prnjkn.cpp lists the 77 keys in the order the packer writes them.
//
// Texts keep the byte limits of the saved format (the width less its
// terminating zero, in CP932 bytes): unpacking cuts a longer stored text at a
// character boundary, never past its field.

#include "daily/PrintJknFields.h"

#include <QString>

#include <array>
#include <cstdint>

class QByteArray;

struct StD040PrntJkn {
    uint8_t genzaiGamen = 0; // 現在画面ChBox
    QString jknNm; // 条件名称 (50)
    uint8_t jshInfo = 0; // 自社情報ChBox
    uint8_t dnpyNo = 0; // 伝票番号ChBox
    uint8_t shhnCd = 0; // 商品コードChBox
    uint8_t tkskTntsh = 0; // 得意先(発送先)の担当者名ChBox
    uint8_t tnkZero = 0; // 単価0の時の単価ChBox
    uint8_t taxZero = 0; // 税額0の時の税額ChBox
    uint8_t nhnshKngk = 0; // 納品書の金額ChBox
    uint8_t bpnTkskRight = 0; // 物品受領書で得意先を右側にChBox
    uint8_t hssskRangai = 0; // 発送先を欄外に印刷ChBox
    uint8_t skyRyoshusho = 0; // 請求先を領収書の宛先にChBox
    uint8_t hssskNhnsh = 0; // 発送先を納品書の宛先にChBox
    uint8_t hssskBpn = 0; // 発送先を物品受領書の宛先にChBox
    int16_t bikouIndex = 0; // 備考欄Index
    uint8_t ryoshuHikae = 0; // 領収証控ChBox
    uint8_t kshKotei = 0; // 敬称の印刷位置を固定する
    uint8_t hssskTouitsu = 0; // 発送先を統一伝票の宛先にChBox
    uint8_t znkTaxMeisai = 0; // 税抜分税額を明細に印刷ChBox
    int16_t sryHsIndex = 0; // 数量の端数処理Index
    int16_t skyDayIndex = 0; // 請求日Index
    int32_t ninniSkyDay = 0; // 任意請求日
    int16_t tkyIndex = 0; // 摘要Index
    QString ninniTky; // 任意摘要 (30)
    uint8_t hssZumiMark = 0; // 発送済みをマークするChBox
    uint8_t shosaiFlag = 0; // 詳細情報フラグChBox
    int16_t jshNmIndex = 0; // 自社名Index
    QString jshNm1; // 自社名称1 (40)
    QString jshNm2; // 自社名称2 (40)
    int32_t jshKouzaEDPNo = 0; // 自社口座EDPNo
    uint8_t postNo = 0; // 郵便番号ChBox
    uint8_t telNo = 0; // 電話番号ChBox
    uint8_t tntshNm = 0; // 担当者名ChBox
    uint8_t address = 0; // 住所ChBox
    uint8_t faxNo = 0; // Fax番号ChBox
    uint8_t furikomiFlag = 0; // 払込取扱票情報フラグChBox
    uint8_t jshKoyu = 0; // 自社固有情報を印刷するChBox
    int16_t kanyushaIndex = 0; // 加入者名Index
    QString kanyushaNm1Sel; // 加入者名称1(選択) (40)
    QString kanyushaNm2Sel; // 加入者名称2(選択) (20)
    QString kanyushaNm1Free; // 加入者名称1(任意) (40)
    QString kanyushaNm2Free; // 加入者名称2(任意) (20)
    QString todofuken; // 都道府県名 (6)
    QString kouzaNo1; // 口座番号1 (5)
    QString kouzaNo2; // 口座番号2 (1)
    QString kouzaNo3; // 口座番号3 (7)
    QString shiseiNo1; // 私製承認番号1 (2)
    QString shiseiNo2; // 私製承認番号2 (6)
    uint8_t prtKngk = 0; // 金額を印刷するChBox
    uint8_t prtDnpyNo = 0; // 伝票番号を印刷するChBox
    uint8_t prtDate = 0; // 印刷日付を印刷するChBox
    uint8_t prtTsushin = 0; // 通信欄を印刷するChBox
    std::array<QString, 7> tsushin; // 通信欄1 .. 通信欄7 (60 each)
    uint8_t prtShrKigen = 0; // 支払期限を印刷するChBox
    int16_t shrKigenIndex = 0; // 支払期限の選択Index
    int32_t shrKigenDay = 0; // 支払期限日付
    QString kaishaCd; // 会社識別コード (5)
    QString printerMaker; // プリンターメーカー名 (40)
    QString printerModel; // プリンター機種名 (40)
    int16_t mtKshIndex = 0; // MT用敬称Index
    int32_t inshiKijun = 0; // 印紙基準金額
    int32_t moduleWidth = 0; // 基本モジュール幅
    int32_t moduleAdj = 0; // モジュール調整
    QString kaizoudo; // 解像度 (20)
    QString kyushi; // 給紙方向 (6)
    QString toner; // トナー濃度 (20)
    QString dataId; // データID (2)
    uint8_t noIraininAddr = 0; // ご依頼人住所を印刷しないChBox
    QString address1; // 住所1 (40)
    QString address2; // 住所2 (40)

    bool operator==(const StD040PrntJkn &) const = default;
};

template <> struct PrintJknFields<StD040PrntJkn> {
    static constexpr auto name = &StD040PrntJkn::jknNm;
    static constexpr auto current = &StD040PrntJkn::genzaiGamen;
    static constexpr auto ownUpper = &StD040PrntJkn::jshNm1;
    static constexpr auto ownLower = &StD040PrntJkn::jshNm2;
    static constexpr int ownWidth = 40;
};

namespace d040jkn
{
// The 77 items and the end mark; formNo is 帳票番号. Version is "1".
QByteArray Pack(const StD040PrntJkn &rec, int32_t formNo);
// Reads the known keys into rec (defaults of the later keys first). False
// with a reason, and rec untouched, for a corrupt or truncated blob.
bool Unpack(const QByteArray &blob, StD040PrntJkn &rec, int32_t &formNo, QString &error);
// Byte limit of a text key (its width less the terminating zero); 0 for others.
int TextLimit(const QString &key);
} // namespace d040jkn
