// TD020WndFrm: the order's tables of the window base (items, reference
// windows, jumps, function keys, pop-up menus).

#include "daily/D020/D020wnd.h"

// ---------------------------------------------------------------------------
// Items

const TSlipWnd::WndItems &TD020WndFrm::Items() const
{
    static const WndItems items = [] {
        WndItems t;
        t.product = 1013;
        t.productName = 1014;
        t.warehouse = 1032;
        t.pack = 1028;
        t.quantity = 1087;
        t.unitPrice = 1088;
        t.numberRefKind = 16;
        t.taxCombo = 1012;
        t.slipDate = 19002;
        t.lineTax = 1129;
        t.footTotal = 2022;
        t.billing = 1187;
        t.firstFocus = { 1041, 1042, 1062, 1063, 19001 };
        t.headDates = { 19002 };
        t.numberCells = { 1087, 1088, 10024, 1086, 1028, 2026, 2025 };
        t.uncheckedCells = { 2030, 2031 };
        t.repaintLinesAfter = { 1012, 1041, 1187, 19002 };
        t.discountSigned = { 2026 };
        // A copy under a new number starts without the estimate it came
        // from and without what sales slips delivered of its lines.
        t.headLinks = { 18001, 2006 };
        t.lineLinks = { 2006, 19053 };
        t.clipAlways = { 1129, 2003, 1089, 1091, 1092, 1093 };
        t.clipWhenOpen = { 2023, 2024, 2025 };
        // The tax column shows the tax of a tax line.
        t.shownAs = { { 2034, 2025, 8 } };
        const unsigned productLines = 1u << 1;
        const unsigned otherLines = ~productLines;
        // clang-format off
        t.refs = {
            { 1009,  0,            2,   0,      0 },
            { 1013,  productLines, 105, 0x100,  RefLine | RefProduct },
            { 1013,  otherLines,   3,   19007,  RefLine | RefPhrase | RefKeepKey },
            { 1032,  0,            11,  0x100,  RefLine | RefKeepKey },
            { 1041,  0,            6,   0x100,  RefRepaintLines },
            { 1062,  0,            8,   0x100,  RefWithCustomer },
            { 1187,  0,            6,   0x100,  RefRepaintLines },
            { 2032,  0,            4,   2032,   0 },
            { 18001, 0,            15,  0,      RefSource },
        };
        // clang-format on
        return t;
    }();
    return items;
}

QList<TSlipWnd::Jump> TD020WndFrm::JumpTable() const
{
    // clang-format off
    return {
        { 1013, true,  "C010", nullptr, 1013 },
        { 1041, false, "C020", nullptr, 1041 },
        { 1062, false, "C060", nullptr, 1062 },
        { 1187, false, "C020", nullptr, 1041 },
        { 2032, false, "B040", "2032",  2032 },
    };
    // clang-format on
}

// ---------------------------------------------------------------------------
// Keys and pop-up menus

QList<TSlipWnd::KeyEntry> TD020WndFrm::KeyTable() const
{
    auto key = [](auto proc) { return static_cast<KeyProc>(proc); };
    // clang-format off
    return SlipKeys({
        { Qt::Key_F6,  false, 5,  key(&TD020WndFrm::F6_Proc)        },  // presets
        { Qt::Key_F11, false, 10, key(&TD020WndFrm::F11_Proc)       },  // carry forward
        { Qt::Key_F2,  true,  13, &TSlipWnd::DropShiftF2            },  // code change
        { Qt::Key_F11, true,  22, key(&TD020WndFrm::F11S_Proc)      },  // function settings
    });
    // clang-format on
}

QList<TSlipWnd::PopupEntry> TD020WndFrm::PopupTable(int menu) const
{
    if (menu == 0)
        return GridPopup();
    // clang-format off
    return HeadPopupStart() + QList<PopupEntry> {
        { "Okimari",   "おきまり(&O)", 5,  0, 0 },
        { "Kensaku2",  "検索(&S)",     6,  0, 0 },
        { "Dentaku2",  "電卓(&T)",     19, 0, 0 },
        { "Insatu2",   "印刷(&P)",     7,  0, 0 },
        { nullptr,     nullptr,        -1, 0, 0 },
        { "Daityo2",   "台帳(&M)",     4,  0, 0 },
        { "Mototyo",   "元帳(&L)",     20, 0, 0 },
        { nullptr,     nullptr,        -1, 0, 0 },
        { "Haraidasi", "払出(&H)",     10, 0, 0 },
    } + CodeChangePopup() + HeadPopupEnd();
    // clang-format on
}
