#pragma once
// TL110DlgFrm: the scene dialog of batch report printing ("まとめて印刷-シーン
// 選択"): pick, build, register and delete print scenes, set the slip-date
// range and the options, check the scene and print it or write it as PDF.
// The steps it opens (row steps TL111DlgFrm/TL112DlgFrm, check TL113DlgFrm,
// result TL114DlgFrm) hide it while they are shown; a step that ends batch
// printing ends the dialog (1), Esc asks and cancels it (2).
// In edition "4" the scenes have no slip-date range; the notice alarm button
// shows the notices in a window of the dialog's own.

#include "platform/dialogs/TOshiraseForm.h"
#include "tools/L110/L110base.h"
#include "tools/L110/L110proc.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class TL110DlgFrm : public TL110BaseDlg
{
    Q_OBJECT

public:
    explicit TL110DlgFrm(QWidget *owner, std::unique_ptr<TL110Proc> proc = nullptr);
    ~TL110DlgFrm() override;

    TL110Proc *Proc() const { return m_proc.get(); }
    // First fill: false (and the error shown) when the rule file or the
    // scenes cannot be read.
    [[nodiscard]] bool InitDataToScreen();
    void ShowScene(const QString &title);
    bool Register();
    bool DeleteShown();
    // F2 (a new row, -1) and F3 (the current row) through the row steps.
    void EditRow(int index);
    // F8 PDF, F12 print: check, then run, then the result.
    void Run(qint16 outKind);
    void Esc_Proc();
    void BtnAlarmClick();
    // The button states of the scene, its rows and the current line.
    void Mask();
    bool Modified() const { return m_modified; }

    QTableWidget *Grid() const { return m_grid; }
    QComboBox *SceneBox() const { return m_scene; }
    QComboBox *RangeBox() const { return m_range; }
    QPushButton *AlarmButton() const { return m_alarm; }
    TOshiraseForm *NoticeForm() const { return m_notice.data(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Step { Rows, AfterRun };
    void wizardLoop(Step step);
    void fillGrid();
    void fillScenes();
    void rangeChanged(int index);
    void layoutByEdition();
    bool fcr() const;
    void closeNotice();
    void changed(bool confirmed = false);
    void fillPrinters();

    std::unique_ptr<TL110Proc> m_proc;
    QList<StSceneInfo> m_scenes;
    QString m_loadedTitle;
    int m_customizeKbn = 1;
    QList<QLabel *> m_guide;
    QComboBox *m_scene = nullptr;
    QList<QWidget *> m_rangeControls;
    QComboBox *m_range = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_detail = nullptr;
    QCheckBox *m_paper = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_register = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_rowDel = nullptr;
    QPushButton *m_rowUpd = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_alarm = nullptr;
    QLabel *m_alarmNote = nullptr;
    QPointer<TOshiraseForm> m_notice;
    bool m_modified = false; // the shown scene differs from the stored one
    bool m_runConfirmed = false; // the operator agreed to print it unregistered
    bool m_loading = false;
};
