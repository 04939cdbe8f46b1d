#pragma once
// TD010WndFrm: the estimate (見積伝票) window of function "D010".
//
// The slip window template (TSlipWnd) with what is the estimate's: its
// screen "D010" in the layout of setting 4035, its logic object TD010Proc,
// the mask table of its function keys and header controls, the enable table
// of its detail columns by line kind, the paint rules of a line, its status
// texts, its jumps to masters, the function settings (D011), the memo and
// dates dialogs (D013, D014) and the hand-over of a saved estimate to the
// sales slip window. The edition "4" takes its staff from the class table
// (kind 18024), looks customers up as consumers and has no F9 / Shift+F9.

#include "daily/SlipPrn.h"
#include "daily/SlipWnd.h"

#include <QList>
#include <QStringList>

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

    // One condition of the mask table: the position is masked when it holds.
    using MaskRule = bool (TD010WndFrm::*)() const;
    struct MaskEntry {
        int position;
        MaskRule masked;
    };
    static const QList<MaskEntry> &MaskTable();

    // The drop-down command that hands the shown estimate to a sales slip.
    static constexpr long kMakeSales = 1300;
    static constexpr long kMakeOrder = 1301;
    // The edition "4" (the logic object's edition code, known once the window is shown).
    bool IsEdition4() const { return m_edition4; }

    bool GetEnable(int kind, int item, int row) const override;
    void SetStatus() override;
    void SetFunctionBar() override;

    // --- Tables of the window base (D010wndtab.cpp)
    QList<KeyEntry> KeyTable() const override;
    QList<PopupEntry> PopupTable(int menu) const override;
    void RunCommand(long command) override;
    bool IsCommandMasked(long command) const override;

    // --- Commands of the estimate (D010wndcmd.cpp)
    // The sales slip window opens with the shown saved estimate's lines
    // (unsaved changes are saved first when the operator agrees).
    void MakeUrgDnpy();
    // The saved estimate handed to a new order ("D020", key 2).
    void MakeJchDnpy();
    void F11S_Proc(); // function settings (D011)
    // F6: a preset pasted over the new estimate (the window base's run on
    // the preset dialog; the number and date stay).
    void F6_Proc();
    // The memo (D013) and the five extra dates (D014) of the estimate.
    void DispMemoDlg();
    void DispHmbDlg();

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
    int SearchKind() const override { return 0; }
    bool IsMasked(int position) const override;
    void MaskHead() override;
    QList<int> KubunColumns() const override;
    void PaintLineItem(int row, int pos, int kind, int taxKb) override;
    const WndItems &Items() const override;
    QList<Jump> JumpTable() const override;
    void RefListOf(int item, int lineKind, int &kind, int &option) const override;
    void HeadCommitted(int item, const QString &newText) override;
    void Ctrl_Click(QObject *Sender) override;
    // F7 copies from estimates, orders, sales slips, purchase orders and purchase slips.
    bool CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps) override;
    // The staff's name beside its code.
    void DisplayHeadNames() override;
    // The consumer edition's product cell takes the free text's bytes.
    void ScreenBuilt() override;

private:
    // Saves first when changed (the operator agrees), then calls code with
    // the saved estimate in key 2.
    void handOn(long command, const QString &question, const QString &code);
    static WndItems makeItems(bool edition4);
    static QList<PopupEntry> popupEntries(int menu);
    bool maskInfo() const;
    bool maskCopyLine() const;
    QString head(int item) const;
    // Commits header items a dialog changed (check and store); false when
    // the business object refused one (the old values are back).
    bool commitHead(const QList<int> &items, const QStringList &values);

    bool m_edition4 = false;
};
