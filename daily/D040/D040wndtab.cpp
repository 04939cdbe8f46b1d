// TD040WndFrm: the sales slip's tables of the window base (items, reference
// windows, function keys, pop-up menus) and the keys that hand over to
// other functions.

#include "daily/D040/D040wnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/msg/TMMHelper.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"

#include <QStringList>

// ---------------------------------------------------------------------------
// Items

const TSlipWnd::WndItems &TD040WndFrm::Items() const
{
    // Built once, on the first call, and shared by every window of this class. The table must
    // therefore not depend on the state of one window, and the returned reference stays valid
    // until the program ends.
    static const WndItems items = [] {
        WndItems t;
        t.product = 1013;
        t.productName = 1014;
        t.warehouse = 1032;
        t.pack = 1028;
        t.quantity = 1087;
        t.unitPrice = 1088;
        t.numberRefKind = 18;
        t.taxCombo = 1012;
        t.slipDate = 20002;
        t.lineTax = 1129;
        t.footTotal = 2022;
        t.billing = 1187;
        t.firstFocus = { 1041, 1042, 1062, 1063, 20002 };
        t.headDates = { 20002, 2005, 2008, 20010 };
        t.numberCells = { 1087, 1088, 10024, 1086, 1028, 2026, 2025 };
        t.uncheckedCells = { 2030, 2031 };
        t.repaintLinesAfter = { 1012, 1041, 1187, 20002 };
        t.returnSigned = { 1086, 1087 };
        t.discountSigned = { 2026 };
        t.headLinks = { 20060, 2009, 20009, 2006, 20011, 2012 };
        t.lineLinks = { 19001, 19045, 2014, 2012 };
        t.clipAlways = { 1129, 2003, 1089, 1091, 1092, 1093 };
        t.clipWhenOpen = { 2023, 2024, 2025 };
        // The discount column shows the amount on total-discount lines.
        t.shownAs = { { 2034, 2025, 9 } };
        // One bit stands for one kind of line: 2 + 4 = 6 covers kinds 1 and 2, and ~0u << 3 covers
        // 3 and above. Bit 0 is in neither mask. Item 1013 has a row for each mask and one with 0,
        // which names no kind, as in the rows of the other items.
        const unsigned productLines = (1u << 1) | (1u << 2);
        const unsigned textLines = ~0u << 3;
        // clang-format off
        t.refs = {
            { 1009,  0,            2,   0,      0 },
            { 1013,  productLines, 105, 0x100,  RefLine | RefProduct },
            { 1013,  textLines,    3,   20071,  RefLine | RefPhrase | RefKeepKey },
            { 1013,  0,            3,   20071,  RefLine },
            { 1032,  0,            11,  0x100,  RefLine | RefKeepKey },
            { 1041,  0,            6,   0x100,  RefRepaintLines },
            { 1062,  0,            8,   0x100,  RefWithCustomer },
            { 1187,  0,            6,   0x100,  RefRepaintLines },
            { 2032,  0,            4,   2032,   0 },
            { 18001, 0,            15,  0,      RefSource },
            { 19001, 0,            16,  0,      RefSource },
        };
        // clang-format on
        return t;
    }();
    return items;
}

// A new slip date takes the tax-rate class in force; no ship-to, no ship-to name.
void TD040WndFrm::HeadCommitted(int item, const QString &newText)
{
    QString err;
    // The class is set anew only while its index is above 0; at 0 or below a new date leaves it
    // alone. A failure is logged and the date stays committed.
    if (item == 20002 && m_proc->GetHeadIndex(1012) > 0)
        if (m_proc->SetField(1012, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
            qCWarning(lcDaily) << "slip field" << 1012 << "not set:" << err;
    // The text is trimmed first, so a ship-to of spaces alone also counts as none.
    if (item == 1062 && newText.trimmed().isEmpty()) {
        // The stored name is emptied before SetField runs for the same item, so that call already
        // finds it blank.
        m_proc->SetData(1063, 0, 0, QString());
        if (m_proc->SetField(1063, 0, err, 0, 0, QString(), 1) != 0)
            qCWarning(lcDaily) << "slip field" << 1063 << "not set:" << err;
    }
}

// The billing state warning is shown once per window.
bool TD040WndFrm::DispErr(const QString &errText)
{
    // The base shows the message and decides whether to go on. The warning is stopped only after
    // that, and only if the answer was to go on; a refused warning can therefore come up again on
    // the next try.
    const bool goOn = TSlipWnd::DispErr(errText);
    if (goOn && errText.contains(QLatin1String("Z303W_CHANGE_SEIKYUJYOUTAI")))
        m_mm->StopErr(QStringLiteral("Z303W_CHANGE_SEIKYUJYOUTAI"));
    return goOn;
}

// ---------------------------------------------------------------------------
// Keys and pop-up menus

QList<TSlipWnd::KeyEntry> TD040WndFrm::KeyTable() const
{
    // Turns a pointer to a method of this class into the base's KeyProc type, which the table
    // needs. Such a pointer may be called only on an object that really is a TD040WndFrm.
    // DropShiftF2 belongs to TSlipWnd and needs no cast.
    auto key = [](auto proc) { return static_cast<KeyProc>(proc); };
    // clang-format off
    return SlipKeys({
        { Qt::Key_F6,  false, 5,  key(&TD040WndFrm::DropF6)              },  // presets
        { Qt::Key_F11, false, 10, key(&TD040WndFrm::F11_Proc)            },  // deposit
        { Qt::Key_F2,  true,  13, &TSlipWnd::DropShiftF2                 },  // code change
        { Qt::Key_F11, true,  22, key(&TD040WndFrm::F11S_Proc)           },  // function settings
    });
    // clang-format on
}

// Menu 0 is the grid's own menu; any other number gets the head menu.
QList<TSlipWnd::PopupEntry> TD040WndFrm::PopupTable(int menu) const
{
    // clang-format off
    if (menu == 0)
        return GridPopup();
    // The list is joined in the order of the menu: the shared start, the sales slip's entries, the
    // code change, the shared end. The "+" and "-" rows bracket the entries 1200 and 1201, so
    // those two must stay between them.
    return HeadPopupStart() + QList<PopupEntry> {
        { "Kensaku2",    "検索(&S)",     6,  0,    0 },
        { "+SubOkimari", "おきまり(&O)", -1, 0,    0 },
        { "Okimari",     "おきまり(&A)", 5,  1200, 0 },
        { "UriIkt",      "売上一括(&B)", 5,  1201, 0 },
        { "-",           nullptr,        -1, 0,    0 },
        { "Dentaku2",    "電卓(&T)",     19, 0,    0 },
        { "Insatu2",     "印刷(&P)",     7,  0,    0 },
        { nullptr,       nullptr,        -1, 0,    0 },
        { "Daityo2",     "台帳(&M)",     4,  0,    0 },
        { "Motocho",     "元帳(&L)",     20, 0,    0 },
        { "Nyukin",      "入金(&H)",     10, 0,    0 },
        { nullptr,       nullptr,        -1, 0,    0 },
    } + CodeChangePopup() + HeadPopupEnd();
    // clang-format on
}

// ---------------------------------------------------------------------------
// Keys that hand over to other functions

QList<TSlipWnd::Jump> TD040WndFrm::JumpTable() const
{
    // clang-format off
    return {
        { 1013, true,  "C010", nullptr, 1013 },
        { 1041, false, "C020", nullptr, 1041 },
        { 1187, false, "C020", nullptr, 1041 },
        { 1062, false, "C060", nullptr, 1062 },
        { 2032, false, "B040", "2032",  2032 },
    };
    // clang-format on
}
