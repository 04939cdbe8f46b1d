// TD040WndFrm: the commands that go through the shared dialogs: presets and
// set products, the search and copy dialog, batch sales, and the unit-price
// and pack / quantity calculations.

#include "daily/D040/D040wnd.h"

#include "daily/D040/D040proc.h"
#include "platform/bizobj/SlipMath.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/dialogs/TYA20DlgFrm.h"
#include "platform/dialogs/TYA30DlgFrm.h"
#include "platform/dialogs/TYA40DlgFrm.h"
#include "platform/dialogs/TYA60DlgFrm.h"
#include "platform/dialogs/TYC20DlgFrm.h"
#include "platform/dialogs/YA20Store.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "daily/DailyLog.h"
#include "platform/text/CConv.h"

#include <QLineEdit>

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

// ---------------------------------------------------------------------------
// Unit price and pack / quantity calculation

int TD040WndFrm::TankaIrisuu()
{
    if (iFocusInHead)
        return 0;
    switch (iFocusItem) {
    case 1028:
        if (!IrisuuDialog())
            setCellReadOnly(1028, false);
        return 1;
    case 1087:
        if (!SuuRyouDialog())
            setCellReadOnly(1087, false);
        return 1;
    case 1088:
        TankaDialog();
        return 1;
    default:
        return 0;
    }
}

void TD040WndFrm::EnterCalcCell(int item)
{
    setCellReadOnly(item, false);
    if (DigitDialog(item) != 1)
        setCellReadOnly(item, false);
}

void TD040WndFrm::setCellReadOnly(int item, bool on)
{
    if (TTGrid *g = GetGridPtr()) {
        if (auto *e = qobject_cast<QLineEdit *>(g->ActiveEditor());
            e && g->ColumnItem(g->currentColumn()) == item)
            e->setReadOnly(on);
    }
}

int TD040WndFrm::calcDialog(int item, int formulaKind)
{
    const int row = iEditRow;
    if (LineKind(row) >= 3)
        return 0;
    const TSlipProc::ShhnInfo info = Proc()->GetShhnInfo(Proc()->GetData(1013, 1, row));
    if (info.iKsnshkCd == 0 || info.iKsnshkKb != formulaKind)
        return 0;
    setCellReadOnly(item, true);
    TYA40DlgFrm dlg(this);
    dlg.SetKsnCode(info.iKsnshkCd);
    dlg.SetKsnData1(Proc()->GetData(1091, 1, row));
    dlg.SetKsnData2(Proc()->GetData(1092, 1, row));
    dlg.SetKsnData3(Proc()->GetData(1093, 1, row));
    Proc()->BackupData();
    if (RunModal(&dlg) == 1) {
        QString answer = dlg.GetKsnAnser();
        // On a return line the quantity is negative, written plain with two places.
        if (item == 1087 && LineKind(row) == 2 && slipmath::value(answer) > _CDecimal())
            answer = CConv::NotCommaStr(slipmath::value(answer) * -1, 2);
        const QString values[] = { QString::number(dlg.GetKsnCode()), dlg.GetKsnData1(), dlg.GetKsnData2(),
            dlg.GetKsnData3(), answer };
        const long items[] = { 1089, 1091, 1092, 1093, item };
        for (long code : { 1089L, 1091L, 1092L, 1093L }) {
            Proc()->SetData(code, 1, row, QString());
            QString ignored;
            if (Proc()->SetField(code, 1, ignored, 0, row, QString(), iNewDnpy) != 0)
                qCWarning(lcDaily) << "slip field" << code << "not set:" << ignored;
        }
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i) {
            Proc()->SetData(items[i], 1, row, values[i]);
            QString err;
            ok = Proc()->SetField(items[i], 1, err, 0, row, QString(), iNewDnpy) == 0 || DispErr(err);
        }
        if (!ok) {
            Proc()->RestoreData(iNewDnpy);
            DisplayDetailLine(row);
            ReturnFocus();
            SetFunctionBarState();
            return 1;
        }
    }
    iModified = 1;
    DisplayDetailLine(row);
    DisplayFoot();
    Mask();
    SetFunctionBarState();
    return 1;
}

int TD040WndFrm::IrisuuDialog()
{
    return calcDialog(1028, 1);
}

int TD040WndFrm::SuuRyouDialog()
{
    return calcDialog(1087, 2);
}

void TD040WndFrm::TankaDialog()
{
    const int row = iEditRow;
    if (LineKind(row) >= 3)
        return;
    TYA30DlgFrm dlg(this);
    _CDecimal price;
    QString text = Proc()->GetData(1129, 1, row);
    dlg.SetParameters(2, 0, D040Proc()->GetShhnEDPNo(Proc()->GetData(1013, 1, row)),
        D040Proc()->GetTkskEDPNo(head(1041)), &price, false, true, true, &text,
        Proc()->GetData(1129, 1, row).trimmed().toLong());
    if (RunModal(&dlg) == 1) {
        Proc()->SetData(1088, 1, row, dlg.GetPrice());
        QString err;
        if (Proc()->SetField(1088, 1, err, 0, row, QString(), iNewDnpy) == 0 || DispErr(err)) {
            iModified = 1;
            DisplayDetailLine(row);
            DisplayFoot();
            Mask();
        }
    }
    SetFunctionBarState();
    (void)Generator()->SetFocus(1, 0, 1088, 1, row);
}
