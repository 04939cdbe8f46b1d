#pragma once
// TL080WndFrm: "L080" user processing status. Shows who uses which function
// of the company database (TL080Proc), refreshes on F5 (最新表示) and clears
// the selected user's rows, or every maintenance-mode row, on Shift+F4
// (初期化) after a question. The operator's own rows are never cleared; a
// failed clearing is reported, and each clearing goes to the operation log
// with the user it cleared.

#include "platform/screen/ZelFormCore.h"

#include <QList>
#include <QString>

#include <memory>

class QMenu;
class TFunctionBar;
class TL080Proc;
class TMMHelper;
class TSurfaceGenerator;
class TTGrid;

class TL080WndFrm : public TZelFormCore
{
    Q_OBJECT

public:
    explicit TL080WndFrm(QWidget *owner = nullptr);
    ~TL080WndFrm() override;

    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    void FunctionBar_KeyUp(QObject *Sender, long Key, long Shift) override;
    void TGrid_RButtonDown(QObject *Sender, long X, long Y) override;
    void Form_Close(QObject *Sender, TCloseAction &Action) override;

    // Parts for inspection.
    TTGrid *ListGrid() const { return m_list; }
    TTGrid *StatusGrid() const { return m_status; }
    const QList<qint16> &UserCodes() const { return UserCdList; }
    int ProcCount() const { return iProcCount; }
    TL080Proc *Proc() const { return pProc.get(); }

    void F1_Proc();
    void F4S_Proc();
    void F5S_Proc();
    void F12_Proc();
    void ESC_Proc();

    // "yyyymmdd hh:mm:ss.fff" -> "yyyy/mm/dd hh:mm:ss".
    static QString EditDayTime(const QString &text);

protected:
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyUp(int &key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Show();
    void GetAllCtrlPtrs();
    void SetFunctionBar();
    void SetFunctionBarState(bool shift);
    void SetDetail();
    [[nodiscard]] bool SetDetailLine(int row, QString &error);
    void SetStatus();
    void Focus();

    std::unique_ptr<TSurfaceGenerator> pSurfaceGenerator;
    std::unique_ptr<TL080Proc> pProc;
    std::unique_ptr<TMMHelper> pMMHelper;
    TFunctionBar *pFunctionBar = nullptr;
    TTGrid *m_list = nullptr;
    TTGrid *m_status = nullptr;
    QMenu *L080PopupMenu = nullptr;
    bool bShown = false;
    bool m_closed = false;
    QString cUserNm;
    QString m_labels[5];
    int iProcCount = 0;
    int iLoginInfo1 = 0;
    int iLoginInfo2 = 0;
    int iLoginRest = 0;
    QList<qint16> UserCdList;
};
