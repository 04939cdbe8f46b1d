// TD040WndFrm: the commands that go through the shared dialogs: presets
// (the window base's run), the search and copy dialog, batch sales.

#include "daily/D040/D040wnd.h"

#include "daily/D040/D040proc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYC20DlgFrm.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "daily/DailyLog.h"
#include "platform/text/CConv.h"

// ---------------------------------------------------------------------------
// Preset slips

void TD040WndFrm::F6_Proc()
{
    // The preset run gets three callbacks: the first hands the chosen record to the slip's proc,
    // the second pastes it in numbered steps and reports trouble through err, and the third cuts
    // the slip loose from its estimate.
    TD040Proc *p = D040Proc();
    (void)PasteOkimariDlg([p](QStringList &record) { p->SetOkimariDlg(record); },
        [this, p](const QStringList &record, int step, QString &err) {
            return p->PasteOkimari(record, m_shownSlip.NewFlag(), step, err);
        },
        3, 25,
        [this, p] {
            // A pasted preset no longer refers to an estimate.
            SetHeadText(18001, QString());
            // The estimate number is emptied on the screen, in the slip data and through SetField.
            // A failure in SetField is only logged, so the paste itself stands.
            Proc()->SetData(18001, 0, 0, QString());
            QString err;
            if (Proc()->SetField(18001, 0, err, 0, 0, QString(), m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip field" << 18001 << "not set:" << err;
            // Head data 12 links the slip to its estimate. It must go together with the visible
            // number, or the slip would still point to an estimate it no longer shows.
            Proc()->SetHeadData(12, QString());
            if (p->SetFieldAt(12, 0, err, 0, m_shownSlip.NewFlag()) != 0)
                qCWarning(lcDaily) << "slip estimate link not set:" << err;
        });
}

// ---------------------------------------------------------------------------
// Copies into the sales slip

// The customer's caution warning comes after the copy has handed the buffer
// over (the billing state's warning before it).
bool TD040WndFrm::CopyStandsAt(const QString &errText) const
{
    // The billing state's warning rules out the other one: a text holding both codes gives false,
    // one holding just Z303W_BLACK_WARNING gives true.
    return !errText.contains(QLatin1String("Z303W_CHANGE_SEIKYUJYOUTAI"))
        && errText.contains(QLatin1String("Z303W_BLACK_WARNING"));
}

// Picks the proc's copy method for a kind of source and the number of steps it takes. An unknown
// kind, such as 3, returns false and leaves reader and steps untouched, so the caller must test
// the result first.
bool TD040WndFrm::CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps)
{
    TD040Proc *p = D040Proc();
    switch (kind) {
    case 0:
        // The reader holds copies of p, option and edp and can run after this method has returned.
        // NewFlag is read through this at each step, so the window must outlive the reader.
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromMtsmr(option, edp, m_shownSlip.NewFlag(), e, short(s));
        };
        steps = 4;
        return true;
    case 1:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromJchDnpy(option, edp, m_shownSlip.NewFlag(), e, short(s));
        };
        steps = 4;
        return true;
    case 2:
        // Kind 2 is the one copy that passes the yes answer on; the other readers ignore that
        // argument.
        reader = [=, this](int s, QString &e, bool yes) {
            return p->CopyFromUrgDnpy(option, edp, m_shownSlip.NewFlag(), e, short(s), yes);
        };
        steps = 4;
        return true;
    case 4:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromHtchDnpy(option, edp, m_shownSlip.NewFlag(), e, short(s));
        };
        // Kinds 4 and 5 take two steps, the others four.
        steps = 2;
        return true;
    case 5:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromShirDnpy(option, edp, m_shownSlip.NewFlag(), e, short(s));
        };
        steps = 2;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Batch sales

void TD040WndFrm::Popup_UriIkt()
{
    // Checked before anything is saved or opened.
    if (!D040Proc()->CanGetNewCode()) {
        m_msg->DispMsg(Handle(), QStringLiteral("D040E_GETNEWCODE"));
        SetFunctionBarState();
        return;
    }
    if (m_shownSlip.Modified()) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_IKKATU1"));
        SetFunctionBarState();
        // SaveFirst acts on the user's answer; false ends the command before the dialog is made.
        if (!SaveFirst(a))
            return;
    }
    // Worked out after SaveFirst, so it reflects the slip as that call left it. A new slip passes
    // 0.
    const long edp = m_shownSlip.IsNew() ? 0 : Proc()->GetHeadData(0).trimmed().toLong();
    auto dlg = std::make_unique<TYC20DlgFrm>(this);
    dlg->SetParameter(edp);
    const int r = RunModal(dlg.get());
    dlg.reset();
    // An existing slip stays on display; MoveNew runs only after result 1 with a new slip shown.
    if (r == 1 && m_shownSlip.IsNew())
        (void)MoveNew();
    SetFunctionBarState();
}
