/*
 * Turns keys, function bar presses and pop-up menu choices on the slip window into calls of one
 * set of handlers. A key table pairs a key and its Shift state with a bar position and a handler,
 * and the position also selects the rule that masks it. Mask writes the results of those rules to
 * the bar, and running a key reads the bar's mask back, so the bar has to be masked again after a
 * change of slip or focus. A handler can close the window, so after a key or a command m_closed is
 * tested before mask and focus are touched.
 */
#include "daily/SlipWnd.h"

#include "daily/SlipProc.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace
{

bool isNavKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
        || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

// ---------------------------------------------------------------------------
// Masks and function bar

QList<TSlipWnd::KeyEntry> TSlipWnd::KeyTable() const
{
    // clang-format off
    return {
        { Qt::Key_F1,  false, 0,  &TSlipWnd::F1_Proc },   // help
        { Qt::Key_F2,  false, 1,  &TSlipWnd::F2_Proc },   // save
        { Qt::Key_F3,  false, 2,  &TSlipWnd::F3_Proc },   // leave search mode
        { Qt::Key_F4,  false, 3,  &TSlipWnd::F4_Proc },   // delete or cancel
        { Qt::Key_F12, false, 11, &TSlipWnd::F12_Proc },  // close
        { Qt::Key_F3,  true,  14, &TSlipWnd::F3S_Proc },  // insert line
        { Qt::Key_F4,  true,  15, &TSlipWnd::F4S_Proc },  // delete line
        { Qt::Key_F5,  true,  16, &TSlipWnd::F5S_Proc },  // redisplay
        { Qt::Key_F6,  true,  17, &TSlipWnd::F6S_Proc },  // copy line
        { Qt::Key_F7,  true,  18, &TSlipWnd::F7S_Proc },  // paste line
    };
    // clang-format on
}

// Goes through the bar instead of calling the handler. Position 13 is Shift+F2 in SlipKeys, so a
// masked number change, or a window without a bar, sends nothing.
void TSlipWnd::DropShiftF2()
{
    TFunctionBar *bar = Bar();
    if (bar && !bar->Get_Mask(13))
        bar->PostKeyDown(int(VK_F2), 1);
}

// The figures of an entry are bar position, command and move. A null name makes a separator, and a
// position of -1 ties the entry to no bar mask. RunPopup reads move 1 as new, 2 as previous and
// anything else but 0 as next.
QList<TSlipWnd::PopupEntry> TSlipWnd::HeadPopupStart()
{
    // clang-format off
    return {
        { "Toroku2",  "登録(&U)",   1,  0, 0 },
        { "Sakujyo",  "削除(&D)",   3,  0, 0 },
        { "Sinki",    "新規(&F)",   -1, 0, 1 },
        { nullptr,    nullptr,      -1, 0, 0 },
        { "Mae",      "前伝票(&B)", -1, 0, 2 },
        { "Tugi",     "次伝票(&N)", -1, 0, 3 },
        { nullptr,    nullptr,      -1, 0, 0 },
        { "Jyouhou2", "情報(&J)",   8,  0, 0 },
    };
    // clang-format on
}

QList<TSlipWnd::PopupEntry> TSlipWnd::HeadPopupEnd()
{
    // clang-format off
    return {
        { "Kinou",  "機能(&K)",     22, 0, 0 },
        { "Saisin", "最新表示(&R)", 16, 0, 0 },
    };
    // clang-format on
}

// A name with a leading "+" opens a submenu that takes the entries after it until "-" leads back
// to the top level. Entries with a command are enabled by IsCommandMasked, so their position 13
// counts only for the submenu itself.
QList<TSlipWnd::PopupEntry> TSlipWnd::CodeChangePopup()
{
    // clang-format off
    return {
        { "+SubCodehenkou",      "コード変更(&A)",     13, 0,    0 },
        { "Codehenkou",          "伝票番号(&A)",       13, 1202, 0 },
        { "TokuiSakiSeikyuSaki", "得意先／請求先(&B)", 13, 1203, 0 },
        { "-",                   nullptr,              -1, 0,    0 },
    };
    // clang-format on
}

// Each condition holds only where the kind has the item.
bool TSlipWnd::MaskNotReady() const
{
    // A slip already stored can be saved again whatever its head fields hold.
    if (!m_shownSlip.IsNew())
        return false;
    // A blank date and one that is not a number both convert to 0, so either counts as missing.
    const bool noDate = ItemDate() > 0 && m_proc->GetData(ItemDate(), 0, 0).trimmed().toLong() == 0;
    return noDate || MaskNoNumber() || MaskNoCustomer();
}

bool TSlipWnd::MaskNoCustomer() const
{
    return ItemCustomer() > 0 && m_proc->GetData(ItemCustomer(), 0, 0).trimmed().isEmpty();
}

bool TSlipWnd::MaskNoNumber() const
{
    return ItemNumber() > 0 && m_proc->GetData(ItemNumber(), 0, 0).trimmed().isEmpty();
}

bool TSlipWnd::MaskNoBilling() const
{
    // A kind without a billing item of its own is judged by its customer item.
    const int billing = Items().billing > 0 ? Items().billing : ItemCustomer();
    return billing > 0 && m_proc->GetData(billing, 0, 0).trimmed().isEmpty();
}

// Masks inserting and copying a line, positions 14 and 17. The current row must have a line kind,
// and a product line must also have its product filled in; in the head there is no current line to
// work on.
bool TSlipWnd::MaskNoLine() const
{
    if (m_focus.inHead)
        return true;
    const int k = LineKind(m_focus.curRow);
    if (k <= 0)
        return true;
    return IsProductLine(k) && Items().product > 0
        && m_proc->GetData(Items().product, 1, m_focus.curRow).trimmed().isEmpty();
}

// Positions tie these entries to keys: 15 is Shift+F4, so deleting a line from the menu runs the
// same handler under the same mask as the key.
QList<TSlipWnd::PopupEntry> TSlipWnd::GridPopup()
{
    // clang-format off
    return {
        { "Toroku",      "登録(&U)",     1,  0, 0 },
        { nullptr,       nullptr,        -1, 0, 0 },
        { "Gyousakujyo", "行削除(&E)",   15, 0, 0 },
        { "Sounyu",      "行挿入(&I)",   14, 0, 0 },
        { "Copy",        "行コピー(&C)", 17, 0, 0 },
        { "Paste",       "行貼付け(&V)", 18, 0, 0 },
        { nullptr,       nullptr,        -1, 0, 0 },
        { "Jyouhou",     "情報(&J)",     8,  0, 0 },
        { "Kensaku",     "検索(&S)",     6,  0, 0 },
        { "Dentaku",     "電卓(&T)",     19, 0, 0 },
        { "Insatu",      "印刷(&P)",     7,  0, 0 },
        { nullptr,       nullptr,        -1, 0, 0 },
        { "Daityo",      "台帳(&M)",     4,  0, 0 },
    };
    // clang-format on
}

// The result says whether the table knows the key, not whether something ran: a masked key, or one
// without a handler, still gives true. The mask tested is the one last written to the bar, not a
// fresh IsMasked.
bool TSlipWnd::RunKey(int key, bool shift)
{
    for (const KeyEntry &e : KeyTable()) {
        if (e.key != key || e.shift != shift)
            continue;
        TFunctionBar *bar = Bar();
        if (!e.proc || !bar || bar->Get_Mask(e.position))
            return true;
        (this->*e.proc)();
        return true;
    }
    return false;
}

// After the handler the slip or the focus may have changed, so the bar is masked anew and the
// focus goes back to its field. F1 is the exception and leaves the focus where the handler put it.
void TSlipWnd::RunKeySettled(int key, bool shift)
{
    RunKey(key, shift);
    if (m_closed)
        return;
    Mask();
    if (key != Qt::Key_F1)
        ReturnFocus();
}

// Merges a screen's own keys into the common ones. An entry with the same key and Shift state
// replaces the common one: own F5 with a null handler takes the place of F5_Proc, and IsMasked(4)
// then gives true. Other entries are added.
QList<TSlipWnd::KeyEntry> TSlipWnd::SlipKeys(const QList<KeyEntry> &own)
{
    // clang-format off
    QList<KeyEntry> keys = {
        { Qt::Key_F1,  false, 0,  &TSlipWnd::F1_Proc },   // help
        { Qt::Key_F2,  false, 1,  &TSlipWnd::F2_Proc },   // save
        { Qt::Key_F3,  false, 2,  &TSlipWnd::F3_Proc },   // leave search mode
        { Qt::Key_F4,  false, 3,  &TSlipWnd::F4_Proc },   // delete or cancel
        { Qt::Key_F5,  false, 4,  &TSlipWnd::F5_Proc },   // master of the field
        { Qt::Key_F7,  false, 6,  &TSlipWnd::F7_Proc },   // search and copy
        { Qt::Key_F8,  false, 7,  &TSlipWnd::F8_Proc },   // print
        { Qt::Key_F9,  false, 8,  &TSlipWnd::F9_Proc },   // information
        { Qt::Key_F12, false, 11, &TSlipWnd::F12_Proc },  // close
        { Qt::Key_F2,  true,  13, &TSlipWnd::F2S_Proc },  // number change
        { Qt::Key_F3,  true,  14, &TSlipWnd::F3S_Proc },  // insert line
        { Qt::Key_F4,  true,  15, &TSlipWnd::F4S_Proc },  // delete line
        { Qt::Key_F5,  true,  16, &TSlipWnd::F5S_Proc },  // redisplay
        { Qt::Key_F6,  true,  17, &TSlipWnd::F6S_Proc },  // copy line
        { Qt::Key_F7,  true,  18, &TSlipWnd::F7S_Proc },  // paste line
        { Qt::Key_F8,  true,  19, &TSlipWnd::F8S_Proc },  // calculator
        { Qt::Key_F9,  true,  20, &TSlipWnd::F9S_Proc },  // ledger
    };
    // clang-format on
    for (const KeyEntry &e : own) {
        const auto same = [&e](const KeyEntry &k) { return k.key == e.key && k.shift == e.shift; };
        if (auto it = std::find_if(keys.begin(), keys.end(), same); it != keys.end())
            *it = e;
        else
            keys << e;
    }
    // Keys without Shift come first because false sorts before true, then by key code.
    std::sort(keys.begin(), keys.end(), [](const KeyEntry &a, const KeyEntry &b) {
        return std::pair(a.shift, a.key) < std::pair(b.shift, b.key);
    });
    return keys;
}

// The table entry at the position decides first, then the common rule. Position 0 has F1 and no
// rule, so it is open; a position with no table entry is masked, which also greys out a menu entry
// that names it.
bool TSlipWnd::IsMasked(int position) const
{
    using Rule = bool (TSlipWnd::*)() const;
    // clang-format off
    static const std::pair<int, Rule> common[] = {
        { 1,  &TSlipWnd::MaskNotReady },
        { 2,  &TSlipWnd::MaskSearchOff },
        { 3,  &TSlipWnd::MaskNewUnchanged },
        { 4,  &TSlipWnd::MaskNoJump },
        { 8,  &TSlipWnd::MaskNoCustomer },
        { 13, &TSlipWnd::MaskNewSlip },
        { 14, &TSlipWnd::MaskNoLine },
        { 15, &TSlipWnd::MaskHeadFocus },
        { 16, &TSlipWnd::MaskNoNumber },
        { 17, &TSlipWnd::MaskNoLine },
        { 18, &TSlipWnd::MaskPasteEmpty },
        { 19, &TSlipWnd::CalcMasked },
        { 20, &TSlipWnd::MaskNoBilling },
    };
    // clang-format on
    for (const KeyEntry &e : KeyTable()) {
        if (e.position != position)
            continue;
        if (e.proc == nullptr)
            return true;
        for (const auto &[pos, rule] : common) {
            if (pos == position)
                return (this->*rule)();
        }
        return false;
    }
    return true;
}

void TSlipWnd::SetFunctionBar()
{
    // Captions come from the screen; the menus of the bar are the next steps'.
}

// Asks for the modifiers held at this moment, not those of the last event, because a dialog may
// have taken the release of Shift in between. The property is written only when it differs.
void TSlipWnd::SetFunctionBarState()
{
    TFunctionBar *bar = Bar();
    if (!bar)
        return;
    const long shift = (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0;
    if (bar->GetIntegerProp(14) != shift)
        bar->SetIntegerProp(14, shift);
}

void TSlipWnd::Mask()
{
    TFunctionBar *bar = Bar();
    if (!bar || !m_proc)
        return;
    for (int pos = 0; pos < TFunctionBar::kPositions; ++pos) {
        bar->Set_Mask(pos, IsMasked(pos));
        if (QMenu *menu = bar->FuncBarMenu(pos)) {
            // The commands in a position's menu are masked one by one, by the command number kept
            // in each action's data; the position's own mask does not decide them.
            for (QAction *a : menu->actions())
                bar->EnableFuncBarMenu(pos, a->data().toLongLong(), IsCommandMasked(a->data().toLongLong()));
        }
    }
    MaskHead();
}

// An empty result means that product facts have no say over the item, and the caller must decide
// by other means. The facts in m_facts must be those of the row asked about. For item 1028 on a
// product line, iHnbIriSu 0 with iKsnshkKb 1 gives true; on another line it gives false.
std::optional<bool> TSlipWnd::ProductFactCell(int item, bool productLine) const
{
    switch (item) {
    case 1018:
        return productLine && m_facts.iKikkKtbnShyKb != 0;
    case 1019:
        return productLine && m_facts.iColorShyKb != 0;
    case 1020:
        return productLine && m_facts.iSizeShyKb != 0;
    case 1028:
    case 1086:
        return productLine && (m_facts.iHnbIriSu != 0 || m_facts.iKsnshkKb == 1);
    default:
        return std::nullopt;
    }
}

// Every cell counts as open here, so F6S_Proc keeps each item listed in clipWhenOpen.
bool TSlipWnd::GetEnable(int, int, int) const
{
    return true;
}

// With an empty list the loop in ChangeKubun touches no cell.
QList<int> TSlipWnd::KubunColumns() const
{
    return {};
}

void TSlipWnd::ChangeKubun(int row, int kind)
{
    // Kind -1 asks for nothing to be done, while 0 asks for the kind to be read from the row.
    if (kind == -1 || !m_gen)
        return;
    if (kind == 0)
        kind = LineKind(row);
    // Facts are loaded before GetEnable is asked, so that an answer resting on m_facts, as in
    // ProductFactCell, is about this row.
    LoadLineFacts(row);
    for (int item : KubunColumns())
        (void)m_gen->SetEnabled(1, 0, item, 1, GetEnable(kind, item, row), row);
}

void TSlipWnd::ReturnFocus()
{
    if (!m_gen)
        return;
    // An error takes precedence over the remembered field. The focus is fetched by a posted
    // message, so it moves after the current event has been handled and not in the middle of it.
    if (m_focus.HasError()) {
        iSuppress = 1;
        m_retry = 3;
        PostMessage(Handle(), WM_CAL_GETERRFOCUS, 0, 0);
        return;
    }
    if (m_focus.inHead) {
        // SetFocus gives 0 on success; if the remembered field is unset or refuses the focus,
        // FirstFocus takes over.
        if (m_focus.item != 0 && m_gen->SetFocus(0, 0, m_focus.item, 1, -1) == 0)
            return;
        FirstFocus();
        return;
    }
    if (m_focus.editItem != 0 && m_gen->SetFocus(1, 0, m_focus.editItem, 1, m_focus.editRow) == 0)
        return;
    FirstFocus();
}

// ---------------------------------------------------------------------------
// Pop-up menus

QMenu *TSlipWnd::BuildPopup(int menu, QWidget *parent)
{
    auto *root = new QMenu(parent);
    root->setObjectName(menu == 0 ? QStringLiteral("PopupMenu1") : QStringLiteral("PopupMenu2"));
    QMenu *current = root;
    TFunctionBar *bar = Bar();
    for (const PopupEntry &e : PopupTable(menu)) {
        // This test has to come first, since the ones below read the first character of the name.
        if (!e.name) {
            current->addSeparator();
            continue;
        }
        if (e.name[0] == '-') {
            current = root;
            continue;
        }
        const QString caption = QString::fromUtf8(e.caption);
        if (e.name[0] == '+') {
            current = root->addMenu(caption);
            current->setObjectName(QString::fromLatin1(e.name + 1));
            if (e.position >= 0)
                current->setEnabled(!(bar && bar->Get_Mask(e.position)));
            continue;
        }
        QAction *a = current->addAction(caption);
        a->setObjectName(QString::fromLatin1(e.name));
        bool enabled = true;
        // A command outranks a position. "Copy" has command 0 and position 17, so both the rule
        // and the bar must leave 17 open; "Sinki" has neither and stays enabled.
        if (e.command != 0)
            enabled = !IsCommandMasked(e.command);
        else if (e.position >= 0)
            enabled = !IsMasked(e.position) && !(bar && bar->Get_Mask(e.position));
        a->setEnabled(enabled);
        // The action fires long after this loop has ended, so the lambda holds its own copy of the
        // entry.
        const PopupEntry entry = e;
        connect(a, &QAction::triggered, this, [this, entry] { RunPopup(entry); });
    }
    return root;
}

bool TSlipWnd::ShowPopup(int menu, const QPoint &at)
{
    // BuildPopup reads the bar's masks, so they must be current before the menu is built.
    Mask();
    QMenu *m = BuildPopup(menu, this);
    // An empty menu is freed at once and reported as false, which lets contextMenuEvent hand the
    // event to the base class.
    if (m->actions().isEmpty()) {
        delete m;
        return false;
    }
    // popup returns while the menu is still open, so the menu deletes itself on closing.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->popup(at);
    return true;
}

void TSlipWnd::PopupByKey()
{
    QWidget *focus = QApplication::focusWidget();
    if (!m_proc || !m_gen || !focus || !isAncestorOf(focus))
        return;
    TTGrid *grid = GetGridPtr();
    const bool onGrid = grid && (focus == grid || grid->isAncestorOf(focus));
    // Right of the middle and three quarters down the control, or the
    // grid's current cell.
    QWidget *owner = focus;
    QRect area = focus->rect();
    if (onGrid) {
        // visualRect answers in viewport coordinates, so the viewport must do the mapping to the
        // screen. A cell at (40, 60), 100 wide and 20 high, puts the menu at (90, 75) of the
        // viewport.
        owner = grid->viewport();
        area = grid->visualRect(
            grid->model()->index(int(grid->GetIntegerProp(19)), int(grid->GetIntegerProp(20))));
    }
    (void)ShowPopup(onGrid ? 0 : 1,
        owner->mapToGlobal(QPoint(area.x() + area.width() / 2, area.y() + area.height() * 3 / 4)));
}

void TSlipWnd::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_proc || !m_gen) {
        TZelFormCore::contextMenuEvent(event);
        return;
    }
    TTGrid *grid = GetGridPtr();
    // childAt gives the innermost widget, often the grid's viewport and not the grid, hence the
    // ancestor test.
    QWidget *under = childAt(mapFromGlobal(event->globalPos()));
    const bool onGrid = grid && under && (under == grid || grid->isAncestorOf(under));
    if (!ShowPopup(onGrid ? 0 : 1, event->globalPos())) {
        TZelFormCore::contextMenuEvent(event);
        return;
    }
    event->accept();
}

