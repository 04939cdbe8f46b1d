/*
 * Carries out the slip window's function keys and menu commands, with the dialogs and long jobs
 * behind them. Most dialogs go through runModal, where an installed ModalRunner takes the place of
 * the real display. Changes to a saved slip follow one path: ReadDnpy loads the stored slip,
 * SetData and SetField put in the new value, HozonUpd runs with pass 1 and then pass 0, and
 * ReadDnpy loads the result. The methods share the slip buffer in m_proc, the flags in m_shownSlip
 * and the place in m_focus. Work that may have to be undone calls BackupData first and RestoreData
 * on failure.
 */
#include "daily/SlipWnd.h"

#include "base/CDecimal.h"
#include "daily/SlipSettingsDlg.h"
#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA00DlgFrm.h"
#include "platform/dialogs/TYA50DlgFrm.h"
#include "platform/dialogs/TYA52DlgFrm.h"
#include "platform/managers/TArgMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgCatalogue.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/Calc.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"
#include "framework/FuncWnd.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Modal dialogs and other functions

int TSlipWnd::RunModal(QDialog *dialog)
{
    return runModal(dialog, [this, dialog] { return ShowModalDialog(dialog); });
}

int TSlipWnd::RunModal(TZelForm *form)
{
    return runModal(form, [this, form] { return ShowModalForm(form); });
}

// With a ModalRunner installed, show is not called: the runner gets the widget and its return
// value counts as the dialog's result. It must therefore use the codes the callers test, such as 1
// for accepted.
int TSlipWnd::runModal(QWidget *dialog, const std::function<int()> &show)
{
    if (!ModalRunner)
        return show();
    BeginModal();
    const int r = ModalRunner(dialog);
    EndModal();
    return r;
}

// Stores the function code and its keys for the called function, then notifies the main window.
// True means the arguments were stored, not that the function has opened.
bool TSlipWnd::CallFunction(const QString &code, const QStringList &keys)
{
    StARGINFO info;
    info.SetCode(code);
    // There are ten key places, 0 to 9; further keys are dropped.
    for (int i = 0; i < keys.size() && i < 10; ++i)
        info.SetKey(i, keys.at(i));
    if (!TArgMgr().SetArgInfo(info)) {
        m_msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
        return false;
    }
    // PostMessage does not wait for the receiver, so the arguments have to be stored before this
    // point.
    if (const HWND main = funcwnd::MainWindowOf(this))
        PostMessage(main, WM_FUNCTION_CALLED, 0, static_cast<LPARAM>(Handle()));
    return true;
}

// A blank code comes back as an empty string and never reaches the formatter.
QString TSlipWnd::FormatCode(const QString &code, int item) const
{
    if (code.trimmed().isEmpty())
        return QString();
    QString out;
    (void)m_proc->FormatSqlCd(code, item, out, false);
    return out.trimmed();
}

// A screen code of 100, for example, gives ::/D/100.htm.
QString TSlipWnd::HelpTopic() const
{
    return QStringLiteral("::/D/%1.htm").arg(ScreenCode());
}

void TSlipWnd::F1_Proc()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(HelpTopic());
}

// ---------------------------------------------------------------------------
// Steps under the wait window

