#pragma once
// TL030DlgFrm: the journal data dialog ("アカウナ仕訳データ作成").
//
// The output settings (format, slip numbers, file), the accounting data
// folder whose masters are loaded, the basic-conditions page and one page of
// journal patterns per slip kind. F12 checks the input, stores the conditions
// and patterns (one transaction), and runs the creation (TL030Run) on a
// worker thread with its own connection while a progress window with Cancel
// is shown; the dialog itself never touches the database during the run.
//
// Every database step goes through the engine (TL030Proc); the dialog holds
// only what it shows.

#include "tools/L030/L030run.h"
#include "tools/L030/L030types.h"
#include "tools/L030/L030ui.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TL030Proc;

class TL030DlgFrm : public QDialog
{
    Q_OBJECT

public:
    // The engine on the login's connection; the bridge answers "not installed"
    // unless one is given.
    explicit TL030DlgFrm(QWidget *parent = nullptr, IAccBridge *bridge = nullptr);
    ~TL030DlgFrm() override;

    // False when the engine could not be made (the dialog cannot start).
    bool Ready() const { return m_ready; }

    // The controls by name, for the keyboard tests.
    QComboBox *OutType() const { return m_outType; }
    QLineEdit *OutPath() const { return m_outPath; }
    QLineEdit *AccFolder() const { return m_accFolder; }
    QLineEdit *StartNo() const { return m_startNo; }
    QDateEdit *DateFrom() const { return m_from; }
    QDateEdit *DateTo() const { return m_to; }
    QTabWidget *Pages() const { return m_pages; }
    QTableWidget *PatternGrid(int swkSybt) const { return m_grids[swkSybt - 1]; }
    QPushButton *StartButton() const { return m_start; }
    // "消費税を明細区分別に" of the sales (0) or purchase (1) side.
    QCheckBox *TaxSplit(int side) const { return m_taxSplit[side]; }
    // Result of the last run.
    const L030RunResult &LastRun() const { return m_lastRun; }
    // The run's progress window is answered by this (tests): called with each
    // scale; false cancels.
    void SetRunProgressHook(TL030Run::Progress hook) { m_progressHook = std::move(hook); }
    // Runs on the calling thread instead of a worker (tests).
    void SetRunInline(bool inline_) { m_runInline = inline_; }

    // Loads the accounting data of the folder; false with the error shown.
    bool LoadAccData(const QString &folder);
    // F12: checks, stores and runs; true when a file was made.
    bool Btn_StartClick();
    // Stores conditions and patterns in one transaction.
    bool SaveSwkJkn(QString &err);
    // F1: the help topic of the page shown.
    void Btn_HelpClick();
    QString HelpTopic() const;
    // F5: the reference window for the account cell of the pattern grid.
    void OpenKmkRefWnd();
    TL030RefPick &RefPick() { return m_pick; }
    // Ctrl+PgDn / Ctrl+PgUp: the next / previous page, its first control focused.
    void SwitchPage(int step);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void BuildForm();
    QWidget *BuildKihonPage();
    QWidget *BuildPatternPage(int swkSybt);
    void ShowConditions();
    void FillGrids();
    void FillGrid(int swkSybt);
    void ReadControls(L030_R1DATA &j) const;
    void ReadGrid(int swkSybt, QList<L030_R2DATA> &list) const;
    void FollowAccounts(QTableWidget *grid, int row);
    bool BmnShtFollowsAccounts() const;
    bool ChkInput();
    void OpenBmnTaioDlg(int side);
    void OpenKmkTaioDlg(int kind);
    void OpenMsKbnKmkTaioDlg(int swkSybt);
    void RefreshControlStates();
    void RefFile();
    QString DefaultOutPath() const;
    L030RunResult RunCreation(const QString &path);

    std::unique_ptr<TL030Proc> m_proc;
    std::unique_ptr<IAccBridge> m_ownBridge;
    IAccBridge *m_bridge = nullptr;
    bool m_ready = false;
    bool m_runInline = false;
    TL030Run::Progress m_progressHook;
    L030_R1DATA m_jkn;
    StKaisha m_kaisha;
    bool m_accLoaded = false;
    int m_taxHskCd = 0; // the company's tax method, read at show time
    QList<L030_R6DATA> m_accounts;
    L030RunResult m_lastRun;

    QComboBox *m_outType = nullptr;
    QRadioButton *m_noNone = nullptr;
    QRadioButton *m_noAcc = nullptr;
    QRadioButton *m_noStart = nullptr;
    QLineEdit *m_startNo = nullptr;
    QLineEdit *m_outPath = nullptr;
    QLineEdit *m_accFolder = nullptr;
    QLabel *m_accName = nullptr;
    QLabel *m_lastRunLabel = nullptr;
    QCheckBox *m_direct = nullptr;
    QTabWidget *m_pages = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_notYet = nullptr;
    QCheckBox *m_kinds[6] = {};
    QRadioButton *m_sum[3] = {};
    QCheckBox *m_fusen[2] = {};
    QComboBox *m_bmnMethod[2] = {};
    QCheckBox *m_perPartner[2] = {};
    QCheckBox *m_taxSplit[2] = {};
    QCheckBox *m_taxFollow[2] = {};
    QComboBox *m_itk = nullptr;
    QTableWidget *m_grids[6] = {};
    QPushButton *m_start = nullptr;
    TL030RefPick m_pick;
};
