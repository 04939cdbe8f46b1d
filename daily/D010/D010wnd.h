#pragma once
// TD010WndFrm: the estimate (見積伝票) window of function "D010".
//
// The slip window template (TSlipWnd) with what is the estimate's: its
// screen "D010" in the layout of setting 4035 and its logic object TD010Proc.

#include "daily/SlipPrn.h"
#include "daily/SlipWnd.h"

#include <memory>

class TD010Prn;
class TD010Proc;
class TD012DlgFrm;
class TYB50DlgFrm;

class TD010WndFrm : public TSlipWnd
{
    Q_OBJECT

public:
    explicit TD010WndFrm(QWidget *owner = nullptr);
    ~TD010WndFrm() override;

    TD010Proc *D010Proc() const;

    void DisplayFoot() override;

    // --- Printing (D010wndprn.cpp): the run is the window base's (F8_Proc,
    // EndOfPrintProc); the estimate's own are its print object, its print
    // dialog D012 and, in the consumer edition, the send dialog after a
    // printed or exported run.
    TD010Prn *Printer();
    TD012DlgFrm *PrintDialog() const;
    // The send dialog's texts: the output ("...を印刷した"), the condition name, the form.
    bool SetSendData(TYB50DlgFrm *dlg, QString &errText);

protected:
    TSlipPrn *SlipPrinter() override;
    TSlipPrintDlg *MakePrintDlg() override;
    void PrintEnded() override;

private:
    std::unique_ptr<TSlipPrn> m_prn;

protected:
    QString ScreenCode() const override { return QStringLiteral("D010"); }
    QString SlipName() const override { return QStringLiteral("見積伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override;
};
