#pragma once
// TD040WndFrm: the sales slip (売上伝票) window of function "D040".
//
// The slip window template (TSlipWnd) with what is the sales slip's: its
// screen "D040" in the layout of setting 4035, its logic object TD040Proc,
// the mask table of its function keys and header controls, the enable table
// of its detail columns by line kind, the paint rules of a detail line (tax
// column, gross margin, warehouse names), the footer figures (stock, gross
// profit and margin, cost, totals, tax, slip total) and the status texts
// (invoice issued, cleared, user, customer memo). F8 opens the print dialog
// (TD042DlgFrm) and starts the run it chooses; the end of the run arrives as
// WM_END_OF_PRINT (the window base's print run, SlipWndPrint.cpp).

#include "daily/SlipProc.h"
#include "daily/SlipWnd.h"

#include <QList>
#include <QStringList>

#include <memory>

class TD040Prn;
class TD040Proc;
class TD042DlgFrm;
class TPipe;
class TPrtHelper;

class TD040WndFrm : public TSlipWnd
{
    Q_OBJECT

public:
    explicit TD040WndFrm(QWidget *owner = nullptr);
    ~TD040WndFrm() override;

    TD040Proc *D040Proc() const;

    // One condition of the mask table: the position is masked when it holds.
    using MaskRule = bool (TD040WndFrm::*)() const;
    struct MaskEntry {
        int position;
        MaskRule masked;
    };
    static const QList<MaskEntry> &MaskTable();

    bool GetEnable(int kind, int item, int row) const override;
    void SetStatus() override;
    bool GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const override;
    // Builds the red slip of the shown saved slip; 1 when it stands, 0 when
    // the saved slip was brought back.
    int MakeRedSlip();

    // --- Tables of the window base (D040wndtab.cpp)
    QList<KeyEntry> KeyTable() const override;
    QList<PopupEntry> PopupTable(int menu) const override;

    // --- Keys and commands of the sales slip (D040wndcmd.cpp)
    void SetFunctionBar() override;
    void RunCommand(long command) override;
    bool IsCommandMasked(long command) const override;
    void DropF6(); // F6: the bar's drop-down (presets, batch sales)
    void F11_Proc(); // deposit for this slip
    void F11S_Proc(); // function settings
    // An order or an estimate taken in by number (2 copied, 1 not readable,
    // 0 refused or declined, -1 stopped and restored).
    int TakeSourceSlip(int item, long edp) override;
    short SetJyutyuNo(long edp, short quiet);
    // Show step 17: an order or an estimate another function passed is taken in at once.
    void AfterShow() override;
    // Keys 2 and 3: an estimate and an order to take in at once.
    void TakeArgKeys(const StARGINFO &info) override;
    short SetMtmrNo(long edp, short quiet);
    // Presets (F6 entry 1200), batch sales (1201).
    void F6_Proc();
    void Popup_UriIkt();

    // --- Printing (the run is the window base's: SlipWndPrint.cpp)
    // The print object (made with its starting values and the last condition on first use).
    TD040Prn *Printer();
    TD042DlgFrm *PrintDialog() const;

protected:
    QString ScreenCode() const override { return QStringLiteral("D040"); }
    QString SlipName() const override { return QStringLiteral("売上伝票"); }
    std::unique_ptr<TSlipProc> CreateProc() override;
    bool IsMasked(int position) const override;
    void MaskHead() override;
    QList<int> KubunColumns() const override;
    void PaintLineItem(int row, int pos, int kind, int taxKb) override;
    QStringList ErrParams(const QString &errText) override;
    QList<Jump> JumpTable() const override;
    bool CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps) override;
    bool CopyStandsAt(const QString &errText) const override;
    void AkadenClick() override;
    const WndItems &Items() const override;
    void HeadCommitted(int item, const QString &newText) override;
    void DisplayHeadNames() override;
    QString ShownHeadText(int item) const override;
    bool DispErr(const QString &errText) override;
    TSlipPrn *SlipPrinter() override;
    TSlipPrintDlg *MakePrintDlg() override;
    void PrintChosen(TSlipPrintDlg *dlg) override;
    void PrintEnded() override;

private:
    // EDP numbers of an estimate and an order passed by another function (-1: none).
    long lPassedMtsmr = -1;
    long lPassedJyutyu = -1;
    // Mask conditions, one per table row.
    bool maskF11() const;
    int trKind() const;
    QString head(int item) const;

    QString m_userCaption, m_memoCaption;

    std::unique_ptr<TD040Prn> m_prn;
};
