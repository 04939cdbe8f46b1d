#pragma once
// TD043DlgFrm: which own-company details the chosen sales form prints
// (screen "D043"): the company name lines (first pair, second pair or
// none), one own bank account (or none), and postal code, telephone, staff,
// address and fax switches. It edits the caller's print conditions in place;
// OK (F12) stores the controls and computes 詳細情報フラグ, Cancel (Esc) and the
// close box give the record back as it was on show. A form whose slip
// layout has no places for the company's details ("ownDetails": false)
// offers only the company name.

#include "daily/SlipPrintDlg.h"

struct StD040PrntJkn;
struct tagStREPORTINFO;
class TD040Proc;

class TD043DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD043DlgFrm(QWidget *owner, TD040Proc *proc);
    ~TD043DlgFrm() override;

    void SetPrntJkn(StD040PrntJkn *rec) { m_rec = rec; }
    void SetReportInfo(const tagStREPORTINFO *info) { m_info = info; }
    // The screen and help topic of the printing function that opens the
    // dialog (the sales slip's by default).
    void SetScreens(const SlipPrintItems &items) { m_screens = items; }

    void Ok() override;
    void Cancel() override;
    void Help() override;

    void Ctrl_Click(QObject *Sender) override;
    void Form_CloseQuery(QObject *Sender, bool &CanClose) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void fillNameList();
    void fillAccountList();
    void setEnabledStates();
    void store();

    TD040Proc *m_proc;
    StD040PrntJkn *m_rec = nullptr;
    const tagStREPORTINFO *m_info = nullptr;
    SlipPrintItems m_screens;
    std::unique_ptr<StD040PrntJkn> m_cancelCopy;
};
