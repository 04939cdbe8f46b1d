#pragma once
// TD092DlgFrm: the settings of a deposit data import (screen "D092"): the
// file, the deposit date (fixed, received or confirmed date of the file),
// the staff (fixed or from the sales slip or customer), tags, deposit kind,
// description, whether preliminary reports are imported, whether sales
// slips are reconciled and whether the file is renamed afterwards.
//
// The import step (F12) reads the screen into the import's settings, checks
// them in order (a file, its characters, that it exists, a fixed date when
// one is asked for, the same file as last time, its shape) and opens the
// preview; the dialog closes with OK when the preview was confirmed. The
// settings are stored by the run, not here.

#include "daily/D04xdlg.h"

#include <functional>

class TD090Torikomi;

class TD092DlgFrm : public TD04xDlg
{
    Q_OBJECT

public:
    TD092DlgFrm(QWidget *owner, TD090Torikomi *tori);
    ~TD092DlgFrm() override;

    void Ok() override; // the import step
    void Cancel() override;
    void Ctrl_Click(QObject *Sender) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;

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

    TD090Torikomi *m_tori;
};
