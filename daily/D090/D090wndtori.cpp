// TD090WndFrm: the deposit data import (F6).

#include "daily/D090/D090wnd.h"

#include "daily/D090/D090proc.h"
#include "daily/D090/D090tori.h"
#include "daily/D090/D092dlg.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/db/TQcomConn.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TExcMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

namespace
{

// The wait window of the run; Step asks "D090N_ABORT" when the operator
// pressed its Cancel button.
class TD090Indicator : public TD090Progress
{
public:
    // window carries the scale, while handle is what the wait manager and the messages are given.
    TD090Indicator(QWidget *window, HWND handle, TMsgMgr *msg)
        : m_window(window)
        , m_handle(handle)
        , m_msg(msg)
    {
    }
    // A return from any point after Begin still closes the wait window, because End does nothing
    // when Begin failed or End has already run.
    ~TD090Indicator() override { End(); }

    // The window counts as active only once Initiate has succeeded. After a false return, End and
    // Step do nothing, and the caller must not start the run.
    bool Begin(const QString &caption) override
    {
        if (m_wait.Initiate(m_handle) != 1)
            return false;
        (void)m_wait.StartScale(m_window, QStringLiteral("0"), caption, 1);
        (void)m_wait.DispScale(0);
        m_active = true;
        return true;
    }
    void End() override
    {
        if (!m_active)
            return;
        (void)m_wait.DispScale(100);
        (void)m_wait.EndScale(1);
        m_wait.Terminate();
        m_active = false;
    }
    // Returns true when the run is to stop. Without a press of Cancel, or without an active
    // window, it returns false and the import goes on.
    bool Step(int percent) override
    {
        if (!m_active)
            return false;
        (void)m_wait.DispScale(percent);
        if (m_wait.CheckAbort() == 0)
            return false;
        // Position and text are read before EndScale takes the window away for the question, so
        // that the reopened one continues where it stood, for example at 40 percent with the same
        // caption.
        const long pos = m_wait.GetScalePos();
        const QString text = m_wait.GetDispMessage();
        (void)m_wait.EndScale(1);
        // 6 is the Yes answer; any other answer lets the import continue.
        const bool stop = m_msg->DispMsg(m_handle, QStringLiteral("D090N_ABORT")) == 6;
        (void)m_wait.StartScale(m_window, QStringLiteral("0"), text, 1);
        (void)m_wait.DispScale(pos);
        // The window has been started again even when the run stops, so End finds a scale it can
        // finish.
        return stop;
    }

private:
    QWidget *m_window;
    HWND m_handle;
    TMsgMgr *m_msg;
    TWaitMgr m_wait;
    bool m_active = false;
};

} // namespace

// Each step may end the function, and the steps that cost the operator nothing come first: settle
// the open slip, check for a free number, take the exclusive entry, and only then show the
// settings dialog and run the import.
void TD090WndFrm::F6_Proc()
{
    if (m_shownSlip.Modified()) {
        // 2 (Cancel) keeps the slip and ends the function. 6 (Yes) saves first, and a failed save
        // ends it too. Any other answer gives the changes up.
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_END"), { SlipName() });
        SetFunctionBarState();
        if (a == 2)
            return;
        if (a == 6 && !HozonDnpy())
            return;
        // The changes are saved or given up by now, so the mark is cleared before the moves to a
        // new slip below.
        m_shownSlip.SetModified(false);
    }
    // Asked before the search is left: leaving it reads a new slip.
    if (InSearch() && !LeaveSearchToNew()) {
        SetFunctionBarState();
        return;
    }
    (void)MoveNew(); // shows its own message
    if (!D090Proc()->CanGetNewCode()) {
        m_msg->DispMsg(Handle(), QStringLiteral("D090E_GETNEWCODE"));
        SetFunctionBarState();
        return;
    }
    // The import is a function of its own while it runs ("D092"): the
    // functions that wait for the company to be idle see it.
    const qint16 user = TQcomConn().GetUserCd();
    TExcMgr exc;
    qint16 runningUser = 0;
    QString runningCode;
    if (exc.EntryProc(user, QStringLiteral("D092"), runningUser, runningCode) != TExcMgr::kOk) {
        m_msg->DispMsg(Handle(), QStringLiteral("D090E_TORIKOMI_ENTRY"));
        SetFunctionBarState();
        return;
    }
    // Covers every return below, including a cancelled dialog. The guard captures exc and user by
    // reference, so it must stay declared after them: it then runs while both still exist.
    const auto removeEntry = qScopeGuard([&] {
        if (!exc.RemoveProc(user, QStringLiteral("D092"), false))
            qWarning("exclusive-control entry D092 not removed: %s", qPrintable(exc.lastError()));
    });
    TD090Torikomi *tori = D090Proc()->Torikomi();
    StCMP cmp;
    if (TCmpMgr::Instance()->GetCmpData(cmp) != 0) {
        m_msg->DispMsg(Handle(), QStringLiteral("0000E_CANT_READ_USERINFO"));
        SetFunctionBarState();
        return;
    }
    // Set before the dialog opens, because the dialog's file check already runs on this import
    // object.
    tori->SetOwnCompany(cmp.cJshInfoNChr2, cmp.cJshInfoNChr8, cmp.cKshNm1Jo);
    {
        TD092DlgFrm dlg(this, tori);
        if (RunModal(&dlg) != 1) {
            SetFunctionBarState();
            return;
        }
    }
    // Stays false unless ExecTorikomi reports a full run. The block around the progress object
    // closes the wait window before the messages that follow.
    bool completed = false;
    {
        TD090Indicator progress(this, Handle(), m_msg);
        if (!progress.Begin(QStringLiteral("取り込みを行っています。お待ちください..."))) {
            m_msg->DispMsg(Handle(), QStringLiteral("0000E_OUTOFMEMORY"));
            SetFunctionBarState();
            return;
        }
        completed = tori->ExecTorikomi(TD090Torikomi::Marks(tori->Preview()), &progress);
    }
    if (tori->Stopped())
        m_msg->DispMsg(Handle(), QStringLiteral("D090E_COMPANYCODE_ERROR"));
    m_msg->DispMsg(Handle(), QStringLiteral("D090N_CSVREAD_FINISH"), { tori->GetTorikomiMsg() });
    const StD090TorikomiCount &n = tori->Count();
    (void)TOPLogger::Instance()->Collection(3, QStringLiteral("D090"), QStringLiteral("取込終了"),
        QStringLiteral("総件数：%1 取込件数：%2 処理対象外件数：%3")
            .arg(n.total)
            .arg(n.imported())
            .arg(n.notImported()));
    // An empty path means there is no log to show and is passed over silently. A path whose file
    // is missing, or that cannot be opened, gives the message.
    const auto show = [this](const QString &path) {
        if (path.isEmpty())
            return;
        const bool shown = QFileInfo::exists(path)
            && (OpenLog ? OpenLog(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
        if (!shown)
            m_msg->DispMsg(Handle(), QStringLiteral("D090E_LOGOPEN"));
    };
    show(tori->GetTorikomiLogPath());
    show(tori->GetErrLogPath());
    // Reached after a stopped run as well, so the operator's settings are kept in that case too. A
    // failure is only reported and does not hold back the rename.
    if (!tori->SaveTorikomiStt(TD090Torikomi::kSlot))
        m_msg->DispMsg(Handle(), QStringLiteral("D090E_STTSAVE"));
    // Only a file that was read to its end is marked as imported.
    if (completed && !tori->RenameTorikomiFile())
        m_msg->DispMsg(Handle(), QStringLiteral("D090E_RENAME"));
    (void)MoveNew();
    SetFunctionBarState();
}