int TSlipWnd::RunSteps(const StepFunc &run, int limit, int scaleFactor, const QString &stopCode)
{
    (void)m_wait->StartScale(this, QString(), QStringLiteral("貼り付け中です。しばらくお待ちください....."));
    // run gets the step reached and returns the next one, or 0 when nothing is left. With a limit
    // of 3 and a run that adds one, it is called with 0, 1 and 2, then the loop ends.
    int step = 0;
    for (;;) {
        // The abort is looked at between steps only, so a step once begun runs to its end. The
        // result 0 tells PasteSteps to roll back.
        if (m_wait->CheckAbort()) {
            (void)m_wait->EndScale();
            return 0;
        }
        QString err;
        // err is read only when next is not 0, so a step with something to report must return a
        // non-zero number.
        const int next = run(step, err);
        if (next == 0)
            break;
        if (!err.isEmpty()) {
            if (!DispErr(err)) {
                (void)m_wait->EndScale();
                return 0;
            }
            // The empty stopCode has to be excluded, because contains() is true for an empty
            // string and every message would match.
            if (!stopCode.isEmpty() && err.contains(stopCode))
                m_mm->StopErr(stopCode);
        }
        // The scale shows scaleFactor times the step reached: with a factor of 25, step 2 shows
        // 50.
        SetFunctionBarState();
        (void)m_wait->DispScale(scaleFactor * next);
        if (OnStep)
            OnStep(next);
        step = next;
        if (step >= limit)
            break;
    }
    (void)m_wait->DispScale(100);
    (void)m_wait->EndScale();
    return 1;
}

// Makes the steps all or nothing: an abort or a refusal also takes back the steps that had
// succeeded. Returns -1 after such a rollback and 2 when the lines were kept.
short TSlipWnd::PasteSteps(const StepFunc &run, int limit, int factor, const QString &stopCode)
{
    m_proc->BackupData();
    if (!RunSteps(run, limit, factor, stopCode)) {
        m_proc->RestoreData(m_shownSlip.NewFlag());
        SetFunctionBarState();
        // An error place left set would make the next TGrid_CellEnter jump to it through ErrFocus,
        // although the lines have been restored.
        m_focus.ClearError();
        DisplayAll();
        return -1;
    }
    // One more than the lines in use, but not above maxLines: 5 lines give 6, and a full slip
    // stays at its maximum.
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, m_proc->maxLines()));
    SetFunctionBarState();
    return 2;
}

// ---------------------------------------------------------------------------
// Keys that hand over to masters, the customer's information and the calculator

const TSlipWnd::Jump *TSlipWnd::FocusedJump(const QList<Jump> &table) const
{
    for (const Jump &j : table) {
        // A line entry counts only while the focus is in the lines, a head entry only while it is
        // in the head; equal values of line and inHead mean the wrong part.
        if (j.item != m_focus.item || j.line == m_focus.inHead)
            continue;
        if (j.line && !IsProductLine(LineKind(m_focus.editRow)))
            continue;
        // Points into the caller's table, so that table must live as long as the pointer is used.
        return &j;
    }
    return nullptr;
}

void TSlipWnd::F5_Proc()
{
    // Kept in a local because FocusedJump returns a pointer into it.
    const QList<Jump> table = JumpTable();
    const Jump *j = FocusedJump(table);
    if (!j)
        return;
    // The optional fixed key goes first and the formatted code after it; the called function gets
    // them by position.
    QStringList keys;
    if (j->firstKey)
        keys << QLatin1String(j->firstKey);
    keys << FormatCode(
        m_proc->GetData(j->item, j->line ? 1 : 0, j->line ? m_focus.editRow : 0), j->formatItem);
    (void)CallFunction(QLatin1String(j->code), keys);
    SetFunctionBarState();
}

// Falls back to the slip's customer when the slip kind has no billing item or the item is blank.
QString TSlipWnd::BillingCustomer() const
{
    const int billing = Items().billing;
    if (billing > 0 && !m_proc->GetData(billing, 0, 0).trimmed().isEmpty())
        return m_proc->GetData(billing, 0, 0);
    return m_proc->GetData(ItemCustomer(), 0, 0);
}

// Unlike BillingCustomer, this hands the billing code over as it stands, empty if there is none,
// with no fallback to the customer.
void TSlipWnd::F9_Proc()
{
    auto dlg = std::make_unique<TYA00DlgFrm>(this);
    const int item = Items().billing;
    const QString billing = item > 0 ? m_proc->GetData(item, 0, 0) : QString();
    dlg->SetParameters(m_proc->GetData(ItemCustomer(), 0, 0), billing, 1);
    (void)RunModal(dlg.get());
    SetFunctionBarState();
}

