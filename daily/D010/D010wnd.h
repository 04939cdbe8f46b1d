#pragma once
// TD010WndFrm: the estimate (見積伝票) window of function "D010".
//
// The slip window template (TSlipWnd) with what is the estimate's: its
// screen "D010" in the layout of setting 4035 and its logic object TD010Proc.

#include "daily/SlipWnd.h"

#include <memory>

class TD010Proc;

class TD010WndFrm : public TSlipWnd
{
    Q_OBJECT

public:
    explicit TD010WndFrm(QWidget *owner = nullptr);
    ~TD010WndFrm() override;

    TD010Proc *D010Proc() const;

    void DisplayFoot() override;

    // --- Printing (D010wndprn.cpp)
    void F8_Proc(); // print dialog and run

protected:
    QString ScreenCode() const override { return QStringLiteral("D010"); }
    QString SlipName() const override { return QStringLiteral("見積伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override;
};
