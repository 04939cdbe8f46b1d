#pragma once
// TSlipItemsDlg: a small dialog of a slip window that edits a few header
// items of the shown slip (the estimate's memo, its five extra dates).
//
// The screen (section 1 the items, section 2 the buttons 99001 OK, 99002
// cancel, 99003 help) is built on the first show and filled from the logic
// object's buffer: a list or text control takes the item's text, a date
// picker its yyyymmdd (empty: no date). OK (F12) keeps what the controls
// hold for Values(); Esc cancels unless a list is dropped down (it then
// only closes the list). The dialog writes nothing: the window compares and
// commits the values, so OK without a change changes nothing.

#include "daily/ScreenDlg.h"

#include <QList>
#include <QStringList>

class TSlipProc;

class TSlipItemsDlg : public TScreenDlg
{
    Q_OBJECT

public:
    TSlipItemsDlg(QWidget *owner, TSlipProc *proc, const QString &screen, const QString &caption,
        const QString &help, const QList<int> &items);
    ~TSlipItemsDlg() override;

    const QList<int> &Items() const { return m_items; }
    // The items' texts as the controls held them at OK (in the order of Items()).
    const QStringList &Values() const { return m_values; }
    // The texts of the controls now (dates as yyyymmdd, "" for none).
    QStringList ScreenValues() const;

    void Ok() override;
    void Cancel() override;
    void Help() override;
    void Ctrl_Click(QObject *Sender) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    TSlipProc *m_proc;
    QString m_screen, m_help;
    QList<int> m_items;
    QStringList m_values;
};
