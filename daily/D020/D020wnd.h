#pragma once
// TD020WndFrm: the order-received (受注伝票) window of function "D020".
//
// The slip window template (TSlipWnd) with what is the order's: its screen
// "D020" in the layout of setting 4035, its logic object TD020Proc, the mask
// table of its function keys and header controls, the enable table of its
// detail columns by line kind, the paint rules of a line (open quantity,
// gross profit), its jumps to masters, the function settings (D021) and
// carrying the shown order forward (F11) to the sales slip window "D040" or
// to the stock transfer "F010", by the order's carry destination (19003).

#include "daily/SlipPrn.h"
#include "daily/SlipWnd.h"

#include <QList>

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

    // Work codes of the carry destination (19003) and the order state (19004).
    enum : int { CarrySales = 1, CarryTransfer = 2 };
    enum : int { StateOpen = 1, StateBooked = 3, StateVoid = 4 };

    bool GetEnable(int kind, int item, int row) const override;
    void SetStatus() override;
    void SetFunctionBar() override;

    // --- Tables of the window base (D020wndtab.cpp)
    QList<KeyEntry> KeyTable() const override;
    QList<PopupEntry> PopupTable(int menu) const override;
    // The customer of an order is changed only while nothing of it is booked.
    bool GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const override;

    // --- Commands of the order (D020wndcmd.cpp)
    // F11: the shown order goes on to a sales slip ("D040", key 3) or a
    // stock transfer ("F010", key 2); unsaved changes are saved first when
    // the operator agrees. The window then starts a new order.
    void F11_Proc();
    void F11S_Proc(); // function settings (D021)
    // F6: a preset pasted over the order; the estimate link is emptied.
    void F6_Proc();
    // An estimate taken over into the order (its header and lines, the
    // estimate link): 2 taken, 1 not readable, 0 declined, -1 stopped.
    short SetMtmrNo(long edp, short quiet);
    // An estimate chosen in the estimate-number field.
    int TakeSourceSlip(int item, long edp) override;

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
    int SearchKind() const override { return 1; }
    bool IsMasked(int position) const override;
    void MaskHead() override;
    QList<int> KubunColumns() const override;
    void PaintLineItem(int row, int pos, int kind, int taxKb) override;
    const WndItems &Items() const override;
    QList<Jump> JumpTable() const override;
    void HeadCommitted(int item, const QString &newText) override;
    bool LineChangeRefused(int row, int item) override;
    void DisplayHeadNames() override;
    // F7 copies from estimates, orders, sales slips, purchase orders and purchase slips.
    bool CopyReader(short kind, short option, long edp, CopyRead &reader, int &steps) override;
    // Key 2 of the call: an estimate to take over into a new order.
    void TakeArgKeys(const StARGINFO &info) override;
    void AfterShow() override;

private:
    long lPassedMtsmr = -1;
    bool maskF11() const;
    QString head(int item) const;
    // The work code of a header class item's shown value (19003, 19004).
    int headWork(int item) const;
    // The order is shipped directly (the box 2004 ticked).
    bool directShipment() const;
    // Posts the carry of the saved order by its destination's work code.
    void carry(int work);
    // Back to a new order in normal mode after a carry.
    void startNew();
};
