#pragma once
// TL010DlgFrm: the data conversion dialog ("データコンバート").
//
// The operator picks the first volume of the older version's data, sees the
// company names and fiscal year of its header, names the new database and
// starts the run (F12). The run (TL010Proc) shows a wait window with a
// Cancel that asks before it stops; it registers the company only when it
// completed, and removes the new database after a failure or a cancel.
// After a completed run the program is switched to the new company, or
// stays on the company before when that login fails.
// The dialog holds only what it shows.

#include "tools/L010/L010proc.h"
#include "tools/L010/L010vol.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWaitMgr;

class TL010DlgFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TL010DlgFrm(QWidget *parent = nullptr);
    ~TL010DlgFrm() override;

    QLineEdit *SrcFileName() const { return m_src; }
    QLineEdit *CompanyName1() const { return m_name1; }
    QLineEdit *CompanyName2() const { return m_name2; }
    QLineEdit *Year() const { return m_year; }
    QLineEdit *DbName() const { return m_dbName; }
    QLineEdit *MakePath() const { return m_path; }
    QCheckBox *ReservedSlips() const { return m_reserved; }
    QPushButton *StartButton() const { return m_start; }
    TL010Proc &Proc() { return *m_proc; }
    // The wait window of the run (tests press its Cancel through the progress).
    TL010Progress *Progress() const { return m_progress.get(); }
    int LastResult() const { return m_lastResult; }

    // Reads the header of the file into the read-only fields; then SetMask.
    void GetHeaderInfo(const QString &fileName);
    // Enables the entries that need a valid header.
    void SetMask();
    // The first failing check shows its message and focuses its control; true when all pass.
    bool CheckView();
    // F12: checks and runs; the result code of the run, 0 when it did not start.
    int Btn_StartClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Btn_RefFileClick();
    // The source field left (or a file chosen): its header, and why it cannot be converted.
    void Edt_SrcFileNameExit();
    void Btn_HelpClick();
    void LogExecute(const QString &logPath);
    // After a completed run: the program logs in to the new company, or stays on the one before.
    void SwitchToNewCompany(const QString &dbName);
    // "name 1 name 2", cut at 60 bytes.
    QString CompanyName() const;

    std::unique_ptr<TL010Proc> m_proc;
    std::unique_ptr<TL010Progress> m_progress;
    l010::CnvVolumeHeader m_header;
    bool m_headerValid = false;
    bool m_busy = false;
    QString m_refused; // the source name last refused, told once
    int m_lastResult = 0;

    QLabel *m_intro = nullptr;
    QLineEdit *m_src = nullptr;
    QPushButton *m_refFile = nullptr;
    QLineEdit *m_name1 = nullptr;
    QLineEdit *m_name2 = nullptr;
    QLineEdit *m_year = nullptr;
    QCheckBox *m_reserved = nullptr;
    QLineEdit *m_dbName = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
