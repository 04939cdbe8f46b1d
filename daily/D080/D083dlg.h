#pragma once
// TD083DlgFrm: which own-company details the invoices print (screen
// "D083"): company name 1, 2 or none, one own bank account or none, and the
// postal code, telephone, fax and address switches; the staff code is shown
// but not changed. The caller hands the values in and takes them back only
// after OK, which also works out 詳細情報フラグ (anything of the block printed).

#include "daily/ScreenDlg.h"
#include "daily/D080/D080prn.h"

class TD080Proc;

class TD083DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD083DlgFrm(QWidget *owner, TD080Proc *proc);
    ~TD083DlgFrm() override;

    // The eight own-company fields of the print conditions, in and out.
    void SetValues(const StD080PrintInfo &info);
    void GetValues(StD080PrintInfo &info) const;

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void Ctrl_Click(QObject *Sender) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void fillNameList();
    void fillAccountList();

    TD080Proc *m_proc;
    StD080PrintInfo m_values;
};
