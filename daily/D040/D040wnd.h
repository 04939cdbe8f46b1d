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
#include "platform/dialogs/YA10Search.h"

#include <QHash>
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
    void DisplayFoot() override;
    void SetStatus() override;
    bool GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const;
    // Builds the red slip of the shown saved slip; 1 when it stands, 0 when
    // the saved slip was brought back.
    int MakeRedSlip();

    // --- Tables of the window base (D040wndtab.cpp)
    QList<KeyEntry> KeyTable() const override;
    QList<PopupEntry> PopupTable(int menu) const override;
    void F5_Proc(); // the master of the focused code
    void F9_Proc(); // customer information
    void F9S_Proc(); // ledger of the billing customer

    // --- Keys and commands of the sales slip (D040wndcmd.cpp)
    void SetFunctionBar() override;
    void RunCommand(long command) override;
    bool IsCommandMasked(long command) const override;
    void DropF6(); // F6: the bar's drop-down (presets, batch sales)
    void DropShiftF2(); // Shift+F2: the bar's drop-down (number, customer change)
    void F2S_Proc(); // slip-number change
    void F8S_Proc(); // calculator on the focused cell
    void F11_Proc(); // deposit for this slip
    void F11S_Proc(); // function settings
    // Test seam of the calculator: the answer ModalRunner's 1 stands for.
    QString CalcAnswer;
    // An order or an estimate taken in by number (2 copied, 1 not readable,
    // 0 refused or declined, -1 stopped and restored).
    int TakeSourceSlip(int item, long edp) override;
    short SetJyutyuNo(long edp, short quiet);
    // Automatic run ("D040AUTO"): the task of TAutoTaskforFdk once the
    // window has been shown, then the window closes; 1.
    int AutoTaskExec();
    // Show step 17: an order or an estimate another function passed is taken in at once.
    void AfterShow() override;
    // Keys 2 and 3: an estimate and an order to take in at once.
    void TakeArgKeys(const StARGINFO &info) override;
    short SetMtmrNo(long edp, short quiet);
    // Presets (F6 entry 1200), batch sales (1201), customer change (1203).
    void F6_Proc();
    void Popup_UriIkt();
    void F7_Proc(); // search and copy
    // Set products (D040wnddlg.cpp).
    int ExpandSetProduct(const QString &code, int row) override;
    int GetOkmrShhn(const QString &code, int row);
    // Unit price and pack / quantity dialogs.
    int TankaIrisuu() override;
    int DigitDialog(int item) override { return item == 1028 ? IrisuuDialog() : SuuRyouDialog(); }
    void EnterCalcCell(int item) override;
    int IrisuuDialog();
    int SuuRyouDialog();
    void TankaDialog();
    // The modal result of the last search dialog (the automatic run reads it).
    int m_f7Result = 0;
    void Popup_ChangeCode_DnpyTokuiSeikyuSaki();
    // Gross margin rate of a line ("25.00%", "" when the base is within ±0.1).
    QString GetArariRitu(int row, int kind, int taxKb) const;
    // The footer text of a value by the item's width: the value, or the overflow marker.
    QString FootText(int item, const QString &valueText);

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
    void LoadLineFacts(int row) override;
    void PaintLineItem(int row, int pos, int kind, int taxKb) override;
    QStringList ErrParams(const QString &errText) override;
    QString FormatCode(const QString &code, int item) const override;
    void AkadenClick() override;
    const WndItems &Items() const override;
    void RefChosen(int item) override;
    void HeadCommitted(int item, const QString &newText) override;
    bool DispErr(const QString &errText) override;
    TSlipPrn *SlipPrinter() override;
    TSlipPrintDlg *MakePrintDlg() override;
    void PrintChosen(TSlipPrintDlg *dlg) override;
    void PrintEnded() override;

private:
    void copyFrom(short kind, short option, long edp);
    static void autoTaskDays(ya10::Conditions &c);
    // The named condition of the automatic task, where it still exists.
    static void autoTaskNamed(ya10::Conditions &c, QString &name);
    void setCellReadOnly(int item, bool on);
    int calcDialog(int item, int formulaKind);
    // EDP numbers of an estimate and an order passed by another function (-1: none).
    long lPassedMtsmr = -1;
    long lPassedJyutyu = -1;
    QStringList m_okimari; // the last preset returned
    ya10::Conditions m_jkn; // the search conditions kept between two searches
    QString m_jknName; // and the name they were saved under
    // After the question before a command on saved data: 6 saves and shows
    // the saved slip, 1 goes on unsaved; false stops the command.
    bool SaveFirst(int answer);
    short pasteSteps(
        const TSlipWnd::StepFunc &run, int limit, int factor, const QString &stopCode = QString());
    // Mask conditions, one per table row.
    bool maskF2() const;
    bool maskF3() const;
    bool maskF4() const;
    bool maskF5() const;
    bool maskF9() const;
    bool maskF11() const;
    bool maskShiftF2() const;
    bool maskHeaderFocus() const;
    bool maskLineOps() const;
    bool maskPaste() const;
    bool maskRedisplay() const;
    bool maskLedger() const;
    bool maskCalc() const;
    int trKind() const;
    QString head(int item) const;

    TSlipProc::ShhnInfo m_facts;
    QString m_factsCode;
    QHash<int, std::pair<int, int>> m_footDigits; // item -> (digits, decimals); width from them
    QHash<int, int> m_footWidth;
    long m_hnbHsSyr = 1;
    QString m_userCaption, m_memoCaption;

    std::unique_ptr<TD040Prn> m_prn;
};
