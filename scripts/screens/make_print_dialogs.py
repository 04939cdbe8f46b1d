#!/usr/bin/env python3
"""Writes the screens of the sales print dialogs: D042 (print dialog) and
D044 / D045 (payment-slip settings).

D044 and D045 share the own-company block, the print switches and the message lines;
D045 puts them on the first page of a page control and adds the page of the
collection settings. Run after changing the layout; the JSON is what the
program reads."""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "resources" / "screens"


def c(cls, kind, item, index, x, y, w, h=1, label=None, **more):
    d = {"class": cls, "area": 0, "kind": kind, "item": item, "index": index, "pos": [x, y], "size": [w, h]}
    if label is not None:
        d["label"] = label
    d.update(more)
    return d


def lbl(kind, item, x, y, w, text, index=0, **more):
    return c("TLabel", kind, item, index, x, y, w, label=text, **more)


def edit(kind, item, x, y, w, nbytes, **more):
    return c("TLEdit", kind, item, 1, x, y, w, bytes=nbytes, **more)


def common(dy, page=None, with_mt=False):
    """Sections 2, 3 and 4 from row dy."""
    p = {"page": [99006, page]} if page is not None else {}
    y = dy
    out = [
        c("TGroupBox", 2, 0, 0, 1, y, 86, 7, "払込取扱票に印刷する自社情報", **p),
        c("TZelCheckBox", 2, 20092, 0, 3, y + 1, 30, label="自社固有情報を印刷する", **p),
        lbl(2, 20082, 3, y + 2, 12, "加入者名", **p),
        c("TZelComboBox", 2, 20082, 1, 16, y + 2, 18, list=["自社名称", "自社名称２", "任意入力"], codes=[1, 2, 3], **p),
        lbl(2, 20104, 36, y + 2, 8, "名称１", **p), edit(2, 20104, 45, y + 2, 40, 40, **p),
        lbl(2, 20105, 36, y + 3, 8, "名称２", **p), edit(2, 20105, 45, y + 3, 22, 20, **p),
        lbl(2, 20076, 3, y + 4, 12, "都道府県名", **p), edit(2, 20076, 16, y + 4, 8, 6, **p),
        lbl(2, 20077, 3, y + 5, 12, "口座番号", **p), edit(2, 20077, 16, y + 5, 7, 5, **p),
        lbl(2, 20078, 24, y + 5, 2, "-", **p), edit(2, 20078, 26, y + 5, 3, 1, **p),
        lbl(2, 20079, 30, y + 5, 2, "-", **p), edit(2, 20079, 32, y + 5, 9, 7, **p),
        lbl(2, 20080, 44, y + 5, 14, "私製承認番号", **p), edit(2, 20080, 59, y + 5, 4, 2, **p),
        lbl(2, 20081, 64, y + 5, 2, "第", **p), edit(2, 20081, 66, y + 5, 8, 6, **p),
        lbl(2, 20081, 75, y + 5, 2, "号", index=2, **p),
    ]
    if with_mt:
        out += [lbl(2, 99027, 3, y + 6, 12, "MT用敬称", **p),
                c("TZelComboBox", 2, 99027, 1, 16, y + 6, 8, **p)]
    y += 8
    out += [
        c("TGroupBox", 3, 0, 0, 1, y, 86, 2, "印刷する項目", **p),
        c("TZelCheckBox", 3, 20093, 0, 3, y + 1, 20, label="金額を印刷する", **p),
        c("TZelCheckBox", 3, 20094, 0, 25, y + 1, 24, label="伝票番号を印刷する", **p),
        c("TZelCheckBox", 3, 20095, 0, 51, y + 1, 24, label="印刷日付を印刷する", **p),
    ]
    y += 3
    out += [
        c("TGroupBox", 4, 0, 0, 1, y, 86, 10, "通信欄", **p),
        c("TZelCheckBox", 4, 20096, 0, 3, y + 1, 24, label="通信欄を印刷する", **p),
        c("TZelCheckBox", 4, 20097, 0, 30, y + 1, 26, label="支払期限を印刷する", **p),
    ]
    for n in range(7):
        out += [lbl(4, 20085 + n, 3, y + 2 + n, 6, f"{n + 1}行目", **p), edit(4, 20085 + n, 10, y + 2 + n, 62, 60, **p)]
    return out, y + 11


