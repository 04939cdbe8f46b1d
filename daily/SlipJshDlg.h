#pragma once
// TSlipJshDlg: the company lines of a printed slip (the estimate's and the
// order's print dialogs open it on their own screen code).
//
// The opener copies seven print settings in, shows the dialog and copies
// them back only after OK (F12): which own-company name pair is printed
// (0 the first, 1 the second, 2 none, "印刷しない"; the second pair is
// offered only when it is not blank) and whether the telephone, fax and
// staff name are printed. OK takes the name lines from the own-company
// record read at that moment and sets iShousaiFlg when anything of the
// company line is printed. Cancel (Esc) leaves the fields as given; Esc
// while the name list is dropped down only closes the list.

#include "daily/ScreenDlg.h"

#include <QList>

#include <cstdint>

class TSlipProc;

class TSlipJshDlg : public TScreenDlg
{
    Q_OBJECT

public:
    // screen: "D015", "D023"; its name is the object name.
    TSlipJshDlg(QWidget *owner, TSlipProc *proc, const QString &screen);
    ~TSlipJshDlg() override;

    uint8_t iShousaiFlg = 0;
    int16_t iJshNmIdx = 0;
    QString cJshNmU;
    QString cJshNmD;
    uint8_t iPrnTel = 0;
    uint8_t iPrnFax = 0;
    uint8_t iPrnTntshNm = 0;

    void MakeJshNmList();
    // 0: the fields to the screen, 1: the screen to the fields.
    void ExchangeGamen(int direction);
    void Ok() override;
    void Cancel() override;
    void Help() override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    // The choice code behind each entry of the name list.
    const QList<int> &JshNmIdxList() const { return m_codes; }

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    TSlipProc *m_proc;
    QString m_screen;
    QList<int> m_codes;
};
