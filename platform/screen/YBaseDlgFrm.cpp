/*
 * Reduces function keys and button clicks to an index from 0 to 12 and runs the virtual procedure
 * of that index. Both paths end in RunProc, which asks CheckFuncBtn first, so a key does nothing
 * while its button is missing or disabled. Whether a generator exists decides which part of a
 * table entry counts: the item code with one, the FuncBtn pointer without.
 */
#include "platform/screen/YBaseDlgFrm.h"

#include "platform/screen/SurfaceGenerator.h"

TYBaseDlgFrm::TYBaseDlgFrm(QWidget *owner)
    : TZelFormCore(owner, Qt::Dialog)
{
}

TYBaseDlgFrm::~TYBaseDlgFrm() = default;

bool TYBaseDlgFrm::CreateDisplay(const QString &code, long layout, long value, long grid1, long grid2)
{
    // Set before the build so that Ctrl_Click ignores clicks raised meanwhile; only the successful
    // end of this method clears it.
    DisplayBusy = 1;
    generator.reset(); // a screen built before goes with its generator
    // Made for an empty code too, so from here on buttons are looked up by item code and no longer
    // by FuncBtn.
    generator = std::make_unique<TSurfaceGenerator>();
    if (!code.isEmpty()) {
        if (grid1 != 0 || grid2 != 0)
            generator->SetGridLayout(grid1, grid2);
        if (generator->CreateDisplay(code, layout, value, this, false) != 0)
            return false; // clicks stay ignored
    }
    DisplayBusy = 0;
    return true;
}

void TYBaseDlgFrm::Form_Close(QObject *, TCloseAction &Action)
{
    generator.reset();
    DisplayBusy = 1;
    // Makes closeEvent delete the form later, from the event loop, so the object outlives this
    // call.
    Action = caFree;
}

void TYBaseDlgFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handles the key first; if it sets the key to 0, no procedure runs.
    TZelFormCore::FormKeyDown(key, shift);
    if (key != 0)
        Form_KeyDown(this, key, shift);
}

void TYBaseDlgFrm::Form_KeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return;
    if (Key == Qt::Key_Escape) {
        RunProc(0);
        return;
    }
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12)
        RunProc(Key - Qt::Key_F1 + 1);
}

void TYBaseDlgFrm::Ctrl_Click(QObject *Sender)
{
    if (DisplayBusy)
        return;
    if (generator) {
        long area = 0, kind = 0, item = 0, index = 0;
        if (generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
            return;
        for (long n = 0; n < kFuncBtnCount; ++n) {
            // An item code of 0 may match an unused entry here, but CheckFuncBtn then turns it
            // down.
            if (FuncBtnTbl[n].FuncBtnKmkCd == item) {
                RunProc(n);
                return;
            }
        }
        // With a generator the click ends here even when no entry matched.
        return;
    }
    auto *control = qobject_cast<QWidget *>(Sender);
    if (!control)
        return;
    for (long n = 0; n < kFuncBtnCount; ++n) {
        if (FuncBtnTbl[n].FuncBtn == control) {
            RunProc(n);
            return;
        }
    }
}

bool TYBaseDlgFrm::CheckFuncBtn(long index) const
{
    if (index < 0 || index >= kFuncBtnCount)
        return false;
    const FuncBtnEntry &e = FuncBtnTbl[index];
    if (generator) {
        if (e.FuncBtnKmkCd == 0)
            return false;
        bool enabled = false;
        // A return of -1 counts as not enabled, whatever the flag holds.
        return generator->GetEnabled(e.FuncBtnPart, 0, e.FuncBtnKmkCd, 0, enabled, 0) != -1 && enabled;
    }
    // The QPointer becomes null when its button is destroyed, so such an entry counts as having
    // none.
    return e.FuncBtn && e.FuncBtn->isEnabled();
}

void TYBaseDlgFrm::RunProc(long index)
{
    if (!CheckFuncBtn(index))
        return;
    switch (index) {
    case 0:
        Esc_Proc();
        break;
    case 1:
        F1_Proc();
        break;
    case 2:
        F2_Proc();
        break;
    case 3:
        F3_Proc();
        break;
    case 4:
        F4_Proc();
        break;
    case 5:
        F5_Proc();
        break;
    case 6:
        F6_Proc();
        break;
    case 7:
        F7_Proc();
        break;
    case 8:
        F8_Proc();
        break;
    case 9:
        F9_Proc();
        break;
    case 10:
        F10_Proc();
        break;
    case 11:
        F11_Proc();
        break;
    case 12:
        F12_Proc();
        break;
    default:
        break;
    }
}

void TYBaseDlgFrm::F1_Proc() { }

void TYBaseDlgFrm::F2_Proc() { }

void TYBaseDlgFrm::F3_Proc() { }

void TYBaseDlgFrm::F4_Proc() { }

void TYBaseDlgFrm::F5_Proc() { }

void TYBaseDlgFrm::F6_Proc() { }

void TYBaseDlgFrm::F7_Proc() { }

void TYBaseDlgFrm::F8_Proc() { }

void TYBaseDlgFrm::F9_Proc() { }

void TYBaseDlgFrm::F10_Proc() { }

void TYBaseDlgFrm::F11_Proc() { }

void TYBaseDlgFrm::F12_Proc() { }

void TYBaseDlgFrm::Esc_Proc() { }