void TSlipWnd::RunPopup(const PopupEntry &e)
{
    if (!m_proc || m_closed)
        return;
    if (e.move != 0) {
        const int ok = e.move == 1 ? MoveNew() : e.move == 2 ? MovePrev() : MoveNext();
        if (!ok && (m_focus.HasError()))
            ErrFocus();
        Mask();
        return;
    }
    if (e.command != 0) {
        FunctionBar_FuncBarMenuCommand(this, e.command);
    } else if (e.position >= 0) {
        // The position is traced back to its key so that RunKey applies the bar's mask here too.
        // The loop stops at the first match, since the handler should run once.
        for (const KeyEntry &k : KeyTable()) {
            if (k.position == e.position) {
                RunKey(k.key, k.shift);
                break;
            }
        }
    }
    if (m_closed)
        return;
    Mask();
    if (m_focus.HasError())
        ErrFocus();
}

// ---------------------------------------------------------------------------
// Keys

void TSlipWnd::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class sees the key first and may use it up by setting it to 0. The same sign is
    // used below: 0 means handled, and any other value lets the key go on.
    TZelFormCore::FormKeyDown(key, shift);
    if (key == 0 || !Bar() || !m_proc)
        return;
    SetFunctionBarState();
    if (key == Qt::Key_Shift)
        return;
    if ((shift & Qt::AltModifier) && key == Qt::Key_F4)
        m_altF4 = true;
    // The menu key opens the slip's menus, not the field's edit menu.
    if (key == Qt::Key_Menu && shift == Qt::NoModifier) {
        key = 0;
        PopupByKey();
        return;
    }
    const bool fkey = key >= Qt::Key_F1 && key <= Qt::Key_F12;
    // Ctrl and Alt combinations pass on unchanged, Alt+F4 among them after it has been noted.
    if (shift & (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (fkey) {
        // A function key acts on the stored slip, so the text still in the cell or field is
        // checked first. An error swallows the key before its handler can run.
        if (!m_focus.inHead) {
            if (TTGrid *g = GetGridPtr())
                CheckCellEscape(g, m_focus.editRow, m_focus.editCol, false);
            if (m_focus.HasError()) {
                key = 0;
                return;
            }
        } else if (m_focusCtrl) {
            // The field's exit check runs as the focus moves to the bar.
            Ctrl_Exit(m_focusCtrl);
            if (m_focus.HasError()) {
                key = 0;
                return;
            }
        }
    }
    const bool withShift = shift & Qt::ShiftModifier;
    if (!withShift) {
        // These keys stay unhandled so that the field can act on them; only the pending mark is
        // set.
        if (isNavKey(key)) {
            iPendingKey = 1;
            iPendingKeyCode = 0;
            return;
        }
        if (key == Qt::Key_Escape) {
            key = 0;
            ESC_Proc();
            return;
        }
        if (key == Qt::Key_Space && TankaIrisuu() == 1) {
            key = 0;
            return;
        }
        // A digit typed on the pack or quantity item may open the digit dialog. Result 1 means the
        // dialog took the digit; otherwise it is typed into the cell as usual.
        if (!m_focus.inHead && m_focus.item > 0
            && (m_focus.item == Items().pack || m_focus.item == Items().quantity)
            && ((key >= Qt::Key_0 && key <= Qt::Key_9)) && DigitDialog(m_focus.item) == 1) {
            key = 0;
            return;
        }
        // The slip number lists the slips of its kind.
        const bool numberList = m_focus.item == ItemNumber() && Items().numberRefKind > 0;
        if (key == Qt::Key_Space && (IsRefItem(m_focus.item) || numberList)) {
            iPendingKey = 0;
            iPendingKeyCode = 0;
            // If the list does not report 1, the key is left alone and the space reaches the
            // field.
            if (DispRefWnd(m_focus.item, 1) == 1)
                key = 0;
            return;
        }
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        iPendingKey = 1;
        iPendingKeyCode = 0;
        return;
    }
    if (!fkey)
        return;
    // The code is saved before key is zeroed, as the handler still needs it. Shift+F4 in the grid
    // thus arrives as F4 with true and runs F4S_Proc if position 15 is open.
    const int pressed = key;
    key = 0;
    RunKeySettled(pressed, withShift);
}

// Entry for presses made on the bar itself. Keys outside F1 to F12 are ignored, and the open grid
// cell is checked before the handler runs.
void TSlipWnd::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (!m_proc || !(Key >= Qt::Key_F1 && Key <= Qt::Key_F12))
        return;
    if (!m_focus.inHead) {
        if (TTGrid *g = GetGridPtr())
            CheckCellEscape(g, m_focus.editRow, m_focus.editCol, false);
    }
    RunKeySettled(int(Key), Shift != 0);
}

