#pragma once
// TD092DlgFrm: the settings of a deposit data import (screen "D092"): the
// file, the deposit date (fixed, received or confirmed date of the file),
// the staff (fixed or from the sales slip or customer), tags, deposit kind,
// description, whether preliminary reports are imported, whether sales
// slips are reconciled and whether the file is renamed afterwards.
//
// The staff code takes a typed code at once when it names one staff member,
// else through the reference window (also its button and Space); the name
// beside it follows every change.
//
// The import step (F12) reads the screen into the import's settings, checks
// them in order (a file, its characters, that it exists, a fixed date when
// one is asked for, the same file as last time, its shape) and opens the
// preview; the dialog closes with OK when the preview was confirmed. The
// settings are stored by the run, not here.

#include "daily/ScreenDlg.h"

#include <QPointer>

#include <functional>

class TD090Torikomi;
class TRefKen1;

class TD092DlgFrm : public TScreenDlg
{
    Q_OBJECT

public:
    TD092DlgFrm(QWidget *owner, TD090Torikomi *tori);
    ~TD092DlgFrm() override;

    void Ok() override; // the import step
    void Cancel() override;
    void Help() override;
    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_Click(QObject *Sender) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;

    // The staff reference window while it is open (tests).
    TRefKen1 *RefWindow() const { return m_ref; }

    // Test seams: the preview's modal run (its result) and the file chooser.
    std::function<int(QWidget *preview)> PreviewRunner;
    std::function<QString(const QString &start)> ChooseFile;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void toScreen();
    void fromScreen();
    void enableByMode();
    void chooseFile();
    bool isStaffCode(const QObject *sender) const;
    void showStaffName();
    void openStaffRef(bool browse);
    void staffRefClosed(TRefKen1 *sender);

    TD090Torikomi *m_tori;
    QPointer<TRefKen1> m_ref;
    QString m_savedTntshCd; // the staff code when its field was entered
    bool m_moved = false; // the field was left by Tab, Shift+Tab, Enter, Up or Down
};
