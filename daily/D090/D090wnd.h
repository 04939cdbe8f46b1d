#pragma once
// TD090WndFrm: the deposit (入金伝票) window of function "D090".
//
// The slip window template (TSlipWnd) with what is the deposit's: its screen
// "D090", its logic object TD090Proc, the mask table of its function keys
// and header controls, the payment kinds' open columns, the footer of the
// customer's billing figures (last billed amount, deposits since, balance,
// the slip's total), the reconciliation mark in the status bar, the jump to
// the billing list (F11), and the opening by another function: a deposit
// to show (key 1), or a new deposit preset with an amount (key 2), a
// customer (key 3) and a sales slip to reconcile (key 4). The
// reconciliation is made by the deposit's own save (TqcomNyknDnpy), when the
// saved deposit's customer is the sales slip's, the sales slip is a credit
// slip and the own company reconciles on deposits (iKshkmKb 1).

#include "daily/SlipWnd.h"

#include <QHash>
#include <QList>

#include <functional>

#include <memory>

class TD090Prn;
class TD090Proc;
class TD093DlgFrm;

class TD090WndFrm : public TSlipWnd
{
    Q_OBJECT

public:
    explicit TD090WndFrm(QWidget *owner = nullptr);
    ~TD090WndFrm() override;

    TD090Proc *D090Proc() const;

    using MaskRule = bool (TD090WndFrm::*)() const;
    struct MaskEntry {
        int position;
        MaskRule masked;
    };
    static const QList<MaskEntry> &MaskTable();

    // The reconciliation request of another function (sales slip, -1 none).
    long ArgUrgEdpNo() const { return nArgUrgEdpNo; }

    bool GetEnable(int kind, int item, int row) const override;
    void SetStatus() override;
    void DisplayFoot() override;

    QList<KeyEntry> KeyTable() const override;
    QList<PopupEntry> PopupTable(int menu) const override;

    // F11: the billing list of the slip's customer ("H030").
    void F11_Proc();

    // Shift+F11: the function settings (D091).
    void F11S_Proc();

    // F6: the deposit data import (D090wndtori.cpp): the shown slip saved or
    // dropped, the settings dialog with its preview, the run with a wait
    // window that can abort, the finishing message with the counts, the
    // operation log, the logs shown, the settings stored and the file
    // renamed when the run completed.
    void F6_Proc();
    // Shows a log file (the desktop's text viewer); test seam.
    std::function<bool(const QString &path)> OpenLog;

    // --- Printing (D090wndprn.cpp): the run is the window base's (F8_Proc,
    // EndOfPrintProc); the deposit's own are its print object and dialog.
    TD090Prn *Printer();
    TD093DlgFrm *PrintDialog() const;

protected:
    QString ScreenCode() const override { return QStringLiteral("D090"); }
    QString SlipName() const override { return QStringLiteral("入金伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override;
    int SearchKind() const override { return 3; }
    bool IsMasked(int position) const override;
    void MaskHead() override;
    QList<int> KubunColumns() const override;
    const WndItems &Items() const override;
    QList<Jump> JumpTable() const override;
    void TakeArgKeys(const StARGINFO &info) override;
    void AfterShow() override;
    void SlipLeft() override;
    bool BeforeSave() override;
    void AfterSave() override;
    TSlipPrn *SlipPrinter() override;
    TSlipPrintDlg *MakePrintDlg() override;
    bool PrintsStoredWhenSaveDeclined() const override { return true; }

private:
    QString head(int item) const;
    bool maskF2() const;
    bool maskF3() const;
    bool maskF4() const;
    bool maskF5() const;
    bool maskCustomer() const;
    bool maskNumber() const;
    bool maskInsert() const;
    bool maskLine() const;
    bool maskPaste() const;
    bool maskCalc() const;
    void dropRequest();
    // Footer columns 21049 and 21050 in their own styles while settings 4028
    // and 4029 show them, else hidden.
    void maskFoot();

    // The reconciliation request (keys 2 to 4 of the argument block).
    QString sArgKey2;
    QString sArgTkskCd;
    long nArgUrgEdpNo = -1;
    bool bArgPreset = false;
    // The request was handed to the business object for a save.
    bool m_kshkmOffered = false;
    bool m_kshkmOff = false; // the request met a company that does not reconcile
    // The slip and customer whose stored footer figures were read last.
    long m_footEdp = -2;
    QString m_footCustomer;
    // The styles (title row, body) of footer columns 21049 and 21050 as the screen was built.
    struct FootStyle {
        long title = 0;
        long body = 0;
    };
    QHash<int, FootStyle> m_footStyles;
    bool m_footStylesKept = false;
    std::unique_ptr<TD090Prn> m_prn;
};
