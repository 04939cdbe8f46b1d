/*
 * Maps each Japanese key of the saved print conditions to a member of StD040PrntJkn and leaves
 * reading and writing of the blob to jkncodec. Pack, Unpack and TextLimit share the one constant
 * table, so a key, its field and its text width are changed in a single place. Table order matters
 * for writing, and the static_assert stops the build when an entry is lost or added unnoticed. The
 * form number belongs to no field of the record and travels beside it as a separate argument.
 */
#include "daily/D040/D040prnjkn.h"

#include "daily/PrintJknCodec.h"

#include <QByteArray>

namespace
{

using R = StD040PrntJkn;
using Txt = jkncodec::Text<R>;
using jkncodec::Slot;
using FormNo = jkncodec::ReportNo;
using Key = jkncodec::Key<R>;

// clang-format off
const Key kKeys[] = {
    { "現在画面ChBox", &R::genzaiGamen },
    { "条件名称", Txt { &R::jknNm, 51 } },
    { "帳票番号", FormNo {} },
    { "自社情報ChBox", &R::jshInfo },
    { "伝票番号ChBox", &R::dnpyNo },
    { "商品コードChBox", &R::shhnCd },
    { "得意先(発送先)の担当者名ChBox", &R::tkskTntsh },
    { "単価0の時の単価ChBox", &R::tnkZero },
    { "税額0の時の税額ChBox", &R::taxZero },
    { "納品書の金額ChBox", &R::nhnshKngk },
    { "物品受領書で得意先を右側にChBox", &R::bpnTkskRight },
    { "発送先を欄外に印刷ChBox", &R::hssskRangai },
    { "請求先を領収書の宛先にChBox", &R::skyRyoshusho },
    { "発送先を納品書の宛先にChBox", &R::hssskNhnsh },
    { "発送先を物品受領書の宛先にChBox", &R::hssskBpn },
    { "備考欄Index", &R::bikouIndex },
    { "領収証控ChBox", &R::ryoshuHikae },
    { "敬称の印刷位置を固定する", &R::kshKotei },
    { "発送先を統一伝票の宛先にChBox", &R::hssskTouitsu },
    { "税抜分税額を明細に印刷ChBox", &R::znkTaxMeisai },
    { "数量の端数処理Index", &R::sryHsIndex },
    { "請求日Index", &R::skyDayIndex },
    { "任意請求日", &R::ninniSkyDay },
    { "摘要Index", &R::tkyIndex },
    { "任意摘要", Txt { &R::ninniTky, 31 } },
    { "発送済みをマークするChBox", &R::hssZumiMark },
    { "詳細情報フラグChBox", &R::shosaiFlag },
    { "自社名Index", &R::jshNmIndex },
    { "自社名称1", Txt { &R::jshNm1, 41 } },
    { "自社名称2", Txt { &R::jshNm2, 41 } },
    { "自社口座EDPNo", &R::jshKouzaEDPNo },
    { "郵便番号ChBox", &R::postNo },
    { "電話番号ChBox", &R::telNo },
    { "担当者名ChBox", &R::tntshNm },
    { "住所ChBox", &R::address },
    { "Fax番号ChBox", &R::faxNo },
    { "払込取扱票情報フラグChBox", &R::furikomiFlag },
    { "自社固有情報を印刷するChBox", &R::jshKoyu },
    { "加入者名Index", &R::kanyushaIndex },
    { "加入者名称1(選択)", Txt { &R::kanyushaNm1Sel, 41 } },
    { "加入者名称2(選択)", Txt { &R::kanyushaNm2Sel, 21 } },
    { "加入者名称1(任意)", Txt { &R::kanyushaNm1Free, 41 } },
    { "加入者名称2(任意)", Txt { &R::kanyushaNm2Free, 21 } },
    { "都道府県名", Txt { &R::todofuken, 7 } },
    { "口座番号1", Txt { &R::kouzaNo1, 6 } },
    { "口座番号2", Txt { &R::kouzaNo2, 2 } },
    { "口座番号3", Txt { &R::kouzaNo3, 8 } },
    { "私製承認番号1", Txt { &R::shiseiNo1, 3 } },
    { "私製承認番号2", Txt { &R::shiseiNo2, 7 } },
    { "金額を印刷するChBox", &R::prtKngk },
    { "伝票番号を印刷するChBox", &R::prtDnpyNo },
    { "印刷日付を印刷するChBox", &R::prtDate },
    { "通信欄を印刷するChBox", &R::prtTsushin },
    { "通信欄1", Slot { 0, 61 } }, { "通信欄2", Slot { 1, 61 } }, { "通信欄3", Slot { 2, 61 } },
    { "通信欄4", Slot { 3, 61 } }, { "通信欄5", Slot { 4, 61 } }, { "通信欄6", Slot { 5, 61 } },
    { "通信欄7", Slot { 6, 61 } },
    { "支払期限を印刷するChBox", &R::prtShrKigen },
    { "支払期限の選択Index", &R::shrKigenIndex },
    { "支払期限日付", &R::shrKigenDay },
    { "会社識別コード", Txt { &R::kaishaCd, 6 } },
    { "プリンターメーカー名", Txt { &R::printerMaker, 41 } },
    { "プリンター機種名", Txt { &R::printerModel, 41 } },
    { "MT用敬称Index", &R::mtKshIndex },
    { "印紙基準金額", &R::inshiKijun },
    { "基本モジュール幅", &R::moduleWidth },
    { "モジュール調整", &R::moduleAdj },
    { "解像度", Txt { &R::kaizoudo, 21 } },
    { "給紙方向", Txt { &R::kyushi, 7 } },
    { "トナー濃度", Txt { &R::toner, 21 } },
    { "データID", Txt { &R::dataId, 3 } },
    { "ご依頼人住所を印刷しないChBox", &R::noIraininAddr },
    { "住所1", Txt { &R::address1, 41 } },
    { "住所2", Txt { &R::address2, 41 } },
};
// clang-format on
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 77);

