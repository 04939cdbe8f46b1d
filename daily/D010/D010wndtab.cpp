// TD010WndFrm: the estimate's tables of the window base (items, reference
// windows, jumps, function keys, pop-up menus).

#include "daily/D010/D010wnd.h"

#include "daily/D010/D010proc.h"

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
    // The edition "4" looks its customers up among the consumers and keeps a
    // product text that names no product as a free entry.
    const unsigned productLines = 1u << 1;
    const unsigned otherLines = ~productLines;
    const unsigned productFlags = W::RefLine | W::RefProduct | (edition4 ? W::RefFreeText : 0u);
    // clang-format off
    t.refs = {
        { 1009, 0,            edition4 ? 4 : 2,    edition4 ? 18024 : 0, 0 },
        { 1013, productLines, edition4 ? 25 : 105, 0x100,  productFlags },
        { 1013, otherLines,   3,                   18064,  W::RefLine | W::RefPhrase | W::RefKeepKey },
        { 1041, 0,            edition4 ? 24 : 6,   edition4 ? 0 : 0x100, W::RefRepaintLines },
        { 1062, 0,            8,                   0x100,  W::RefWithCustomer },
        { 2032, 0,            4,                   2032,   0 },
    };
    // clang-format on
    return t;
}

// The edition "4" looks a product up among the classes of the search
// pattern of setting 4037 when it names one that is shown.
void TD010WndFrm::RefListOf(int item, int lineKind, int &kind, int &option) const
{
    if (!m_edition4 || item != 1013 || lineKind != 1)
        return;
    QString pattern;
    Proc()->GetKinouStt(4037, pattern);
    const long n = pattern.trimmed().toLong();
    if (n != 0 && D010Proc()->ExistKmkCd(n)) {
        kind = 4;
        option = int(n);
    }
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
    return SlipKeys({
        { Qt::Key_F6,  false, 5,  key(&TD010WndFrm::F6_Proc)        },  // presets
        { Qt::Key_F11, true,  22, key(&TD010WndFrm::F11S_Proc)      },  // function settings
    });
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
    return HeadPopupStart() + QList<PopupEntry> {
        { "Okimari",    "おきまり(&O)",     5,  0,          0 },
        { "Kensaku2",   "検索(&S)",         6,  0,          0 },
        { "Dentaku2",   "電卓(&T)",         19, 0,          0 },
        { "Insatu2",    "印刷(&P)",         7,  0,          0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Daityo2",    "台帳(&M)",         4,  0,          0 },
        { "Mototyo",    "元帳(&L)",         20, 0,          0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "UrgDnpy",    "売上伝票作成(&I)", -1, kMakeSales, 0 },
        { "JchDnpy",    "受注伝票作成(&C)", -1, kMakeOrder, 0 },
        { nullptr,      nullptr,            -1, 0,          0 },
        { "Codehenkou", "コード変更(&A)",   13, 0,          0 },
    } + HeadPopupEnd();
    // clang-format on
}

bool TD010WndFrm::IsCommandMasked(long command) const
{
    // A sales slip is made from an estimate that is, or is about to be, saved.
    if (command == kMakeSales || command == kMakeOrder)
        return m_shownSlip.IsNew() && !m_shownSlip.Modified();
    return false;
}

void TD010WndFrm::RunCommand(long command)
{
    if (command == kMakeSales)
        MakeUrgDnpy();
    else if (command == kMakeOrder)
        MakeJchDnpy();
}
