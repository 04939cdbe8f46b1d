#pragma once
// TYA40DlgFrm: the pack-size / quantity calculation dialog (入数計算).
//
// The slip window hands it the line's formula code and its three values,
// shows it modally and, after OK (1), reads the formula code, the values and
// the answer back; Cancel (2) changes nothing. The operator may choose
// another formula (drop-down), types the values the formula uses (the
// others are disabled) and sees the answer at once; OK is refused while the
// values do not give an answer (a message names why).

#include "platform/dialogs/TYSharedDlg.h"
#include "platform/dialogs/YA40Formula.h"

#include <QList>
#include <QString>

class TYA40DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYA40DlgFrm(QWidget *owner = nullptr);
    ~TYA40DlgFrm() override;

    void SetKsnCode(int code) { m_code = code; }
    void SetKsnData1(const QString &v) { m_data[0] = v; }
    void SetKsnData2(const QString &v) { m_data[1] = v; }
    void SetKsnData3(const QString &v) { m_data[2] = v; }

    int GetKsnCode() const { return m_code; }
    QString GetKsnData1() const { return m_data[0]; }
    QString GetKsnData2() const { return m_data[1]; }
    QString GetKsnData3() const { return m_data[2]; }
    QString GetKsnAnser() const { return m_answer; }

    const QList<ya40::Formula> &Formulas() const { return m_formulas; }

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;

private:
    void takeScreen();
    void showFormula();
    bool compute(bool report);

    QList<ya40::Formula> m_formulas;
    int m_code = 0;
    QString m_data[3];
    QString m_answer;
    bool m_loading = false;
};
