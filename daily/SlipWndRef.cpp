#include "daily/SlipWnd.h"

#include "daily/DailyLog.h"
#include "daily/SlipProc.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/msg/TMMHelper.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include <QApplication>
#include <QKeyEvent>

// ---------------------------------------------------------------------------
// Reference windows

bool TSlipWnd::IsRefItem(int item) const
{
    int k = 0, o = 0;
    return RefKindOf(item, 1, k, o);
}

bool TSlipWnd::RefKindOf(int item, int lineKind, int &kind, int &option) const
{
    option = 0;
    switch (item) {
    case 1009:
        kind = 2;
        return true;
    case 1013:
        if (lineKind == 1 || lineKind == 2) {
            kind = 105;
            option = 0x100;
        } else {
            kind = 3;
            option = 20071;
        }
        return true;
    case 1032:
        kind = 11;
        option = 0x100;
        return true;
    case 1041:
        kind = 6;
        option = 0x100;
        return true;
    case 1062:
        kind = 8;
        option = 0x100;
        return true;
    case 1187:
        kind = 6;
        option = 0x100;
        return true;
    case 2032:
        kind = 4;
        option = 2032;
        return true;
    case 18001:
        kind = 15;
        return true;
    case 19001:
        kind = 16;
        return true;
    default:
        return false;
    }
}

int TSlipWnd::DispRefWnd(int item, int browse)
{
    if (m_refBusy)
        return 0;
    TTGrid *grid = GetGridPtr();
    if (!grid)
        return 0;
    m_refRow = int(grid->GetIntegerProp(19));
    m_refFromGrid = item == 1013 || item == 1032;
    const int lineKind = m_refFromGrid ? LineKind(m_refRow) : 0;
    int refKind = 0, option = 0;
    if (item == ItemNumber()) {
        refKind = 18;
    } else if (!RefKindOf(item, lineKind, refKind, option)) {
        return 0;
    }
    m_refItem = item;
    delete m_ref;
    m_ref = new TRefKen1(this);
    m_ref->OnClose = [this](TRefKen1 *s, int &a) { RefForm1_Close(s, a); };
    m_ref->iRefKind = refKind;
    m_ref->iOption = option;
    m_ref->iDate = m_proc->GetData(ItemDate(), 0, 0).trimmed().toInt();
    if (browse == 0)
        m_ref->cStartText = (m_refFromGrid ? CellText(item, m_refRow) : HeadText(item)).trimmed();
    if (item == 1062) {
        m_ref->cTkskCd = m_proc->GetData(ItemCustomer(), 0, 0);
    }
    if (browse == 1 || m_ref->IsRecordExist() != 1) {
        m_ref->Show();
        return 1;
    }
    int action = 0;
    RefForm1_Close(m_ref, action);
    if (item == 1032 || (item == 1013 && lineKind >= 3))
        return 0;
    return 1;
}

