// TD040WndFrm: the commands that go through the shared dialogs: presets and
// set products, the search and copy dialog, batch sales, and the unit-price
// and pack / quantity calculations.

#include "daily/D040/D040wnd.h"

#include "daily/D040/D040proc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/TYC20DlgFrm.h"
#include "platform/dialogs/YA20Store.h"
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
    if (!GetGridPtr())
        return;
    auto dlg = std::make_unique<TYA20DlgFrm>(this);
    dlg->OkimariRecord = QStringList(ya20::kSlotCount, QString());
    D040Proc()->SetOkimariDlg(dlg->OkimariRecord);
    if (RunModal(dlg.get()) != 1 || dlg->NoPasteFlg != 0) {
        SetFunctionBarState();
        return;
    }
    m_okimari = dlg->OkimariRecord;
    dlg.reset();
    SetFunctionBarState();
    if (iModified
        && !AskGoOn(iNewDnpy ? QStringLiteral("1000N_PASTE_OKIMARI")
                             : QStringLiteral("1000N_PASTE_OKIMARI_WITH_CLEAR")))
        return;
    Proc()->BackupData();
    const int done = RunSteps(
        [this](int step, QString &err) { return D040Proc()->PasteOkimari(m_okimari, iNewDnpy, step, err); },
        3, 25);
    iErrItem = iErrRow = -1;
    if (!done) {
        // Stopped, or a step (the last one too) refused: the slip as it was.
        Proc()->RestoreData(iNewDnpy);
        SetFunctionBarState();
        DisplayAll();
        return;
    }
    // A pasted preset no longer refers to an estimate.
    SetHeadText(18001, QString());
    Proc()->SetData(18001, 0, 0, QString());
    QString err;
    if (Proc()->SetField(18001, 0, err, 0, 0, QString(), iNewDnpy) != 0)
        qCWarning(lcDaily) << "slip field" << 18001 << "not set:" << err;
    Proc()->SetHeadData(12, QString());
    if (D040Proc()->SetFieldAt(12, 0, err, 0, iNewDnpy) != 0)
        qCWarning(lcDaily) << "slip estimate link not set:" << err;
    m_wait->CreateCursor(1, 0);
    DisplayAll();
    m_wait->DestroyCursor();
    iModified = 1;
    SetFunctionBarState();
}

// ---------------------------------------------------------------------------
// Set products

int TD040WndFrm::ExpandSetProduct(const QString &code, int row)
{
    if (D040Proc()->GetShhnShbts(code) != 1)
        return -1;
    long count = 0;
    QString err;
    if (!D040Proc()->ReadShhnObj(code, count, err)) {
        (void)DispErr(err);
        return 0;
    }
    // The expanded lines end at line 99 at the latest (the line replaced counts).
    if (count < 1 || qMax(GetMesaiGyouSuu(), row + 1) + count > Proc()->maxLines() + 1) {
        m_msg->DispMsg(Handle(), QStringLiteral("1000N_MEISAI_99_OVER"));
        SetFunctionBarState();
        return 0;
    }
    return GetOkmrShhn(code, row);
}

int TD040WndFrm::GetOkmrShhn(const QString &code, int row)
{
    TYA60DlgFrm dlg(this);
    dlg.SetParameters(code);
    if (RunModal(&dlg) != 1) {
        SetFunctionBarState();
        return 0;
    }
    long sets = 1;
    dlg.GetParameters(&sets);
    SetFunctionBarState();
    m_wait->CreateCursor(1, 0);
    Proc()->BackupData();
    int result = 1;
    int step = 0;
    for (;;) {
        QString err;
        const int next = D040Proc()->GetOkmrShhn(sets, row, step, err, iNewDnpy);
        if (next == 0)
            break;
        m_wait->DestroyCursor();
        if (!DispErr(err)) {
            m_wait->CreateCursor(1, 0);
            SetFunctionBarState();
            Proc()->RestoreData(iNewDnpy);
            iErrItem = iErrRow = -1;
            result = 0;
            break;
        }
        m_wait->CreateCursor(1, 0);
        step = next;
    }
    m_wait->DestroyCursor();
    if (TTGrid *g = GetGridPtr())
        g->SetIntegerProp(22, qMin(GetMesaiGyouSuu() + 1, Proc()->maxLines()));
    return result;
}

// ---------------------------------------------------------------------------
// Copies into the sales slip

bool TD040WndFrm::CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps)
{
    TD040Proc *p = D040Proc();
    switch (kind) {
    case 0:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromMtsmr(option, edp, iNewDnpy, e, short(s));
        };
        steps = 4;
        return true;
    case 1:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromJchDnpy(option, edp, iNewDnpy, e, short(s));
        };
        steps = 4;
        return true;
    case 2:
        reader = [=, this](int s, QString &e, bool yes) {
            return p->CopyFromUrgDnpy(option, edp, iNewDnpy, e, short(s), yes);
        };
        steps = 4;
        return true;
    case 4:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromHtchDnpy(option, edp, iNewDnpy, e, short(s));
        };
        steps = 2;
        return true;
    case 5:
        reader = [=, this](int s, QString &e, bool) {
            return p->CopyFromShirDnpy(option, edp, iNewDnpy, e, short(s));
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
    if (!D040Proc()->CanGetNewCode()) {
        m_msg->DispMsg(Handle(), QStringLiteral("D040E_GETNEWCODE"));
        SetFunctionBarState();
        return;
    }
    if (iModified) {
        const int a = m_msg->DispMsg(Handle(), QStringLiteral("1000N_CONFIRM_IKKATU1"));
        SetFunctionBarState();
        if (!SaveFirst(a))
            return;
    }
    const long edp = iNewDnpy ? 0 : Proc()->GetHeadData(0).trimmed().toLong();
    auto dlg = std::make_unique<TYC20DlgFrm>(this);
    dlg->SetParameter(edp);
    const int r = RunModal(dlg.get());
    dlg.reset();
    if (r == 1 && iNewDnpy)
        (void)MoveNew();
    SetFunctionBarState();
}
