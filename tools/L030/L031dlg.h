#pragma once
// The correspondence dialogs of the journal export.
//
// TL031DlgFrm: departments of one side (1 "売上・入金用", 2 "仕入・支払用"):
// one row per staff or classification code with the accounting product's
// department. Changing the mapping method asks "L030N_BUMONCLEAR_OK" and
// rebuilds the rows; "設定(F12)" rewrites every row in one transaction.
//
// TL032DlgFrm: accounts per customer or supplier (kind 1 or 2), or per
// partner and detail kind (kinds 11-19 for deposits, 31-39 for payments,
// chosen in a list): one row per partner with its account; "設定(F12)"
// rewrites every row of every kind shown in one transaction.
//
// In both, F5 on a row opens the reference window of its department or
// account, and F1 the dialog's help.

#include "tools/L030/L030types.h"
#include "tools/L030/L030ui.h"

#include <QHash>
#include <QList>

class QComboBox;
class QTableWidget;
class TL030Proc;

class TL031DlgFrm : public TL030GridDlg
{
    Q_OBJECT

public:
    TL031DlgFrm(TL030Proc &proc, int side, int method, int companyKind, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QComboBox *Method() const { return m_method; }
    // Rewrites every row; false with the error shown.
    bool Btn_EndClick() override;
    // Rebuilds the rows for the method chosen (after the question).
    void ChangeTaio(int method);

protected:
    QString HelpTopic() const override;
    QTableWidget *PickGrid() const override { return m_grid; }
    int PickColumn() const override { return 1; }
    int PickKind() const override { return 14; }

private:
    void DispGridData();

    TL030Proc &m_proc;
    int m_side;
    int m_companyKind;
    int m_shownMethod;
    QList<L030_R7DATA> m_depts;
    QComboBox *m_method = nullptr;
    QTableWidget *m_grid = nullptr;
};

class TL032DlgFrm : public TL030GridDlg
{
    Q_OBJECT

public:
    TL032DlgFrm(TL030Proc &proc, const QList<int> &kinds, const QList<L030_R6DATA> &accounts, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QComboBox *Kind() const { return m_kind; }
    bool Btn_EndClick() override;

protected:
    QString HelpTopic() const override;
    QTableWidget *PickGrid() const override { return m_grid; }
    int PickColumn() const override { return 2; }
    int PickKind() const override { return 13; }

private:
    void KeepShown();
    void DispGridData();

    TL030Proc &m_proc;
    QList<int> m_kinds;
    QList<L030_R6DATA> m_accounts;
    QHash<int, QList<L030_R4DATA>> m_rows; // by kind, as edited
    QHash<QString, QString> m_names;
    int m_shownKind = 0;
    QComboBox *m_kind = nullptr;
    QTableWidget *m_grid = nullptr;
};