void TSlipWnd::RefForm1_Close(TRefKen1 *sender, int &)
{
    if (!sender || !m_proc || m_closed)
        return;
    const int b = m_refItem;
    const int r = m_refRow;
    const bool grid = m_refFromGrid;
    const int keptModified = iModified;
    auto restoreShown = [&] {
        iPendingKey = 0;
        iPendingKeyCode = 0;
        if (grid)
            DisplayDetailLine(r);
        else
            DisplayHead();
        ReturnFocus();
    };
    if (!sender->iRecordSelected) {
        restoreShown();
        return;
    }
    const QString chosen = sender->cSelectedCode;
    const int k = grid ? LineKind(r) : 0;
    QString err;
    long result = 0;
    if (b == 1013 && k >= 3) {
        // A text line takes the chosen phrase as its name.
        SetCellText(1013, r, QString());
        m_proc->SetData(1014, 1, r, sender->cSelectedName);
        result = m_proc->SetField(1014, 1, err, 0, r, QString(), iNewDnpy);
        iLineModified = 1;
    } else {
        const QString current = m_proc->GetData(b, grid ? 1 : 0, r);
        if (current.trimmed() == chosen.trimmed()) {
            if (b == ItemNumber() || b != 1013 || !sender->iSoukoFlg
                || sender->cSoukoCd.trimmed() == m_proc->GetData(1032, 1, r).trimmed()) {
                restoreShown();
                return;
            }
        }
        if (b == ItemNumber()) {
            if (iModified
                && !AskGoOn(QStringLiteral("1000N_CONFIRM_SHOW_ANOTHER_DAT"),
                    { QStringLiteral("\n伝票番号：%1").arg(chosen.trimmed()) })) {
                restoreShown();
                return;
            }
            (void)MovePos(long(sender->iSelectedEDPNo));
            iModified = 0;
            return;
        }
        if (b == 18001 || b == 19001) {
            if (TakeSourceSlip(b, long(sender->iSelectedEDPNo)) == 2) {
                iModified = 1;
                DisplayAll();
            } else {
                restoreShown();
            }
            return;
        }
        if (grid && b == 1013 && (k == 1 || k == 2)) {
            const int set = ExpandSetProduct(chosen, r);
            if (set == 1) {
                iModified = iLineModified = 1;
                DisplayDetail();
                DisplayFoot();
                Mask();
                return;
            }
            if (set == 0) {
                restoreShown();
                return;
            }
        }
        iModified = 1;
        if (grid) {
            iLineModified = 1;
            m_proc->SetData(b, 1, r, chosen);
            result = m_proc->SetField(b, 1, err, 0, r, QString(), iNewDnpy);
            if (result == 0 && b == 1013 && sender->iSoukoFlg) {
                m_proc->SetData(1032, 1, r, sender->cSoukoCd);
                QString e2;
                if (m_proc->SetField(1032, 1, e2, 0, r, QString(), iNewDnpy) != 0) {
                    result = -1;
                    err = e2;
                }
            }
        } else {
            m_proc->SetData(b, 0, 0, chosen);
            result = m_proc->SetField(b, 0, err, 0, 0, QString(), iNewDnpy);
        }
        if (b == 1187 || (b == ItemCustomer() && !m_gen->IsInput(0, 0, 1187, 1, -1)))
            for (int i = 1; i <= 5; ++i)
                m_mm->ClrErr(QStringLiteral("Z303W_BLACK_WARNING%1").arg(i));
        if (result != 0 && !DispErr(err)) {
            iModified = keptModified;
            m_proc->SetData(b, grid ? 1 : 0, r, current);
            QString again;
            if (m_proc->SetField(b, grid ? 1 : 0, again, 0, r, QString(), iNewDnpy) != 0)
                qCWarning(lcDaily) << "slip field" << b << "not set:" << again;
            if (grid)
                DisplayDetailLine(r);
            else
                DisplayHead();
            ReturnFocus();
            SetFunctionBarState();
            return;
        }
    }
    if (grid) {
        DisplayChanged();
        DisplayDetailLine(r);
    } else {
        DisplayHead();
        if (b == ItemCustomer() || b == 1187)
            DisplayDetail();
        SetStatus();
    }
    DisplayFoot();
    Mask();
    const int pending = iPendingKeyCode;
    const bool keyPending = iPendingKey != 0;
    iPendingKey = 0;
    iPendingKeyCode = 0;
    QWidget *focus = QApplication::focusWidget();
    if (!keyPending && grid) {
        m_gen->SetFocus(1, 0, b, 1, r);
        if (QWidget *f = QApplication::focusWidget())
            QCoreApplication::postEvent(f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    } else if (keyPending && grid && pending != 0 && !(b == 1032 || (b == 1013 && k >= 3)) && focus) {
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, pending, Qt::NoModifier));
    } else if (!keyPending && !grid) {
        m_gen->SetFocus(0, 0, b, 1, -1);
    }
    SetFunctionBarState();
}
