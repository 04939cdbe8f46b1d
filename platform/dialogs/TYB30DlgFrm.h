#pragma once
// TYB30DlgFrm: the layouts of a function's screen (画面レイアウト).
//
// SetParameters (function code, list position) names the screen ("D040")
// and the layout in use. The dialog lists the layouts of that screen
// definition with their names (KoteiKbn 1576) and sizes; the operator moves
// to one with the arrow keys and takes it with Enter / F12 (result 1,
// GetLayout the 0-based layout) or leaves with Esc (2). The function
// settings dialogs show it from their F5; what they do with the choice is
// theirs.

#include "platform/dialogs/TYSharedDlg.h"

#include <QString>
#include <QStringList>

class TTGrid;

class TYB30DlgFrm : public TYSharedDlg
{
    Q_OBJECT

public:
    explicit TYB30DlgFrm(QWidget *owner = nullptr);
    ~TYB30DlgFrm() override;

    void SetParameters(const QString &functionCode, long layout);
    long GetLayout() const { return m_layout; }
    // The layout names listed (after the dialog was loaded).
    QStringList LayoutNames() const { return m_names; }
    TTGrid *ListGrid() const;

protected:
    bool Ok_Proc() override;
    void LoadParameters() override;
    QWidget *FirstControl() const override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;

private:
    QString m_function;
    long m_layout = 0;
    QStringList m_names;
};