// The code is formatted as item 1041, the customer, even when it comes from the billing item.
void TSlipWnd::F9S_Proc()
{
    (void)CallFunction(QStringLiteral("H010"), { FormatCode(BillingCustomer(), 1041) });
    if (TFunctionBar *bar = Bar())
        bar->SetIntegerProp(14, 0);
}

// True everywhere except in the line cells listed here. Of those, 1028 and 1087 are masked as well
// on a product line whose formula fills them.
bool TSlipWnd::CalcMasked() const
{
    static const int kCalcColumns[] = { 1028, 1086, 1087, 1088, 10024, 2026, 2034 };
    if (m_focus.inHead
        || std::find(std::begin(kCalcColumns), std::end(kCalcColumns), m_focus.item)
            == std::end(kCalcColumns))
        return true;
    const bool product = IsProductLine(LineKind(m_focus.editRow));
    // The formula computes the pack (kind 1) or the quantity (kind 2) of its product.
    if (product && m_focus.item == 1028 && m_facts.iKsnshkKb == 1)
        return true;
    return product && m_focus.item == 1087 && m_facts.iKsnshkKb == 2;
}

void TSlipWnd::F8S_Proc()
{
    QString text;
    // Starts from the text shown in the cell, which may be newer than the buffer. The result goes
    // back to the cell with SetText; no SetData is made here.
    if (m_focus.inHead || m_gen->GetText(1, 0, m_focus.item, 1, m_focus.editRow, text) != 0) {
        SetFunctionBarState();
        return;
    }
    TCalc calc(this);
    calc.SetTaxRate(CalcTaxRate());
    // Thousands commas are taken out first, so "1,234" is read as 1234.
    _CDecimal v = slipmath::value(QString(text).remove(QLatin1Char(',')).trimmed());
    bool ok;
    if (ModalRunner) {
        BeginModal();
        // The calculator is run by GetCalcValue and not as a dialog passed to runModal, so the
        // runner gets no widget and the value comes from CalcAnswer.
        ok = ModalRunner(nullptr) == 1;
        EndModal();
        if (ok)
            v = slipmath::value(CalcAnswer);
    } else {
        BeginModal();
        ok = calc.GetCalcValue(v);
        EndModal();
    }
    if (ok)
        (void)m_gen->SetText(1, 0, m_focus.item, 1, m_focus.editRow, slipmath::text(v));
    SetFunctionBarState();
}

// Answer 6 saves and goes on, 1 goes on without saving, and any other returns the focus and gives
// false.
bool TSlipWnd::SaveFirst(int answer)
{
    if (answer != 6 && answer != 1) {
        ReturnFocus();
        return false;
    }
    if (answer == 1)
        return true;
    if (!HozonDnpy())
        return false;
    // Worked on as a copy: GetHozonKey fills in the key of the slip just saved, and the shown key
    // is replaced only after that slip could be read back.
    TSlipKey k = m_shownSlip.key;
    if (!m_proc->GetHozonKey(k.edp, k.date, k.no) || !ReadDnpy(k.edp))
        return false;
    m_shownSlip.key = k;
    DisplayAll();
    m_shownSlip.AsStored();
    return true;
}

// ---------------------------------------------------------------------------
// Number change of a saved slip

