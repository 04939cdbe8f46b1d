#pragma once
// The confirmation at exit: "<package> 終了時にデータのバックアップを行います。"
// and the file it goes to, with a box to stop asking. Closing it in any way confirms once the two
// settings (slot 7: do not ask again, slot 49: online copy) are saved.

#include "framework/ZelForm.h"

#include <QString>

class QLabel;
class TBkupOnlinePanel;
class TBkupProc;
class TZelButton;
class TZelCheckBox;
struct StKshInfo;

class TCheckBkupFrm : public TZelForm
{
    Q_OBJECT

public:
    explicit TCheckBkupFrm(QWidget *owner = nullptr);

    void SetKshInfo(StKshInfo *rec) { m_rec = rec; }
    void SetBkupProc(TBkupProc *proc) { m_proc = proc; }
    void SetGenerationPath(const QString &path) { m_generationPath = path; }

    void LoadOnlineSetting();
    // 1 when both settings were saved.
    int SaveSettings();

    QLabel *Label5 = nullptr;
    QLabel *Label2 = nullptr; // the destination
    TZelCheckBox *CkDisplayOff = nullptr;
    TZelButton *YesBtn = nullptr;
    TBkupOnlinePanel *Panel = nullptr;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    StKshInfo *m_rec = nullptr;
    TBkupProc *m_proc = nullptr;
    QString m_generationPath;
    QString m_packageName;
    bool m_shown = false;
    bool m_saved = false;
};