// Slot entries hold an index instead of a member pointer, and the table reaches the array element
// through this function. The index is not checked here, so Slot numbers in kKeys must stay within
// 0 to 6, the bounds of the seven-element array.
QString &tsushin(R &r, int index)
{
    return r.tsushin[size_t(index)];
}

const jkncodec::Table<R> kTable { kKeys, &tsushin };

} // namespace

namespace d040jkn
{

QByteArray Pack(const StD040PrntJkn &rec, int32_t formNo)
{
    return jkncodec::Pack(kTable, rec, formNo);
}

bool Unpack(const QByteArray &blob, StD040PrntJkn &rec, int32_t &formNo, QString &error)
{
    // Decoding works on a copy, so a blob that fails halfway cannot leave rec half filled. Fields
    // not reset below start from the caller's values. formNo and error go straight to the codec
    // and do not have this protection.
    StD040PrntJkn r = rec;
    // Keys that came later into the format start from their defaults.
    r.shrKigenIndex = 0;
    // This default and those of inshiKijun (31500) and moduleWidth (16) differ from the 0 a newly
    // built record holds, so the resets cannot be replaced by the struct's own initialisers.
    r.shrKigenDay = 99999999;
    r.kaishaCd.clear();
    r.printerMaker.clear();
    r.printerModel.clear();
    r.mtKshIndex = 0;
    r.inshiKijun = 31500;
    r.moduleWidth = 16;
    r.moduleAdj = 0;
    r.kaizoudo.clear();
    r.kyushi.clear();
    r.toner.clear();
    r.dataId.clear();
    if (!jkncodec::Unpack(kTable, blob, r, formNo, error))
        return false;
    // Reached only after the whole blob was read.
    rec = r;
    return true;
}

int TextLimit(const QString &key)
{
    // For example, 条件名称 has width 51 and gives 50, while 備考欄Index is a number and gives 0.
    return jkncodec::TextLimit(kTable, key);
}

} // namespace d040jkn
