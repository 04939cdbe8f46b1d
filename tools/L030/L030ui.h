#pragma once
// Shared pieces of the journal windows: the account and department cells
// (a list in the cell; F5 opens the reference window for it), help topics,
// and the frame of the correspondence dialogs (F12 saves, F1 help, F5
// reference window for the current row's cell).

#include "tools/L030/L030types.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QComboBox;
class QTableWidget;
class TRefKen1;

namespace l030ui
{

// The code text of a list item: account "104.1", department "100".
constexpr int kCodeRole = Qt::UserRole + 1;

// "指定なし" and every account ("%-9s %s" code and short name), the current
// one chosen; item data "account.sub".
QComboBox *accountCombo(QWidget *parent, const QList<L030_R6DATA> &accounts, int kmk, int hjy);
// The account and sub-account chosen (0, 0 for none).
void comboAccount(const QComboBox *combo, int &kmk, int &hjy);
// Chooses the item of the code; false when the list has none.
bool selectCode(QComboBox *combo, const QString &code);
// The list of a grid's cell that has the focus (else the current row's), its row in *row.
QComboBox *focusedCellList(const QTableWidget *grid, const QList<int> &columns, int *row = nullptr);
// Opens a help topic ("::/L/L030.htm").
void openHelp(const QString &topic);

} // namespace l030ui

// The reference window for a cell's list: kind 13 the accounting product's
// accounts, 14 its departments. Not modal; a choice goes to the list it was
// opened for (when that list still exists). A new pick closes the old window
// without taking its choice.
class TL030RefPick
{
public:
    TL030RefPick() = default;
    ~TL030RefPick();
    TL030RefPick(const TL030RefPick &) = delete;
    TL030RefPick &operator=(const TL030RefPick &) = delete;

    void Open(QWidget *owner, QComboBox *target, int kind);
    TRefKen1 *Window() const;

private:
    QPointer<TRefKen1> m_ref;
    QPointer<QComboBox> m_target;
};

// Frame of the correspondence dialogs: F12 saves and closes, F1 shows the
// dialog's help, F5 opens the reference window for the focused row's list.
class TL030GridDlg : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    // Saves every row; false with the error shown.
    virtual bool Btn_EndClick() = 0;
    TL030RefPick &RefPick() { return m_pick; }
    // F12, F1, F5 or Esc as from the keyboard (the buttons); false for another key.
    bool PressKey(int key);

protected:
    virtual QString HelpTopic() const = 0;
    virtual QTableWidget *PickGrid() const = 0;
    virtual int PickColumn() const = 0;
    virtual int PickKind() const = 0;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TL030RefPick m_pick;
};
