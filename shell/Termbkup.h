#pragma once
// The backup destination dialog: the operator chooses the backup file and
// F12 runs the whole backup (checks, password, in-use mark, backup file,
// bookkeeping, copy into the generation file). Esc cancels, F1 opens help.
// A failed F12 keeps the dialog open with what the operator typed.
//
// The driver of the automatic backup also creates it without showing it, as
// the receiver of WM_BACKUP_PROGRESS for its wait window.

#include "framework/ZelForm.h"

#include <QString>

class QLabel;
class QProgressDialog;
class TBkupOnlinePanel;
class TBkupProc;
class TLEdit;
class TMMHelper;
class TZelButton;
class TZelCheckBox;
struct StKshInfo;

class TTermBkupFrm : public TZelForm
{
    Q_OBJECT

public:
    explicit TTermBkupFrm(QWidget *owner = nullptr);
    ~TTermBkupFrm() override;

    void SetKshInfo(StKshInfo *rec) { m_rec = rec; }
    void SetBkupProc(TBkupProc *proc) { m_proc = proc; }
    void SetGenerationPath(const QString &path) { m_generationPath = path; }
    QString GetGenerationPath() const { return m_generationPath; }
    void SetFastBackup(int fast) { m_fast = fast == 1; }
    int GetFastBackup() const;
    void SetSendOnline(int on) { m_sendOnline = on; }

    int OnlineCopyAllowed = 1;

    // 1 when the backup was made.
    int CheckAndBackup();
    int SelectFolder(QString &path);
    void ShowError(const QString &error);
    void ShowHelp();
    void Cancel();

    // The wait window of the progress (the driver may set its own).
    QProgressDialog *WaitWindow() const { return m_wait; }
    void SetWaitWindow(QProgressDialog *wait) { m_wait = wait; }
    void OnBackupProgress(int value);

    // Folder choice; replaceable by tests (empty = cancelled).
    std::function<QString(QWidget *owner, const QString &start)> chooseFolder;
    // Password question; replaceable by tests. 1 = cancelled.
    std::function<int(QWidget *owner, QString &password)> askPassword;

    TLEdit *BkupPath = nullptr;
    TZelButton *SansyoBtn = nullptr;
    TZelCheckBox *CknKnkyNInt2 = nullptr;
    TZelButton *BkupBtn = nullptr;
    TZelButton *CancelBtn = nullptr;
    TZelButton *HelpBtn = nullptr;
    TBkupOnlinePanel *Panel = nullptr;

    void Dispatch(TMessage &Message) override;

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SansyoBtnClick();
    void startScale();
    void endScale();
    bool SaveOnlineSetting();

    StKshInfo *m_rec = nullptr;
    TBkupProc *m_proc = nullptr;
    QString m_destPath;
    QString m_generationPath;
    QString m_packageName;
    bool m_fast = false;
    int m_sendOnline = 0;
    int m_progressBase = 0;
    bool m_shown = false;
    bool m_ownWait = false;
    TMMHelper *m_err = nullptr;
    QProgressDialog *m_wait = nullptr;
};

// The password question of a backup: up to 20 characters, typed twice.
// 1 when cancelled; 0 with the password (which may be empty).
int DispPasswordDlg(QWidget *owner, QString &password);
