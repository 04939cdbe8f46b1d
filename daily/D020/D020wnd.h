#pragma once
// TD020WndFrm: the order-received (受注伝票) window of function "D020".
//
// The slip window template (TSlipWnd) with what is the order's: its screen
// "D020" in the layout of setting 4035 and its logic object TD020Proc.

#include "daily/SlipPrn.h"
#include "daily/SlipWnd.h"

#include <memory>

class TD020Prn;
class TD020Proc;
class TD022DlgFrm;

class TD020WndFrm : public TSlipWnd
{
    Q_OBJECT

public:
    explicit TD020WndFrm(QWidget *owner = nullptr);
    ~TD020WndFrm() override;

    TD020Proc *D020Proc() const;

    // --- Printing (D020wndprn.cpp): the run is the window base's (F8_Proc,
    // EndOfPrintProc); the order's own are its print object and its print
    // dialog D022.
    TD020Prn *Printer();
    TD022DlgFrm *PrintDialog() const;

protected:
    TSlipPrn *SlipPrinter() override;
    TSlipPrintDlg *MakePrintDlg() override;

private:
    std::unique_ptr<TSlipPrn> m_prn;

protected:
    QString ScreenCode() const override { return QStringLiteral("D020"); }
    QString SlipName() const override { return QStringLiteral("受注伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override;
};
