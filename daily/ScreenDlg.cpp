/*
 * Gives dialogs one way to reach the controls of a generated screen by section, item and index.
 * BuildScreen has to run first: it creates the generator that the accessors go through, and
 * without it they do nothing or give an empty value. Standard keys and button clicks end in the
 * virtual Ok, Cancel and Help, which a derived dialog overrides. On this rest the digit checks of
 * the payment number boxes, the preset texts and lists of the collection screen and the stamp
 * settings dialog.
 */
#include "daily/ScreenDlg.h"

#include "base/CDecimal.h"
#include "daily/D046dlg.h"
#include "framework/FuncWnd.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QComboBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

TScreenDlg::TScreenDlg(QWidget *owner, const QString &caption)
    : TZelFormCore(owner, Qt::Dialog)
{
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
}

TScreenDlg::~TScreenDlg() = default;

bool TScreenDlg::BuildScreen(const QString &code, long layout)
{
    m_gen = std::make_unique<TSurfaceGenerator>();
    if (m_gen->CreateDisplay(code, layout, 0, this, false) == 0) {
        // As large as the screen, not as the size set before it was built.
        funcwnd::FitFrameSize(this, m_gen->NeededSize());
        return true;
    }
    // With the generator gone, Ctrl gives null and the text and value helpers skip their work, so
    // the dialog can still be used until the posted Finish closes it.
    m_gen.reset();
    ShowMsg(QStringLiteral("0000E_OUTOFMEMORY"));
    win::PostCall(this, [this] { Finish(mrCancel); });
    return false;
}

QWidget *TScreenDlg::Ctrl(long section, long item, long index) const
{
    if (!m_gen)
        return nullptr;
    QWidget *w = nullptr;
    long col = 0;
    if (m_gen->GetCtrlObject(0, section, item, index, w, col) != 0)
        return nullptr;
    return w;
}

void TScreenDlg::GrowFor(long section, long item, long index)
{
    QWidget *w = Ctrl(section, item, index);
    if (!w)
        return;
    // QRect::right() is the last pixel inside: a control at x 300, 80 wide, has right 379 and asks
    // for a width of 394.
    const QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
    grow(r.right() + 15, r.bottom() + 35);
}

void TScreenDlg::GrowToScreen()
{
    // Zero asks for nothing beyond the current size, so only the scroll area's content decides.
    grow(0, 0);
}

void TScreenDlg::grow(int wide, int high)
{
    // The whole generated area, so that no scroll bar is needed.
    if (auto *view = findChild<QScrollArea *>(); view && view->widget()) {
        const QPoint at = view->mapTo(this, QPoint(0, 0));
        // The frame counts on both sides, with 4 pixels to spare: a frame width of 1 adds 6.
        const int frame = 2 * view->frameWidth() + 4;
        wide = qMax(wide, at.x() + view->widget()->width() + frame);
        high = qMax(high, at.y() + view->widget()->height() + frame);
    }
    // Within the screen: a taller screen scrolls inside the dialog, beside its scroll bar.
    const QSize want(qMax(width(), wide), qMax(height(), high));
    funcwnd::FitFrameSize(this, want);
    // A height still short of the wanted one means that the content will scroll, so the width is
    // asked for again with room for the vertical scroll bar.
    if (height() < want.height())
        funcwnd::FitFrameSize(this, want + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0));
}

bool TScreenDlg::Checked(long section, long item, long index) const
{
    // A missing control gives an empty text and so counts as not checked.
    return Text(section, item, index).trimmed() == QLatin1String("1");
}

void TScreenDlg::SetChecked(long section, long item, bool on, long index)
{
    SetText(section, item, on ? QStringLiteral("1") : QStringLiteral("0"), index);
}

long TScreenDlg::ListValue(long section, long item) const
{
    qint64 v = 0;
    // The selection is tested first, so that an empty list gives -1 and not a value left from
    // elsewhere. The generator holds values times 10000: code 3 comes back as 30000.
    if (!m_gen || ListIndex(section, item) < 0 || m_gen->GetValue(0, section, item, 1, -1, v) != 0)
        return -1;
    return long(v / 10000);
}

void TScreenDlg::SetListValue(long section, long item, long value)
{
    if (m_gen)
        (void)m_gen->SetValue(0, section, item, 1, -1, qint64(value) * 10000);
}

void TScreenDlg::RemoveListValue(long section, long item, long value)
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(section, item));
    if (!c)
        return;
    // The loop below selects every entry in turn; with the signals blocked, the dialog's change
    // handlers do not run for these passing selections.
    const QSignalBlocker quiet(c);
    const int current = c->currentIndex();
    // Each entry carries its code itself, so that the removal shifts no code.
    for (int i = 0; i < c->count(); ++i) {
        // ListValue answers only for the selected entry, so each must be selected to learn its
        // code.
        c->setCurrentIndex(i);
        c->setItemData(i, qlonglong(ListValue(section, item)));
    }
    c->setCurrentIndex(current);
    // The entry is found by its stored code, not its position; a code not in the list removes
    // nothing. If the removed entry was the selected one, Qt picks another, and no signal tells of
    // it.
    if (const int at = c->findData(qlonglong(value)); at >= 0)
        c->removeItem(at);
}

