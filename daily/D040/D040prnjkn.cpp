#include "daily/D040/D040prnjkn.h"

#include "platform/managers/PrintJknBlob.h"
#include "base/Cp932.h"

#include <QByteArray>

#include <variant>

namespace
{

using Flag = uint8_t StD040PrntJkn::*;
using I16 = int16_t StD040PrntJkn::*;
using I32 = int32_t StD040PrntJkn::*;
struct Txt {
    QString StD040PrntJkn::*member;
    int width; // with the terminating zero
};
struct Tsushin {
    int index;
};
struct FormNo {};
using Target = std::variant<Flag, I16, I32, Txt, Tsushin, FormNo>;

struct Key {
    const char *key;
    Target target;
};

using R = StD040PrntJkn;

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
    { "通信欄1", Tsushin { 0 } }, { "通信欄2", Tsushin { 1 } }, { "通信欄3", Tsushin { 2 } },
    { "通信欄4", Tsushin { 3 } }, { "通信欄5", Tsushin { 4 } }, { "通信欄6", Tsushin { 5 } },
    { "通信欄7", Tsushin { 6 } },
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

QString fit(const QString &text, int width)
{
    return cp932::cut(text, width - 1);
}

template <class... Ts>
struct Overload : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overload(Ts...) -> Overload<Ts...>;

} // namespace

namespace d040jkn
{

QByteArray Pack(const StD040PrntJkn &rec, int32_t formNo)
{
    prtjkn::Writer w;
    for (const Key &k : kKeys) {
        const QString key = QString::fromUtf8(k.key);
        std::visit(Overload {
                       [&](Flag m) { w.addInt(key, rec.*m ? 1 : 0); },
                       [&](I16 m) { w.addInt(key, int32_t(rec.*m)); },
                       [&](I32 m) { w.addInt(key, rec.*m); },
                       [&](Txt t) { w.addText(key, fit(rec.*(t.member), t.width)); },
                       [&](Tsushin t) { w.addText(key, fit(rec.tsushin[size_t(t.index)], 61)); },
                       [&](FormNo) { w.addInt(key, formNo); },
                   },
            k.target);
    }
    return w.finish();
}

bool Unpack(const QByteArray &blob, StD040PrntJkn &rec, int32_t &formNo, QString &error)
{
    const auto items = prtjkn::Read(blob, error);
    if (!items)
        return false;
    StD040PrntJkn r = rec;
    // Keys that came later into the format start from their defaults.
    r.shrKigenIndex = 0;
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
    int32_t number = formNo;
    for (const Key &k : kKeys) {
        const prtjkn::Item *it = prtjkn::Find(*items, QString::fromUtf8(k.key));
        const bool isInt = it && it->type == prtjkn::kInt;
        QString text;
        if (it && it->type == prtjkn::kText) {
            bool valid = true;
            text = cp932::decode(it->text, &valid);
            // A broken byte reads as '?', which saves back as it reads.
            if (!valid)
                text.replace(QChar::ReplacementCharacter, QLatin1Char('?'));
        }
        std::visit(Overload {
                       [&](Flag m) {
                           if (isInt)
                               r.*m = it->value != 0 ? 1 : 0;
                       },
                       [&](I16 m) {
                           if (isInt)
                               r.*m = int16_t(it->value & 0xFFFF);
                       },
                       [&](I32 m) {
                           if (isInt)
                               r.*m = it->value;
                       },
                       [&](Txt t) { r.*(t.member) = fit(text, t.width); },
                       [&](Tsushin t) { r.tsushin[size_t(t.index)] = fit(text, 61); },
                       [&](FormNo) {
                           if (isInt)
                               number = it->value;
                       },
                   },
            k.target);
    }
    rec = r;
    formNo = number;
    return true;
}

int TextLimit(const QString &key)
{
    for (const Key &k : kKeys) {
        if (QString::fromUtf8(k.key) != key)
            continue;
        if (auto *t = std::get_if<Txt>(&k.target))
            return t->width - 1;
        if (std::holds_alternative<Tsushin>(k.target))
            return 60;
    }
    return 0;
}

} // namespace d040jkn