void TSlipWnd::FunctionBar_KeyUp(QObject *, long, long)
{
    SetFunctionBarState();
}

void TSlipWnd::FunctionBar_FuncBarMenuCommand(QObject *, long Command)
{
    // The command is tested again here, because its mask may have changed since the menu was
    // drawn.
    if (!m_proc || IsCommandMasked(Command))
        return;
    ReturnFocus();
    RunCommand(Command);
    if (m_closed)
        return;
    Mask();
}

// Prepares for leaving a grid cell by key. A changed entry on a reference item is looked up before
// the move, and a result of 1 from DispRefWnd uses the key up so that the cell is not left.
void TSlipWnd::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (m_focus.inHead || !qobject_cast<TTGrid *>(Sender) || !m_proc)
        return;
    // Backtab counts only with Shift. Plain Enter qualifies, Shift+Enter does not, and Shift+Tab
    // does in either of its two key codes.
    const bool nav = (isNavKey(Key) && Key != Qt::Key_Backtab && Shift == Qt::NoModifier)
        || ((Key == Qt::Key_Tab || Key == Qt::Key_Backtab) && Shift == Qt::ShiftModifier);
    if (!nav)
        return;
    iPendingKey = 1;
    iPendingKeyCode = Key;
    const QString text = CellText(m_focus.editItem, m_focus.editRow);
    const QString stored = m_proc->GetData(m_focus.editItem, 1, m_focus.editRow);
    // An unchanged cell needs no check, so the pending mark is dropped. ShowsStored covers text
    // that differs from the stored value only in how it is shown.
    if (text.trimmed() == stored.trimmed() || ShowsStored(m_focus.editItem, stored, text)) {
        iPendingKey = 0;
        iPendingKeyCode = 0;
        return;
    }
    if (!text.trimmed().isEmpty() && IsRefItem(m_focus.editItem) && DispRefWnd(m_focus.editItem, 0) == 1)
        Key = 0;
}
