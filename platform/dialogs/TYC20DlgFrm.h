#pragma once
// TYC20DlgFrm: batch sales (売上一括).
//
// SetParameter gives the EDP number of the slip shown in the sales window
// (0 for a new slip). That slip is the model; for a new slip the operator
// types the number of a saved one. The operator lists the customers that
// get a slip (code, Space / 参照 for the list; Shift+F4 removes a line),
// gives the slip date and runs F12 実行: after a question the slips are
// saved together (yc20::run) and the dialog closes with 1. A refusal shows
// why and keeps everything typed. Esc closes with 2.

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YC20Batch.h"

#include <QStringList>

class TTGrid;

class TYC20DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    static constexpr int kMaxCustomers = 200;

    explicit TYC20DlgFrm(QWidget *owner = nullptr);
    ~TYC20DlgFrm() override;

    void SetParameter(long edp) { m_edp = edp; }
    // The slips made by the last run.
    const yc20::Result &LastResult() const { return m_result; }
    const yc20::Model &CurrentModel() const { return m_model; }
    TTGrid *CustomerGrid() const;
    // The customer codes typed into the list, in order, blanks left out.
    QStringList Customers() const;

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void TGrid_CellEscape(QObject *Sender, long Row, long Col, long NewRow, long NewCol) override;

private:
    bool loadModel();
    void showModel();
    // The code of a row as customers store theirs, and its name.
    void takeCustomer(long row);

    long m_edp = 0;
    yc20::Model m_model;
    yc20::Result m_result;
};