void TSlipWnd::F2S_Proc()
{
    // Answer 2 cancels, and 1 or 6 must save successfully. Any other answer goes on unsaved, and
    // those edits are replaced once the slip is read again below.
    if (m_shownSlip.Modified()) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 2)
            return;
        if ((a == 1 || a == 6) && !HozonDnpy())
            return;
    }
    TYA50DlgFrm dlg(this);
    const long edp = m_shownSlip.Edp();
    // A number is free if the search finds nothing or finds only this very slip. With a count of 2
    // it is taken, even if this slip is one of them.
    dlg.IsNumberFree = [this, edp](const QString &number) {
        long count = 0, found = -1;
        return !Proc()->SearchDenNo(number, count, found) || (count == 1 && found == edp);
    };
    int result;
    if (ModalRunner) {
        BeginModal();
        result = ModalRunner(&dlg);
        EndModal();
    } else {
        BeginModal();
        result = dlg.ShowChangeCodeDlg(ScreenCode(), m_proc->kind().settingsNo, QString::number(edp),
            m_proc->GetData(ItemNumber(), 0, 0).trimmed());
        EndModal();
    }
    if (result == 1) {
        // The new number is written on the saved slip (both passes), then the slip is read again.
        if (!ReadDnpy(edp)) {
            SetFunctionBarState();
            return;
        }
        Proc()->SetData(ItemNumber(), 0, 0, dlg.GetParameters());
        QString err;
        // The last argument is 0 and not NewFlag(), because the slip is a stored one.
        bool ok = Proc()->SetField(ItemNumber(), 0, err, 0, 0, QString(), 0) == 0 || DispErr(err);
        for (short pass : { short(1), short(0) }) {
            if (!ok)
                break;
            // A message that DispErr lets pass is not enough: if it holds an error entry the pass
            // has failed, and the next one is not run.
            ok = Proc()->HozonUpd(pass, err) || (DispErr(err) && !HasErrorEntry(err));
        }
        // Read again after a refusal too, so the buffer and the key show what is really stored.
        if (ReadDnpy(edp)) {
            m_shownSlip.key.no = m_proc->GetData(ItemNumber(), 0, 0).trimmed();
            DisplayAll();
        }
        m_shownSlip.Unchanged();
    }
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Function settings

void TSlipWnd::RunSettings(std::unique_ptr<TSlipSettingsDlg> dlg)
{
    dlg->SetLayout(iLayout);
    const int result = RunModal(dlg.get());
    // Destroyed before SettingsDone, which may change the layout through ChangeState.
    dlg.reset();
    SettingsDone(result);
}

