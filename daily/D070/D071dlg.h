#pragma once
// TD071DlgFrm: the search dialog "D071" of the shipping labels.
//
// The operator chooses the search kind (sales slips or customers), the
// shipped state, the slip-date and shipping-date ranges, the slip-number,
// ship-to and customer ranges, the customer classes, staff, type, closing
// group, label form and tags, and the same of the slip's billing customer.
// The slip and billing-customer conditions are enabled only for the slip
// kind. Search (F12) checks the codes (one that does not exist is named),
// builds the selection through the window's logic object (a reversed range
// or a value that is no number is refused with its message) and counts it:
// nothing found shows "1000N_NO_DATA", answers the search with NothingFound
// (the owner empties its list in the kind's layout) and the dialog stays
// open (the automatic run ends with "No"). The dialog knows nothing of its
// owner.
// Esc cancels; the caller reads the conditions back only after OK. The code
// fields open their reference lists with their buttons or Space.

#include "daily/ScreenDlg.h"
#include "daily/D070/D070proc.h"

#include <memory>

class TCodeRefFields;
class TRefKen1;

class TD071DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD071DlgFrm(QWidget *owner, TD070Proc *proc);
    ~TD071DlgFrm() override;

    void SetKnskJkn(int kind, const StD070KnskJkn &k)
    {
        m_kind = kind;
        m_knsk = k;
    }
    void GetKnskJkn(int &kind, StD070KnskJkn &k) const
    {
        kind = m_kind;
        k = m_knsk;
    }
    void SetAutoMode(int flag) { m_auto = flag; }
    int RowCount() const { return m_rowCnt; }

    void Ok() override;
    void Cancel() override;
    void Help() override;

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;

    // The reference window of a code field while one is open (tests).
    TRefKen1 *RefWindow() const;

    // The screen's groups.
    static constexpr long kKind = 1, kButtons = 5, kSlip = 6, kCustomer = 7, kBilling = 8;

Q_SIGNALS:
    // A search of this kind and these conditions found nothing; the dialog stays open.
    void NothingFound(int kind, const StD070KnskJkn &k);

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void fillLists();
    void toScreen();
    void fromScreen(int &kind, StD070KnskJkn &k) const;
    void setCtrlState();
    bool codesExist(const StD070KnskJkn &k);
    int modeOf(long kind) const;

    TD070Proc *m_proc;
    int m_kind = 1;
    StD070KnskJkn m_knsk;
    int m_auto = 0;
    int m_rowCnt = 0;
    std::unique_ptr<TCodeRefFields> m_codes;
};