def buttons(y):
    return [
        c("TZelButton", 5, 99001, 0, 42, y, 14, label="OK (F12)"),
        c("TZelButton", 5, 99002, 0, 57, y, 14, label="キャンセル (Esc)"),
        c("TZelButton", 5, 99003, 0, 72, y, 14, label="ヘルプ (F1)"),
    ]


def screen(code, caption, w, h, controls):
    return {"screen": code, "caption": caption,
            "layouts": [{"name": "標準", "size": [w, h], "controls": controls}]}


def write(code, data):
    text = json.dumps(data, ensure_ascii=False, indent=1)
    (OUT / f"{code}.json").write_text(text + "\n", encoding="utf-8")


def d042():
    chk = lambda kind, item, x, y, w, text, **m: c("TZelCheckBox", kind, item, 0, x, y, w, label=text, **m)
    vlist = lambda kind, item, x, y, w, entries: c("TZelComboBox", kind, item, 1, x, y, w,
                                                   list=entries, codes=list(range(1, len(entries) + 1)))
    ctl = [
        lbl(1, 70053, 2, 0, 12, "印刷条件"),
        c("TZelEditCmbBox", 1, 70053, 1, 15, 0, 40, bytes=50),
        chk(1, 20103, 58, 0, 30, "表示中の伝票のみ印刷する"),
        lbl(2, 1175, 2, 1, 12, "様式"),
        c("TZelComboBox", 2, 1175, 1, 15, 1, 40),
        c("TZelButton", 2, 99008, 0, 58, 1, 30, label="払込取扱票の設定..."),
        c("TGroupBox", 4, 0, 0, 1, 3, 88, 9, "印刷内容"),
        chk(4, 20061, 3, 4, 26, "自社情報を印刷する"),
        c("TZelButton", 4, 99007, 0, 30, 4, 14, label="詳細設定..."),
        chk(4, 20001, 47, 4, 40, "伝票番号を印刷する"),
        chk(4, 1013, 3, 5, 42, "商品コードを印刷する"),
        chk(4, 13009, 47, 5, 40, "得意先(発送先)の担当者名を印刷する"),
        chk(4, 20075, 3, 6, 42, "単価が0の時も単価を印刷する"),
        chk(4, 20063, 47, 6, 40, "税額が0の時も税額を印刷する"),
        chk(4, 20065, 3, 7, 42, "納品書に金額を印刷する"),
        chk(4, 20064, 47, 7, 40, "発送先を納品書の宛先にする"),
        chk(4, 20066, 3, 8, 42, "発送先を物品受領書の宛先にする"),
        chk(4, 20074, 47, 8, 40, "物品受領書で得意先を右側に印刷する"),
        chk(4, 20067, 3, 9, 42, "発送先を欄外に印刷する"),
        chk(4, 20100, 47, 9, 40, "請求先を領収書の宛先にする"),
        chk(4, 20108, 3, 10, 42, "領収証の控えを印刷する"),
        lbl(4, 20062, 47, 10, 10, "備考欄"),
        vlist(4, 20062, 58, 10, 22, ["税区分", "明細の備考", "印刷しない"]),
        c("TGroupBox", 5, 0, 0, 1, 13, 88, 3, "統一伝票"),
        lbl(5, 20098, 3, 14, 16, "数量の端数処理"),
        vlist(5, 20098, 20, 14, 14, ["切り捨て", "切り上げ", "四捨五入"]),
        chk(5, 20099, 47, 14, 40, "発送先を統一伝票の宛先にする"),
        chk(5, 20101, 3, 15, 60, "外税の消費税額を明細行に印刷する"),
        c("TGroupBox", 6, 0, 0, 1, 17, 88, 4, "請求日・摘要"),
        lbl(6, 20068, 3, 18, 10, "請求日"),
        vlist(6, 20068, 14, 18, 18, ["伝票日付", "任意の日付", "印刷しない"]),
        c("TDTPickerEx", 6, 2008, 1, 34, 18, 16),
        c("TZelCheckBox", 6, 70110, 1, 58, 18, 28, label="敬称の位置を固定する"),
        lbl(6, 20069, 3, 19, 10, "摘要"),
        vlist(6, 20069, 14, 19, 18, ["伝票の摘要", "任意の摘要", "印刷しない"]),
        c("TZelEditCmbBox", 6, 20013, 1, 34, 19, 40, bytes=30),
        c("TPanel", 1, 70000, 1, 2, 21, 5, 2),
        lbl(7, 1179, 8, 22, 7, "プリンター"),
        c("TLabel", 7, 1179, 1, 15, 22, 73, label=""),
        c("TZelCheckBox", 7, 20102, 0, 2, 23, 30, label="発送済みをマークする", visible=False),
    ]
    keys = [(99001, "印刷 (F12)"), (99002, "プレビュー (F7)"), (99009, "PDF (F8)"), (99003, "プリンター設定 (F6)"),
            (99004, "条件保存 (F3)"), (99005, "条件削除 (F4)"), (99006, "キャンセル (Esc)"), (99007, "ヘルプ (F1)")]
    for n, (item, text) in enumerate(keys):
        ctl.append(c("TZelButton", 8, item, 0, 2 + (n % 4) * 22, 24 + n // 4, 21, label=text))
    return screen("D042", "印刷", 90, 26, ctl)


def main():
    write("D042", d042())
    body, end = common(0)
    write("D044", screen("D044", "払込取扱票の設定", 88, end + 2, body + buttons(end)))

    tab = c("TTabCtrlEx", 10, 99006, 1, 0, 0, 88, 0, list=["自社情報・通信欄", "収納代行"])
    body, end = common(2, page=0, with_mt=True)
    tab["size"][1] = end
    p = {"page": [99006, 1]}
    y = 2
    second = [
        c("TGroupBox", 6, 0, 0, 1, y, 86, 8, "収納代行の設定", **p),
        lbl(6, 99021, 3, y + 1, 16, "支払期限", **p),
        c("TZelComboBox", 6, 99021, 1, 20, y + 1, 24, **p),
        c("TDTPickerEx", 6, 13032, 1, 46, y + 1, 16, **p),
        lbl(6, 99023, 3, y + 2, 16, "会社識別コード", **p), edit(6, 99023, 20, y + 2, 8, 5, **p),
        lbl(6, 3195, 46, y + 2, 10, "データID", **p), edit(6, 3195, 57, y + 2, 4, 2, **p),
        lbl(6, 99025, 3, y + 3, 16, "プリンターメーカー", **p), edit(6, 99025, 20, y + 3, 42, 40, **p),
        lbl(6, 99026, 3, y + 4, 16, "プリンター機種", **p), edit(6, 99026, 20, y + 4, 42, 40, **p),
        c("TZelButton", 6, 99004, 0, 20, y + 6, 30, label="印紙・バーコード設定...", **p),
    ]
    y += 9
    second += [
        c("TGroupBox", 7, 0, 0, 1, y, 86, 4, "プリンターの設定", **p),
        lbl(7, 99028, 3, y + 1, 16, "解像度", **p), edit(7, 99028, 20, y + 1, 22, 20, **p),
        lbl(7, 99029, 3, y + 2, 16, "給紙方向", **p), edit(7, 99029, 20, y + 2, 8, 6, **p),
        lbl(7, 99030, 3, y + 3, 16, "トナー濃度", **p), edit(7, 99030, 20, y + 3, 22, 20, **p),
    ]
    y += 5
    second += [
        c("TGroupBox", 8, 0, 0, 1, y, 86, 7, "ご依頼人住所", **p),
        c("TZelCheckBox", 8, 99032, 1, 3, y + 1, 40, label="ご依頼人住所を印刷しない", **p),
        lbl(8, 99034, 3, y + 2, 16, "代わりの表示１", **p), edit(8, 99034, 20, y + 2, 42, 40, **p),
        lbl(8, 99035, 3, y + 3, 16, "代わりの表示２", **p), edit(8, 99035, 20, y + 3, 42, 40, **p),
        lbl(0, 99033, 3, y + 4, 82, "", **p),
        lbl(0, 99036, 5, y + 5, 40, "", **p),
        lbl(0, 99037, 46, y + 5, 40, "", **p),
    ]
    write("D045", screen("D045", "払込取扱票の設定", 88, end + 2, [tab] + body + second + buttons(end)))


if __name__ == "__main__":
    main()
