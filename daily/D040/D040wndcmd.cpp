// TD040WndFrm: the commands of the sales slip window beyond typing (red
// slips, function keys that hand over to other functions and dialogs,
// presets and set products, copies, batch sales, code changes).

#include "daily/D040/D040wnd.h"

#include "daily/D040/D040proc.h"
#include "daily/D040/D041dlg.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA50DlgFrm.h"
#include "platform/dialogs/TYA52DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/screen/Calc.h"
#include "platform/screen/FunctionBar.h"
#include "platform/text/CConvYmd.h"

#include <QCheckBox>
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "daily/DailyLog.h"

// ---------------------------------------------------------------------------
// Red slip

void TD040WndFrm::AkadenClick()
{
    QWidget *w = nullptr;
    long col = -1;
    auto *box
        = Generator()->GetCtrlObject(0, 0, 20007, 1, w, col) == 0 ? qobject_cast<QCheckBox *>(w) : nullptr;
    if (!box) {
        DisplayHead();
        return;
    }
    // A locked slip (kind 3, greyed) cannot be clicked: any mark asks for a red slip.
    const int wanted = box->checkState() == Qt::Unchecked ? 1 : 2;
    const int now = head(20007).toInt();
    // The box already agrees with the slip kind, so there is nothing to do.
    if (wanted == now)
        return;
    if (now == 1 && wanted == 2) {
        if (m_shownSlip.IsNew()) {
            DisplayHead(); // a red slip is made only from a saved slip
            return;
        }
        // A red slip is built from the saved state, so pending changes must be saved first. If the
        // user declines or the save fails, DisplayHead puts the box back, because the click has
        // already changed it on screen.
        if (m_shownSlip.Modified() && (!AskGoOn(QStringLiteral("D040N_NEW_AKADEN")) || !HozonDnpy())) {
            DisplayHead();
            return;
        }
        (void)MakeRedSlip();
        return;
    }
    if (now == 2 && wanted == 1) {
        m_msg->DispMsg(Handle(), QStringLiteral("D040E_AKADEN_TO_NORMAL"));
        SetFunctionBarState();
    }
    // Also reached by a marked box on a slip of kind 3: wanted is 2, no branch above applies, and
    // the header is simply shown again.
    DisplayHead();
}

int TD040WndFrm::MakeRedSlip()
{
    // The flags and the slip kind are kept before MarkChangedNew overwrites the flags; the way
    // back below needs them.
    const bool keptModified = m_shownSlip.Modified();
    const int keptNew = m_shownSlip.NewFlag();
    const QString keptKind = head(20007);
    m_shownSlip.MarkChangedNew();
    // The number and EDP number of the slip to cancel are taken before the steps rebuild the
    // buffer as the new slip.
    const QString number = head(20001);
    const long edp = m_shownSlip.Edp();
    // The backup must stand before step 0, since RestoreData below goes back to it.
    Proc()->BackupData();
    const int done = RunSteps(
        [&](int step, QString &err) {
            // The last step's refusals end the build as done, unseen: they are logged.
            const int next = D040Proc()->MakeAkaden(1, edp, step, err, number);
            if (next == 0 && !err.isEmpty())
                qCWarning(lcDaily) << "red slip: last step refused:" << err;
            return next;
        },
        5, 20);
    if (done) {
        // The finished red slip is not saved yet, so it is marked changed; masking comes last
        // because its rules read the new kind and flags.
        DisplayAll();
        m_shownSlip.MarkChanged();
        Mask();
        return 1;
    }
    SetFunctionBarState();
    // Way back: the buffer is restored, the old kind is set and committed again, the error mark
    // and flags are reset, and the slip is read anew by its EDP number. A refused commit is only
    // logged.
    Proc()->RestoreData(keptNew);
    Proc()->SetData(20007, 0, 0, keptKind);
    QString err;
    if (Proc()->SetField(20007, 0, err, 0, 0, QString(), keptNew) != 0)
        qCWarning(lcDaily) << "slip field" << 20007 << "not set:" << err;
    m_focus.ClearError();
    m_shownSlip.SetModified(keptModified);
    m_shownSlip.SetNew(keptNew != 0);
    (void)ReadDnpy(edp);
    iSuppress = 1;
    DisplayHead();
    iSuppress = 0;
    Mask();
    return 0;
}

// ---------------------------------------------------------------------------
// Keys and commands

void TD040WndFrm::SetFunctionBar()
{
    TFunctionBar *bar = Bar();
    if (!bar)
        return;
    bar->Set_Text(10, QStringLiteral("入金"));
    bar->Set_Used(10, true);
    // The menu is attached only once, however often the bar is set up. Its numbers 1200 and 1201
    // must match the cases in RunCommand.
    if (!bar->FuncBarMenu(5))
        bar->SetFuncBarMenu(
            5, { { 1200, QStringLiteral("おきまり") }, { 1201, QStringLiteral("売上一括") } });
    SetCodeChangeMenu();
}

bool TD040WndFrm::IsCommandMasked(long command) const
{
    // Only the presets have a mask rule of their own; batch sales (1201) goes to the base like
    // other commands.
    switch (command) {
    case 1200:
        return MaskPresets();
    default:
        return TSlipWnd::IsCommandMasked(command);
    }
}

void TD040WndFrm::RunCommand(long command)
{
    switch (command) {
    case 1200:
        F6_Proc();
        break;
    case 1201:
        Popup_UriIkt();
        break;
    default:
        TSlipWnd::RunCommand(command);
        break;
    }
}

