#pragma once
// TD084DlgFrm: what the invoices' payment slips print (screen "D084"; "D085"
// for the collection agency's forms, modes 1 and 2): the subscriber name,
// the transfer account and approval numbers, the print switches, the
// message lines and the deadline switch; on "D085" also the deadline
// choice and date, the company identification code, the honorific of the
// agency's subscriber line, the data ID, the payer's address replaced by
// two lines and the revenue-stamp and barcode-module settings.
//
// The dialog edits a copy of the print conditions: the caller takes the
// values back (GetValues) only after OK, so Cancel, Esc and the close box
// leave the conditions as they were, whatever was clicked or typed. OK on
// "D085" checks the deadline date, the company code and the data ID (unique
// among the company databases, one or two digits) and stays open with the
// field's message when one is refused; a data ID that cannot be checked
// because a read failed is refused with the read's error.

#include "daily/ScreenDlg.h"
#include "daily/D080/D080prn.h"

class TD080Proc;

class TD084DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD084DlgFrm(QWidget *owner, TD080Proc *proc);
    ~TD084DlgFrm() override;

    // 0 the other forms ("D084"), 1 the OCR forms, 2 the barcode forms ("D085").
    void SetMode(int16_t mode) { m_mode = mode; }
    int16_t Mode() const { return m_mode; }
    // Whether the payment deadline may print (cutoff billing; not ad hoc).
    void SetDeadlineAllowed(bool allowed) { m_deadlineAllowed = allowed; }
    void SetValues(const StD080PrintInfo &info) { m_values = info; }
    void GetValues(StD080PrintInfo &info) const { info = m_values; }
    const StD080PrintInfo &Values() const { return m_values; }

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void OpenD046();

    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    bool collection() const { return m_mode == 1 || m_mode == 2; }
    void toControls();
    void toValues();
    void showNames(long choice);
    void setEnabledStates();
    // The refusing message of the data ID (empty: accepted); shown here.
    QString checkDataId();

    TD080Proc *m_proc;
    StD080PrintInfo m_values;
    int16_t m_mode = 0;
    bool m_deadlineAllowed = true;
};