void TSlipWnd::SettingsDone(int result)
{
    if (result != mrOk) {
        SetFunctionBarState();
        return;
    }
    Generator()->MakeSkipTbl(-1);
    QString err;
    // The settings must be read anew before 4035 is fetched, or the old layout would be compared.
    if (!Proc()->ReadKinouStt(err) && !DispErr(err)) {
        SetFunctionBarState();
        return;
    }
    QString s4035;
    Proc()->GetKinouStt(4035, s4035);
    // The setting counts layouts from 1 and iLayout from 0: a stored 2 means iLayout 1. Zero,
    // which toInt also gives for blank text, leaves the layout alone.
    const int layout = s4035.trimmed().toInt();
    if (layout != 0 && layout != iLayout + 1) {
        iLayout = layout - 1;
        ChangeState();
    }
    if (TTGrid *g = GetGridPtr()) {
        const int n = Proc()->LineCount();
        // One more than the lines present, up to 99: 98 lines give 99, and 99 stay 99.
        g->SetIntegerProp(22, n > 98 ? n : n + 1);
    }
    SetTitle();
    // What the settings show or hide follows them at once.
    Mask();
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Customer and billing-customer change of a saved slip (command 1203)

void TSlipWnd::SetCodeChangeMenu()
{
    TFunctionBar *bar = Bar();
    // The menu is attached once; if slot 13 already has one, it is left in place.
    if (bar && !bar->FuncBarMenu(13))
        bar->SetFuncBarMenu(
            13, { { 1202, QStringLiteral("伝票番号") }, { 1203, QStringLiteral("得意先／請求先") } });
}

// Both changes need a stored slip, so a new one masks them. Commands other than these two are not
// masked here.
bool TSlipWnd::IsCommandMasked(long command) const
{
    if (command == 1202)
        return m_shownSlip.IsNew();
    if (command == 1203)
        return m_shownSlip.IsNew() || GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki();
    return false;
}

void TSlipWnd::RunCommand(long command)
{
    if (command == 1202)
        F2S_Proc();
    else if (command == 1203)
        Popup_ChangeCode_DnpyTokuiSeikyuSaki();
}

void TSlipWnd::Popup_ChangeCode_DnpyTokuiSeikyuSaki()
{
    // Remembered so that it can be compared after the slip has been read again.
    const bool maskedBefore = GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki();
    if (maskedBefore)
        return;
    if (m_shownSlip.Modified()) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 2)
            return;
        if ((a == 6 || a == 1) && !HozonDnpy()) {
            SetFunctionBarState();
            return;
        }
    }
    const long edp = m_shownSlip.Edp();
    if (!m_shownSlip.Modified()) {
        if (!ReadDnpy(edp)) {
            SetFunctionBarState();
            return;
        }
        DisplayAll();
        m_shownSlip.Unchanged();
        // A different mask state after reading means that the stored slip has changed since it was
        // shown. Work goes on only if DispErrMsg returns true.
        if (GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() != maskedBefore
            && !m_mm->DispErrMsg(
                QStringLiteral("0-0-Z000E_CHANGE_ANOTHERUSER"), &m_focus.errRow, &m_focus.errItem)) {
            SetFunctionBarState();
            return;
        }
    }
    // Unsaved changes the operator chose to keep are set aside while the
    // saved slip is shown to the dialog, and come back unless the change stands.
    const bool keptApart = m_shownSlip.Modified();
    const int keptNew = m_shownSlip.NewFlag();
    if (keptApart) {
        Proc()->BackupData();
        if (!ReadDnpy(edp)) {
            SetFunctionBarState();
            Proc()->RestoreData(keptNew);
            return;
        }
    }
    // Undoes the setting aside, and does nothing if there were no kept edits. MarkChanged makes
    // the restored edits count as unsaved again.
    auto bringBack = [&] {
        if (!keptApart)
            return;
        Proc()->RestoreData(keptNew);
        m_shownSlip.SetNew(keptNew != 0);
        DisplayAll();
        m_shownSlip.MarkChanged();
    };
    TYA52DlgFrm dlg(this);
    const int billing = Items().billing;
    dlg.SetParameters(HeadValue(1041), billing > 0 ? HeadValue(billing) : QString());
    if (RunModal(&dlg) != 1) {
        bringBack();
        SetFunctionBarState();
        return;
    }
    // The change is written on the stored slip through its business object
    // (check pass, then the real pass), which works out names, tax and totals again.
    bool ok = true;
    QString err;
    for (long code : { 1041L, long(billing) }) {
        if (code <= 0)
            continue;
        const QString value = code == 1041 ? dlg.Customer() : dlg.Billing();
        // Blank and unchanged answers are not written. HeadValue is asked anew for each code, so
        // the billing code is compared after the customer's SetField has run.
        if (!ok || value.trimmed().isEmpty() || value.trimmed() == HeadValue(code))
            continue;
        Proc()->SetData(code, 0, 0, value);
        ok = Proc()->SetField(code, 0, err, 0, 0, QString(), 0) == 0 || DispErr(err);
    }
    for (short pass : { short(1), short(0) }) {
        if (!ok)
            break;
        ok = Proc()->HozonUpd(pass, err) || (DispErr(err) && !HasErrorEntry(err));
    }
    if (ok && ReadDnpy(edp)) {
        DisplayAll();
        m_shownSlip.Unchanged();
    } else {
        // Without kept edits, the stored slip is read again to drop values the failed change left
        // in the buffer; with them, bringBack replaces the buffer.
        if (!keptApart && ReadDnpy(edp))
            DisplayAll();
        bringBack();
    }
    SetFunctionBarState();
}
