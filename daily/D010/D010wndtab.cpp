// TD010WndFrm: the estimate's tables of the window base (items, reference
// windows, jumps, function keys, pop-up menus).

#include "daily/D010/D010wnd.h"

// ---------------------------------------------------------------------------
// Items

TSlipWnd::WndItems TD010WndFrm::makeItems(bool edition4)
{
    using W = TSlipWnd;
    W::WndItems t;
    t.product = 1013;
    t.productName = 1014;
    t.pack = 1028;
    t.quantity = 1087;
    t.unitPrice = 1088;
    t.numberRefKind = 15;
    t.taxCombo = 1012;
    t.slipDate = 18002;
    t.lineTax = 1129;
    t.footTotal = 2022;
    t.firstFocus = { 18003, 1041, 1042, 1062, 18002 };
    t.headDates = { 18002, 18006, 18008, 18010, 18011, 18012, 18013, 18014, 18015 };
    t.numberCells = { 1087, 1088, 10024, 1086, 1028, 2026, 2025 };
    t.uncheckedCells = { 2030, 2031 };
    t.repaintLinesAfter = { 1012, 1041, 18002 };
    t.discountSigned = { 2026 };
    t.clipAlways = { 1129, 2003, 1089, 1091, 1092, 1093 };
    t.clipWhenOpen = { 2023, 2024, 2025 };
    // The tax column shows the tax of a tax line.
    t.shownAs = { { 2034, 2025, 8 } };
    // The reference lists have no consumer list: the edition "4" looks its
    // customers and products up in the customer and product lists.
    const unsigned productLines = 1u << 1;
    const unsigned otherLines = ~productLines;
    // clang-format off
    t.refs = {
        { 1009, 0,            edition4 ? 4 : 2,    edition4 ? 18024 : 0, 0 },
        { 1013, productLines, 105,                 0x100,  W::RefLine | W::RefProduct },
        { 1013, otherLines,   3,                   18064,  W::RefLine | W::RefPhrase | W::RefKeepKey },
        { 1041, 0,            6,                   0x100,  W::RefRepaintLines },
        { 1062, 0,            8,                   0x100,  W::RefWithCustomer },
        { 2032, 0,            4,                   2032,   0 },
    };
    // clang-format on
    return t;
}

const TSlipWnd::WndItems &TD010WndFrm::Items() const
{
    static const WndItems items = makeItems(false);
    static const WndItems items4 = makeItems(true);
    return m_edition4 ? items4 : items;
}

QList<TSlipWnd::Jump> TD010WndFrm::JumpTable() const
{
    // clang-format off
    if (m_edition4)
        return {
            { 1041, false, "N010", nullptr, 1041 },
            { 1009, false, "B040", "18024", 1009 },
        };
    return {
        { 1013, true,  "C010", nullptr, 1013 },
        { 1041, false, "C020", nullptr, 1041 },
        { 1062, false, "C060", nullptr, 1062 },
        { 2032, false, "B040", "2032",  2032 },
    };
    // clang-format on
}

// ---------------------------------------------------------------------------
// Keys and pop-up menus

QList<TSlipWnd::KeyEntry> TD010WndFrm::KeyTable() const
{
    auto key = [](auto proc) { return static_cast<KeyProc>(proc); };
    // clang-format off
    return {
        { Qt::Key_F1,  false, 0,  &TSlipWnd::F1_Proc                },  // help
        { Qt::Key_F2,  false, 1,  &TSlipWnd::F2_Proc                },  // save
        { Qt::Key_F3,  false, 2,  &TSlipWnd::F3_Proc                },  // leave search mode
        { Qt::Key_F4,  false, 3,  &TSlipWnd::F4_Proc                },  // delete or cancel
        { Qt::Key_F5,  false, 4,  &TSlipWnd::F5_Proc                },  // master of the field
        { Qt::Key_F6,  false, 5,  key(&TD010WndFrm::F6_Proc)        },  // presets
        { Qt::Key_F7,  false, 6,  &TSlipWnd::F7_Proc                },  // search and copy
        { Qt::Key_F8,  false, 7,  key(&TD010WndFrm::F8_Proc)        },  // print
        { Qt::Key_F9,  false, 8,  &TSlipWnd::F9_Proc                },  // information
        { Qt::Key_F12, false, 11, &TSlipWnd::F12_Proc               },  // close
        { Qt::Key_F2,  true,  13, &TSlipWnd::F2S_Proc               },  // number change
        { Qt::Key_F3,  true,  14, &TSlipWnd::F3S_Proc               },  // insert line
        { Qt::Key_F4,  true,  15, &TSlipWnd::F4S_Proc               },  // delete line
        { Qt::Key_F5,  true,  16, &TSlipWnd::F5S_Proc               },  // redisplay
        { Qt::Key_F6,  true,  17, &TSlipWnd::F6S_Proc               },  // copy line
        { Qt::Key_F7,  true,  18, &TSlipWnd::F7S_Proc               },  // paste line
        { Qt::Key_F8,  true,  19, &TSlipWnd::F8S_Proc               },  // calculator
        { Qt::Key_F9,  true,  20, &TSlipWnd::F9S_Proc               },  // ledger
        { Qt::Key_F11, true,  22, key(&TD010WndFrm::F11S_Proc)      },  // function settings
    };
    // clang-format on
}

QList<TSlipWnd::PopupEntry> TD010WndFrm::PopupTable(int menu) const
{
    QList<PopupEntry> table = popupEntries(menu);
    // The edition "4" has no information or ledger: their entries are not shown.
    if (m_edition4)
        table.removeIf([](const PopupEntry &e) { return e.position == 8 || e.position == 20; });
    return table;
}

QList<TSlipWnd::PopupEntry> TD010WndFrm::popupEntries(int menu)
{
    // clang-format off
    if (menu == 0)
        return GridPopup();
    return {
        { "Toroku2",    "登録(&U)",         1,  0,          0 },
        { "Sakujyo",    "削除(&D)",         3,  0,          0 },
        { "Sinki",      "新規(&F)",         -1, 0,          1 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Mae",        "前伝票(&B)",       -1, 0,          2 },
        { "Tugi",       "次伝票(&N)",       -1, 0,          3 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Jyouhou2",   "情報(&J)",         8,  0,          0 },
        { "Okimari",    "おきまり(&O)",     5,  0,          0 },
        { "Kensaku2",   "検索(&S)",         6,  0,          0 },
        { "Dentaku2",   "電卓(&T)",         19, 0,          0 },
        { "Insatu2",    "印刷(&P)",         7,  0,          0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Daityo2",    "台帳(&M)",         4,  0,          0 },
        { "Mototyo",    "元帳(&L)",         20, 0,          0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "UrgDnpy",    "売上伝票作成(&S)", -1, kMakeSales, 0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Codehenkou", "コード変更(&A)",   13, 0,          0 },
        { "Kinou",      "機能(&K)",         22, 0,          0 },
        { "Saisin",     "最新表示(&R)",     16, 0,          0 },
    };
    // clang-format on
}

bool TD010WndFrm::IsCommandMasked(long command) const
{
    // A sales slip is made from an estimate that is, or is about to be, saved.
    if (command == kMakeSales)
        return iNewDnpy && !iModified;
    return false;
}

void TD010WndFrm::RunCommand(long command)
{
    if (command == kMakeSales)
        MakeUrgDnpy();
}
