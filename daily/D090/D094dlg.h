#pragma once
// TD094DlgFrm: what the printed deposit shows of the own company (screen
// "D094"): which of its two names (or none, "印刷しない"; the second only
// when it is not blank), which own bank account (or none), and whether the
// postal code, telephone, staff name, address and fax are printed.
//
// It edits the deposit print's conditions in place: OK (F12) takes the
// name lines from the own-company record of that moment and sets the
// company details flag when anything of the company is printed; Cancel
// (Esc) puts the conditions back as they were on show. Esc while a list
// is dropped down only closes the list.

#include "daily/ScreenDlg.h"

#include <QList>

#include <memory>

struct StD090PrintJkn;
class TD090Prn;

class TD094DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    // prn: reads the own bank accounts; not owned.
    TD094DlgFrm(QWidget *owner, TD090Prn *prn);
    ~TD094DlgFrm() override;

    void SetPrintJkn(StD090PrintJkn *jkn) { m_jkn = jkn; }

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void Form_CloseQuery(QObject *, bool &CanClose) override;
    // The choice behind each entry of the name list and the account behind each of the account list.
    const QList<int> &NameCodes() const { return m_names; }
    const QList<long> &Accounts() const { return m_accounts; }

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void fillNames();
    void fillAccounts();
    void toScreen();

    TD090Prn *m_prn;
    StD090PrintJkn *m_jkn = nullptr;
    std::unique_ptr<StD090PrintJkn> m_copy;
    QList<int> m_names;
    QList<long> m_accounts;
};