void TD040WndFrm::DropF6()
{
    // Posts an F6 key press to the bar instead of opening the menu directly.
    if (TFunctionBar *bar = Bar())
        bar->PostKeyDown(int(VK_F6), 0);
}

void TD040WndFrm::F11_Proc()
{
    // An unchanged slip goes to the deposit function without a question.
    if (m_shownSlip.Modified()) {
        int a;
        if (m_shownSlip.IsNew()) {
            StCMP cmp;
            // A failed read does not stop the command; the question is then chosen from cmp as it
            // stands.
            if (!TCmpMgr::Instance()->ReLoad() || TCmpMgr::Instance()->GetCmpData(cmp) != 0)
                qCWarning(lcDaily) << "own-company data not read";
            a = m_msg->DispMsg(Handle(),
                cmp.iNyknKkninKb == 1 ? QStringLiteral("1000N_CONFIRM_NYUKIN1")
                                      : QStringLiteral("1000N_CONFIRM_NYUKIN2"));
        } else {
            a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_NYUKIN2"));
        }
        SetFunctionBarState();
        // SaveFirst acts on the user's answer; when it gives false, the deposit function is not
        // opened.
        if (!SaveFirst(a))
            return;
    }
    // Key 0 stays empty. A slip with total 10800, customer 12 and no billing customer passes
    // "10800" in key 1 and the formatted 12 in key 2; a zero or blank total leaves key 1 empty.
    QStringList keys(4);
    const QString total = head(2022);
    if (!total.isEmpty() && !slipmath::value(total).isZero())
        keys[1] = total;
    const QString billing = head(1187).isEmpty() ? head(1041) : head(1187);
    keys[2] = FormatCode(billing, 1041);
    // Tested again after SaveFirst: a slip that is still new has no saved record to name, so key 3
    // stays empty.
    if (!m_shownSlip.IsNew())
        keys[3] = QString::number(m_shownSlip.Edp());
    (void)CallFunction(QStringLiteral("D090"), keys);
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Function settings

void TD040WndFrm::F11S_Proc()
{
    RunSettings(std::make_unique<TD041DlgFrm>(this, Proc()));
}

// ---------------------------------------------------------------------------
// An order or an estimate taken into the slip by its number

void TD040WndFrm::TakeArgKeys(const StARGINFO &info)
{
    const auto number = [&info](int key) {
        // Text that is no number converts to 0, and anything not above 0 becomes -1, the mark for
        // "none": " 125 " gives 125, "" and "0" give -1.
        const long n = info.Key(key).trimmed().toLong();
        return n > 0 ? n : -1L;
    };
    lPassedMtsmr = number(1);
    lPassedJyutyu = number(2);
}

// The slip keeps the number it was offered; the copy marks it changed.
void TD040WndFrm::AfterShow()
{
    // Taken before the copies, which write over the buffer.
    const QString number = Proc()->GetData(20001, 0, 0);
    const auto taken = [this, &number](short result) {
        // Only a completed copy (2) puts the number back and marks the slip changed; other results
        // leave both alone.
        if (result != 2)
            return;
        Proc()->SetData(20001, 0, 0, number);
        DisplayAll();
        m_shownSlip.MarkChanged();
    };
    if (lPassedJyutyu > 0)
        taken(SetJyutyuNo(lPassedJyutyu, 1));
    if (lPassedMtsmr > 0)
        taken(SetMtmrNo(lPassedMtsmr, 1));
    // Cleared after use, so showing the window again does not repeat the copy.
    lPassedJyutyu = lPassedMtsmr = -1;
}

int TD040WndFrm::TakeSourceSlip(int item, long edp)
{
    // Quiet is 0 here, so the user is asked before the copy; AfterShow passes 1 and skips the
    // question.
    return item == 19001 ? SetJyutyuNo(edp, 0) : SetMtmrNo(edp, 0);
}

short TD040WndFrm::SetJyutyuNo(long edp, short quiet)
{
    bool open = false;
    switch (D040Proc()->CheckJyutyu(edp, open)) {
    case -2:
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_JYUTYU_HAIKI"));
        return 0;
    case 0:
        // An order that cannot be read gives no message here; the caller learns it from the 1.
        return 1;
    case -1:
        m_msg->DispMsg(Handle(), QStringLiteral("D040E_HARAIDASHI_ITAKU"));
        return 0;
    default:
        break;
    }
    // The order is readable, but no used line has anything left to deliver.
    if (!open) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_JYUTYUZAN_0"));
        return 0;
    }
    if (!quiet && !AskGoOn(QStringLiteral("1000N_HARAIDASI_CONFIRMATION"))) {
        // Declining also empties the order number in the header, so a number whose order was not
        // copied does not stay there.
        SetHeadText(19001, QString());
        return 0;
    }
    return PasteSteps(
        [this, edp](int step, QString &err) {
            // The new-slip flag is read afresh at each step rather than once before the run.
            return D040Proc()->PasteJyutyu(edp, m_shownSlip.NewFlag(), err, step);
        },
        4, 20, QStringLiteral("Z303W_BEFORE_JYUTYUDAY"));
}

short TD040WndFrm::SetMtmrNo(long edp, short quiet)
{
    // As with an order, an unreadable estimate gives 1 and no message.
    if (!D040Proc()->CheckMtsmr(edp))
        return 1;
    if (!quiet && !AskGoOn(QStringLiteral("D040N_MTSMRCOPY")))
        return 0;
    return PasteSteps(
        [this, edp](
            int step, QString &err) { return D040Proc()->PasteMtsmr(edp, m_shownSlip.NewFlag(), err, step); },
        5, 16);
}