int TScreenDlg::ListIndex(long section, long item) const
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(section, item));
    return c ? c->currentIndex() : -1;
}

void TScreenDlg::SetListIndex(long section, long item, int index)
{
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(section, item))) {
        // Setting the index from code raises no change signal, so a caller that needs dependent
        // controls updated does that itself.
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(index);
    }
}

QString TScreenDlg::Text(long section, long item, long index) const
{
    QString t;
    if (m_gen)
        (void)m_gen->GetText(0, section, item, index, -1, t);
    return t;
}

void TScreenDlg::SetText(long section, long item, const QString &text, long index)
{
    if (m_gen)
        (void)m_gen->SetText(0, section, item, index, -1, text);
}

void TScreenDlg::Enable(long section, long item, bool on)
{
    if (m_gen)
        (void)m_gen->SetEnabled(0, section, item, -1, on, -1);
}

bool TScreenDlg::IsEnabled(long section, long item, long index) const
{
    const QWidget *w = Ctrl(section, item, index);
    return w && w->isEnabled();
}

bool TScreenDlg::IsDefinedVisible(long section, long item, long index) const
{
    if (!Ctrl(section, item, index))
        return false;
    const TScreenDef &def = m_gen->Definition();
    const long layout = m_gen->Layout();
    // The layout number is checked before it indexes the list, as QList::at() must not be given an
    // index out of range.
    if (layout < 0 || layout >= def.layouts.size())
        return false;
    // The definition is asked and not the widget, because Qt reports a control on a hidden page as
    // not visible.
    for (const TScreenCtrlDef &c : def.layouts.at(layout).controls)
        if (c.area == 0 && c.kind == section && c.item == item && c.index == index)
            return c.visible;
    return false;
}

void TScreenDlg::Focus(long section, long item, long index)
{
    QWidget *w = Ctrl(section, item, index);
    if (!w)
        return;
    // A control on another page of a page control: that page first.
    if (!w->isVisibleTo(this) && m_gen->Layout() >= 0) {
        for (const TScreenCtrlDef &c : m_gen->Definition().layouts.at(m_gen->Layout()).controls)
            if (c.area == 0 && c.kind == section && c.item == item && c.index == index && c.tabItem != 0)
                (void)m_gen->SetValue(0, 0, c.tabItem, 1, -1, qint64(c.tabPage) * 10000);
    }
    w->setFocus(Qt::OtherFocusReason);
}

bool TScreenDlg::StdButtonClick(QObject *sender, long section, long ok, long cancel, long help)
{
    long from = 0;
    const long item = ItemOf(sender, &from);
    // The section must match too, since the same item number may stand in another section.
    if (item == 0 || from != section)
        return false;
    // Calls through these member pointers are still virtual, so the derived dialog's Ok, Cancel or
    // Help runs.
    const std::pair<long, void (TScreenDlg::*)()> buttons[]
        = { { ok, &TScreenDlg::Ok }, { cancel, &TScreenDlg::Cancel }, { help, &TScreenDlg::Help } };
    for (const auto &[code, command] : buttons)
        if (code != 0 && code == item) {
            (this->*command)();
            return true;
        }
    return false;
}

long TScreenDlg::ItemOf(const QObject *sender, long *section) const
{
    long area = 0, kind = 0, item = 0, index = 0;
    if (!m_gen || m_gen->GetKmkCd(area, kind, item, index, sender, -1) != 0)
        return 0;
    // Written only when the sender is found, so callers start their variable at 0.
    if (section)
        *section = kind;
    return item;
}

bool TScreenDlg::ListOpen(const QWidget *w)
{
    const auto *c = qobject_cast<const QComboBox *>(w);
    return c && c->view() && c->view()->isVisible();
}

bool TScreenDlg::AnyListOpen(std::initializer_list<std::pair<long, long>> items) const
{
    for (const auto &[section, item] : items)
        if (ListOpen(Ctrl(section, item)))
            return true;
    return false;
}

void TScreenDlg::StdKeys(
    int &key, Qt::KeyboardModifiers shift, std::initializer_list<std::pair<long, long>> lists)
{
    if (!KeysOn(shift))
        return;
    switch (key) {
    case Qt::Key_Escape:
        // The key is left as it is, so that the list itself can still take Esc and close.
        if (AnyListOpen(lists))
            return;
        // Zero marks the key as used; it is set before Cancel runs, as with the other two
        // commands.
        key = 0;
        Cancel();
        break;
    case Qt::Key_F1:
        key = 0;
        Help();
        break;
    case Qt::Key_F12:
        key = 0;
        Ok();
        break;
    default:
        break;
    }
}

void TScreenDlg::ShowMsg(const QString &codeOrText, const QStringList &params)
{
    // A blank text shows nothing, so a caller may pass on an error text without testing it.
    if (!codeOrText.trimmed().isEmpty())
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText, params);
}

void TScreenDlg::OpenHelp(const QString &topic)
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(topic);
}

