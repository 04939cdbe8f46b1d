#pragma once
// TD061DlgFrm: the selection dialog "D061" of the batch issue.
//
// The operator chooses the mode (the document and the slips it prints), the
// issued state, the form style, the slip-date and shipping-date ranges, the
// slip-number, staff and customer (billing customer in the invoice modes)
// ranges, the customer classes and the tags. OK (F12) checks the class
// codes (one that does not exist is named; staff and customer codes and the
// ends of their ranges are taken as typed), builds the
// selection through the window's logic object (a reversed range or a value
// that is no number is refused with its message) and counts it: nothing
// found empties the window's list (it takes these conditions), shows
// "1000N_NO_DATA" and the dialog stays open. Esc cancels; the
// caller reads the conditions back only after OK. The code fields open
// their reference lists with their buttons or Space (TCodeRefFields); the
// form-style list offers the forms of the mode's documents. Conditions are
// saved by name (F3) and deleted (F4); choosing a saved name shows its
// conditions. An automatic run that lets the operator choose hands the name
// searched with back to batch report printing. Help (F1, the Help button)
// opens the topic of the part last worked in: the slip conditions
// ("::/D/D061.htm") or the customer conditions ("::/D/D061_1.htm").

#include "daily/ScreenDlg.h"
#include "daily/D060/D060proc.h"

#include <functional>
#include <memory>

class TCodeRefFields;
class TRefKen1;

class TD061DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD061DlgFrm(QWidget *owner, TD060Proc *proc);
    ~TD061DlgFrm() override;

    void SetKnskJkn(int modeKind, const StD060KnskJkn &k)
    {
        m_modeKind = modeKind;
        m_knsk = k;
    }
    void GetKnskJkn(int &modeKind, StD060KnskJkn &k) const
    {
        modeKind = m_modeKind;
        k = m_knsk;
    }
    void SetAutoMode(int flag) { m_auto = flag; }
    // Told the mode kind and conditions of a search that finds nothing.
    void SetOnNothingFound(std::function<void(int, const StD060KnskJkn &)> hook)
    {
        m_onNothing = std::move(hook);
    }
    // The number of slips the last search found.
    int SelCount() const { return m_selCount; }

    void Ok() override;
    void SaveJkn();
    void DeleteJkn();
    void Cancel() override;
    void Help() override;

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;

    // The reference window of a code field while one is open (tests).
    TRefKen1 *RefWindow() const;

    // The screen's groups.
    static constexpr long kKind = 1, kName = 2, kSlip = 4, kCustomer = 5, kButtons = 6;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void toScreen();
    void fromScreen(int &modeKind, StD060KnskJkn &k) const;
    void setCaptions();
    void SetYskList();
    void SetJknList();
    void LoadJkn(const QString &name);
    QString jknName() const;
    bool classesExist(const StD060KnskJkn &k);

    TD060Proc *m_proc;
    int m_modeKind = 1;
    StD060KnskJkn m_knsk;
    int m_auto = 0;
    int m_selCount = 0;
    int m_yskKind = 0; // the mode kind the form-style list was built for
    QString m_loadedJkn; // the saved condition shown last
    bool m_customerPart = false; // the customer conditions were worked in last
    std::unique_ptr<TCodeRefFields> m_codes;
    std::function<void(int, const StD060KnskJkn &)> m_onNothing;
};