int TScreenDlg::Ask(const QString &code, const QStringList &params)
{
    return TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), code, params);
}

void TScreenDlg::FillList(long section, long item, const QStringList &entries)
{
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(section, item))) {
        const QSignalBlocker quiet(c);
        c->clear();
        c->addItems(entries);
        // With no entries Qt keeps the index at -1, which ListIndex reports as no selection.
        c->setCurrentIndex(0);
    }
}

namespace
{
// The digits each number box of the payment-slip settings holds.
struct PaymentNumber {
    long item;
    int digits;
};
// CheckPaymentNumbers goes through this table in order, so the order decides which of several
// faulty boxes is reported and gets the focus.
constexpr PaymentNumber kPaymentNumbers[] = { { 20077, 5 }, { 20078, 1 }, { 20079, 7 }, { 20081, 6 } };

// The result 0 means "not a number box"; it also covers an unknown sender, for which ItemOf gives
// 0.
int digitsHeld(long item)
{
    for (const PaymentNumber &n : kPaymentNumbers)
        if (n.item == item)
            return n.digits;
    return 0;
}
} // namespace

void TScreenDlg::PaymentNumberKey(QObject *sender, int &key) const
{
    // Only these two keys are stopped while typing; other characters, pasted ones too, are removed
    // in LeavePaymentNumber.
    if (digitsHeld(ItemOf(sender)) > 0 && (key == Qt::Key_Minus || key == Qt::Key_Space))
        key = 0;
}

void TScreenDlg::LeavePaymentNumber(QObject *sender)
{
    long section = 0;
    const long item = ItemOf(sender, &section);
    const int held = digitsHeld(item);
    if (held == 0)
        return;
    const QString typed = Text(section, item);
    const QString digits = d04x::DigitsOnly(typed);
    // Written back only when something was removed: "12-34" becomes "1234", while "1234" is left
    // alone.
    if (digits != typed)
        SetText(section, item, digits);
    // Nothing is cut off: "123-456" in the five-digit box 20077 stays as "123456" with the
    // message, for the user to correct.
    if (digits.size() > held) {
        ShowMsg(QStringLiteral("D040E_NUMBER_DIGITS"), { QString::number(held) });
        Focus(section, item);
    }
}

bool TScreenDlg::CheckPaymentNumbers(long section)
{
    for (const PaymentNumber &n : kPaymentNumbers) {
        // Only digits count, so "1234-5" passes the five-digit box, and its text is not rewritten
        // here. Empty or short boxes pass too, and boxes the screen lacks are skipped.
        if (Has(section, n.item) && d04x::DigitsOnly(Text(section, n.item)).size() > n.digits) {
            ShowMsg(QStringLiteral("D040E_NUMBER_DIGITS"), { QString::number(n.digits) });
            Focus(section, n.item);
            return false;
        }
    }
    return true;
}

void TScreenDlg::PrepareCollectionScreen()
{
    SetText(0, 99033,
        QStringLiteral(
            "コンビニではプライバシー保護のため、ご依頼人住所を印刷しない運用をお勧めしています。"),
        0);
    SetText(0, 99036, QStringLiteral("(例) 住所等非表示払込書"), 0);
    SetText(0, 99037, QStringLiteral("(例) （払込人住所は非表示にしております）"), 0);
    // FillList selects the first entry, so saved choices for this list and the next must be set
    // after this method.
    FillList(6, 99021,
        { QStringLiteral("回収予定日を使用する"), QStringLiteral("任意の日付を使用する"),
            QStringLiteral("使用しない") });
    FillList(2, 99027, { QStringLiteral("係"), QStringLiteral("口") });
}

void TScreenDlg::EditStampSettings(int32_t &inshi, int32_t &moduleWidth, int32_t &moduleAdj)
{
    TD046DlgFrm dlg(this);
    dlg.InshiKin = inshi;
    _CDecimal width(moduleWidth);
    // The dialog works in whole units and the caller in hundredths: 25 is shown as 0.25, and 0.25
    // is stored as 25 again below.
    width /= 100;
    dlg.ModuleWidth = width;
    dlg.ModuleAdj = moduleAdj;
    if (ShowModalForm(&dlg) != mrOk)
        return;
    inshi = dlg.InshiKin;
    const _CDecimal stored = dlg.ModuleWidth * 100;
    moduleWidth = int32_t(qint64(stored.integerPart()) * stored.sign());
    moduleAdj = dlg.ModuleAdj;
}

namespace d04x
{
// Full-width digits lie outside the compared range and are dropped like any other character.
QString DigitsOnly(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString ProposeDataId(const QStringList &used)
{
    for (int n = 1; n <= 99; ++n) {
        bool taken = false;
        // Comparing as numbers makes "1", "01" and " 1 " the same ID. A text that is no number
        // converts to 0 and blocks nothing: with "01", "2" and "AB" used, the proposal is "03".
        for (const QString &id : used)
            taken = taken || id.trimmed().toInt() == n;
        if (!taken)
            return QString::asprintf("%02d", n);
    }
    return QString();
}
} // namespace d04x
