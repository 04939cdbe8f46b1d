/*
 * Builds the L080 screen on first show, fills a list grid and a status grid from TL080Proc, and
 * runs the refresh and clear commands. The form's keys, the function bar and the popup menu lead
 * to the same F*_Proc methods. A reload runs SetDetail before SetStatus, because the first sets
 * the counts that the second prints. UserCdList runs parallel to the grid rows and tells the clear
 * command whose rows are selected. Form_Close tears everything down once, and the null pointers it
 * leaves make later reloads return early.
 */
#include "tools/L080wnd.h"

#include "platform/managers/THHMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/managers/TProcHpr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "framework/FuncWnd.h"
#include "tools/ToolsLog.h"
#include "tools/L080proc.h"

#include <QApplication>
#include <QMenu>
#include <QResizeEvent>

#include <new>

namespace
{

constexpr long kGridTopRow = 18, kGridCurRow = 19, kGridCurCol = 20, kGridRecords = 22, kGridRows = 23;
constexpr long kFuncBarSwitch = 14;
// The order is shared with m_labels and with texts in SetStatus: user name, running functions, all
// logins, logins on this database, other logins. Change all three together.
const long kStatusItems[5] = { 4002, 99021, 99022, 99023, 99024 };

QString internal(const QString &error)
{
    // The logic's own codes ("[INTERNAL]0001", "[SQLEXCEPT]…", message codes) as they stand.
    if (error.startsWith(u'[') || error.contains(u'_'))
        return error;
    // A bare text such as "abc" becomes "[INTERNAL]abc".
    return QStringLiteral("[INTERNAL]") + error;
}

} // namespace

TL080WndFrm::TL080WndFrm(QWidget *owner)
    : TZelFormCore(owner)
{
    setWindowTitle(QStringLiteral("ユーザー処理状況"));
    L080PopupMenu = new QMenu(this);
    L080PopupMenu->setObjectName(QStringLiteral("L080PopupMenu"));
    QAction *saisin = L080PopupMenu->addAction(QStringLiteral("最新表示(&R)"));
    saisin->setObjectName(QStringLiteral("Saisin"));
    connect(saisin, &QAction::triggered, this, [this] { F5S_Proc(); });
    L080PopupMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction *syokika = L080PopupMenu->addAction(QStringLiteral("初期化(&D)"));
    syokika->setObjectName(QStringLiteral("N1"));
    connect(syokika, &QAction::triggered, this, [this] { F4S_Proc(); });
}

TL080WndFrm::~TL080WndFrm() = default;

void TL080WndFrm::FormShow()
{
    TZelFormCore::FormShow();
    Form_Show();
}

void TL080WndFrm::Form_Show()
{
    // A second show must not build the screen again, and a show after Form_Close must not bring
    // back what was released.
    if (bShown || m_closed)
        return;
    bShown = true;
    funcwnd::SetFrameSize(this, 768, 512);
    TMsgMgr::Instance()->SetDefaultCaption();
    long built = -1;
    try {
        pProc = std::make_unique<TL080Proc>();
        pMMHelper = std::make_unique<TMMHelper>();
        pSurfaceGenerator = std::make_unique<TSurfaceGenerator>();
        pMMHelper->InitErr(funcwnd::HandleOf(this));
        built = pSurfaceGenerator->CreateDisplay(QStringLiteral("L080"), 0, 4, this, false);
    } catch (const std::bad_alloc &) {
        built = -1;
    }
    // Covers both a failed CreateDisplay and a bad_alloc. pMMHelper may still be null here, so the
    // message goes through TMsgMgr instead.
    if (built != 0) {
        pSurfaceGenerator.reset();
        (void)TMsgMgr::Instance()->DispMsg(funcwnd::HandleOf(this), QStringLiteral("0000E_OUTOFMEMORY"));
        funcwnd::PostClose(this);
        return;
    }
    GetAllCtrlPtrs();
    SetPopupMenu(L080PopupMenu);
    if (m_list) {
        m_list->SetIntegerProp(kGridRows, 100);
        m_list->SetIntegerProp(kGridRecords, 1);
    }
    long number = 0;
    QString error;
    if (!TProcHpr().GetLoginUser(number, cUserNm, error)) {
        (void)pMMHelper->DispErrMsg(internal(error));
        funcwnd::PostClose(this);
        return;
    }
    // The labels the screen puts in row 0 of the status cells.
    for (int i = 0; i < 5; ++i) {
        // Has to run before the first SetStatus, which writes label plus value into these same
        // cells. Read later, the old value would become part of the label and be repeated at each
        // refresh.
        QWidget *ctrl = nullptr;
        long col = -1;
        if (m_status && pSurfaceGenerator->GetCtrlObject(5, 1, kStatusItems[i], 0, ctrl, col) == 0)
            m_labels[i] = m_status->Get_CellText(0, col);
    }
    SetFunctionBar();
    SetDetail();
    SetStatus();
    pSurfaceGenerator->Set_AllowLabelFocus(true);
    Focus();
}

void TL080WndFrm::GetAllCtrlPtrs()
{
    m_list = nullptr;
    m_status = nullptr;
    // The four items are columns of one list, so the first that yields a grid is enough, and a
    // screen lacking one of them still works.
    for (long item : { 4001L, 4002L, 99021L, 99022L }) {
        QWidget *ctrl = nullptr;
        long col = -1;
        if (pSurfaceGenerator->GetCtrlObject(1, 1, item, 0, ctrl, col) == 0) {
            m_list = qobject_cast<TTGrid *>(ctrl);
            if (m_list)
                break;
        }
    }
    QWidget *ctrl = nullptr;
    long col = -1;
    if (pSurfaceGenerator->GetCtrlObject(5, 1, 4002, 0, ctrl, col) == 0)
        m_status = qobject_cast<TTGrid *>(ctrl);
    pFunctionBar = pSurfaceGenerator->GetFunctionBarObject();
}

void TL080WndFrm::SetFunctionBar()
{
    if (!pFunctionBar)
        return;
    for (long key : { 1L, 5L, 6L, 7L }) {
        pFunctionBar->Set_Text(key, QString(10, u' '));
        pFunctionBar->Set_Used(key, false);
    }
    // Index 15 is the label for Shift+F4 and index 4 the one for F5, matching what the key
    // handlers run.
    pFunctionBar->Set_Text(15, QStringLiteral(" 初期化 "));
    pFunctionBar->Set_Used(15, true);
    pFunctionBar->Set_Text(4, QStringLiteral(" 最新表示 "));
    pFunctionBar->Set_Used(4, true);
}

void TL080WndFrm::SetFunctionBarState(bool shift)
{
    if (pFunctionBar)
        pFunctionBar->SetIntegerProp(kFuncBarSwitch, shift ? 1 : 0);
}

// "20240305 10:20:30.123" loses the four characters from position 17, ".123", then gets its
// slashes from right to left: at 6 for "202403/05", at 4 for "2024/03/05 10:20:30". Inserting at 4
// first would shift the place of the second slash. An empty text stays empty.
QString TL080WndFrm::EditDayTime(const QString &text)
{
    QString s = text;
    s.remove(17, 4);
    if (s.size() >= 6)
        s.insert(6, u'/');
    if (s.size() >= 4)
        s.insert(4, u'/');
    return s;
}

void TL080WndFrm::SetDetail()
{
    if (!m_list || !pProc)
        return;
    m_list->ClearContents();
    long count = 0;
    QString error;
    if (!pProc->OpenRyshShrJky(count, error)) {
        (void)pMMHelper->DispErrMsg(internal(error));
        return;
    }
    pProc->GetLoginCount(iLoginInfo1, iLoginInfo2, iLoginRest);
    // Emptied together with the grid, since entry n must belong to grid row n.
    UserCdList.clear();
    // The count was taken before the select ran, so rows may have been added since. The spare 100
    // take them up: a count of 7 gives 107 grid rows, and SetDetailLine enlarges the grid if even
    // that is too few.
    m_list->SetIntegerProp(kGridRows, count + 100);
    iProcCount = 0;
    int row = 0;
    while (SetDetailLine(row, error))
        ++row;
    // The loop also stops normally at the end of the list, which arrives as false with
    // kReadEofCode; any other code is a real failure. The listing must be closed on this path too,
    // or the next refresh could not open it.
    if (error != kReadEofCode) {
        (void)pMMHelper->DispErrMsg(internal(error));
        QString closeError;
        if (!pProc->CloseRyshShrJky(closeError))
            qCWarning(lcTools) << "L080: list of running functions not closed:" << closeError;
        return;
    }
    // An empty list still keeps one record in the grid.
    m_list->SetIntegerProp(kGridRecords, row > 0 ? row : 1);
    m_list->SetIntegerProp(kGridTopRow, 0);
    m_list->SetIntegerProp(kGridCurRow, 0);
    m_list->SetIntegerProp(kGridCurCol, 0);
    if (!pProc->CloseRyshShrJky(error))
        (void)pMMHelper->DispErrMsg(internal(error));
}

bool TL080WndFrm::SetDetailLine(int row, QString &error)
{
    QString login, name, function, start, code, user;
    if (!pProc->ReadRyshShrJky(login, name, function, start, code, user, error))
        return false;
    if (row >= m_list->GetIntegerProp(kGridRows))
        m_list->SetIntegerProp(kGridRows, row + 100);
    // A program's login row names no function: it says so, and it is not
    // counted as 処理中, so the rows show what the count counts.
    const bool loginRow = code == QLatin1String("0010");
    if (loginRow && function.isEmpty())
        function = QStringLiteral("ログイン中");
    const struct {
        long item;
        QString text;
    } cells[] = { { 4001, login }, { 4002, name }, { 99021, function }, { 99022, EditDayTime(start) } };
    // Columns are looked up by item number because the generated screen decides their places. An
    // item it does not have is skipped and the rest of the row is still filled.
    for (const auto &c : cells) {
        QWidget *ctrl = nullptr;
        long col = -1;
        if (pSurfaceGenerator->GetCtrlObject(1, 1, c.item, 0, ctrl, col) == 0)
            m_list->Set_CellText(row, col, c.text);
    }
    // Appended once for each row read, which keeps the index equal to the grid row.
    // Maintenance-mode rows carry -1 from the select, and F4S_Proc relies on that value.
    UserCdList << qint16(user.toInt());
    if (!loginRow)
        ++iProcCount;
    return true;
}

void TL080WndFrm::SetStatus()
{
    if (!m_status)
        return;
    const QString texts[5] = { m_labels[0] + cUserNm, m_labels[1] + QString::number(iProcCount),
        m_labels[2] + QString::number(iLoginInfo1), m_labels[3] + QString::number(iLoginInfo2),
        m_labels[4] + QString::number(iLoginRest) };
    for (int i = 0; i < 5; ++i) {
        QWidget *ctrl = nullptr;
        long col = -1;
        if (pSurfaceGenerator->GetCtrlObject(5, 1, kStatusItems[i], 0, ctrl, col) == 0)
            m_status->Set_CellText(0, col, texts[i]);
    }
}

void TL080WndFrm::Focus()
{
    if (m_list)
        m_list->setFocus();
}

void TL080WndFrm::F4S_Proc()
{
    if (!pProc || !m_list)
        return;
    QString error;
    // Reads the user afresh, since the check against the operator's own rows below compares with
    // iUserCd.
    if (!pProc->ReadLoginUser(error)) {
        (void)pMMHelper->DispErrMsg(internal(error));
        SetFunctionBarState(false);
        return;
    }
    const long row = m_list->GetIntegerProp(kGridCurRow);
    const qint16 selected = row >= 0 && row < UserCdList.size() ? UserCdList.at(row) : qint16(-1);
    const HWND self = funcwnd::HandleOf(this);
    if (selected == pProc->iUserCd) {
        (void)TMsgMgr::Instance()->DispMsg(self, QStringLiteral("L080E_CLEAR_USERINFO"));
    } else if (TMsgMgr::Instance()->DispMsg(self, QStringLiteral("L080N_CLEAR_USERINFO_OK")) == IDYES) {
        // The code -1 clears all maintenance-mode rows, whichever of them is selected. Code 12
        // clears every row of user 12 on this database, not just the selected one.
        const bool ok = selected == -1 ? pProc->DeleteHosyuRyshShrJky(error)
                                       : pProc->DeleteRyshShrJky(selected, error);
        if (ok) {
            if (!TOPLogger::Instance()->Collection(5, QStringLiteral("L080"), QStringLiteral("初期化"),
                    selected == -1 ? QStringLiteral("保守モード")
                                   : QStringLiteral("利用者コード：%1").arg(selected)))
                qCWarning(lcTools) << "L080: operation log not written";
        } else {
            (void)TMsgMgr::Instance()->DispMsg(self, QStringLiteral("L080E_CLEAR_FAILED"), { error });
        }
    }
    // Shift may have been released while a message box had the keyboard, in which case FormKeyUp
    // did not see it. The list is then reloaded whether the clearing worked, failed or was
    // declined.
    SetFunctionBarState(false);
    SetDetail();
    SetStatus();
    Focus();
}

void TL080WndFrm::F5S_Proc()
{
    SetDetail();
    SetStatus();
    Focus();
    // F5 works with and without Shift, so the bar follows the keys held now, after the reload.
    SetFunctionBarState(QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void TL080WndFrm::F1_Proc()
{
    (void)THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/L/L080.htm"));
}

void TL080WndFrm::F12_Proc()
{
    funcwnd::PostClose(this);
}

void TL080WndFrm::ESC_Proc()
{
    funcwnd::PostRestoreFront(this);
}

void TL080WndFrm::TGrid_RButtonDown(QObject *, long, long)
{
    activateWindow();
}

void TL080WndFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TZelFormCore::FormKeyDown(key, shift);
    // A key of 0 means the base class has already used it up.
    if (key == 0 || !pFunctionBar)
        return;
    if (key == Qt::Key_Shift) {
        SetFunctionBarState(true);
        return;
    }
    // With the focus on the bar, FunctionBar_KeyDown runs the commands; going on here as well
    // could run them twice.
    if (pFunctionBar->hasFocus() || (shift & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    const int k = key;
    if (!shifted && k == Qt::Key_Escape)
        ESC_Proc();
    else if (!shifted && k == Qt::Key_F1)
        F1_Proc();
    else if (k == Qt::Key_F5)
        F5S_Proc();
    else if (!shifted && k == Qt::Key_F12)
        F12_Proc();
    else if (shifted && k == Qt::Key_F4)
        F4S_Proc();
    else
        return;
    // Reached just for keys that ran a command; the others return above and keep their value for
    // further handling.
    key = 0;
}

void TL080WndFrm::FormKeyUp(int &key, Qt::KeyboardModifiers shift)
{
    TZelFormCore::FormKeyUp(key, shift);
    if (key == Qt::Key_Shift)
        SetFunctionBarState(false);
}

// Takes the place of FormKeyDown while the bar has the focus, so a command added to one belongs in
// the other too.
void TL080WndFrm::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    if (Shift == 0) {
        if (Key == Qt::Key_F1)
            F1_Proc();
        else if (Key == Qt::Key_F5)
            F5S_Proc();
        else if (Key == Qt::Key_F12)
            F12_Proc();
    } else {
        if (Key == Qt::Key_Shift)
            SetFunctionBarState(true);
        else if (Key == Qt::Key_F4)
            F4S_Proc();
        else if (Key == Qt::Key_F5)
            F5S_Proc();
    }
}

void TL080WndFrm::FunctionBar_KeyUp(QObject *, long Key, long)
{
    if (Key == Qt::Key_Shift)
        SetFunctionBarState(false);
}

void TL080WndFrm::resizeEvent(QResizeEvent *event)
{
    TZelFormCore::resizeEvent(event);
    // Resize events can come before Form_Show has built the screen and after Form_Close has
    // released it.
    if (pSurfaceGenerator)
        pSurfaceGenerator->ResizeFdkview();
}

void TL080WndFrm::Form_Close(QObject *, TCloseAction &Action)
{
    Action = caFree;
    // A repeated close still sets caFree but must not release or notify a second time.
    if (m_closed)
        return;
    m_closed = true;
    funcwnd::SendSavePlacement(this);
    if (pMMHelper)
        pMMHelper->TermErr();
    pProc.reset();
    // These point at controls obtained from the generator, so they are cleared before it goes.
    // pMMHelper could go only after TermErr, which ends what InitErr began in Form_Show.
    m_list = nullptr;
    m_status = nullptr;
    pFunctionBar = nullptr;
    pSurfaceGenerator.reset();
    pMMHelper.reset();
    funcwnd::PostFunctionClosed(this);
    funcwnd::CloseFrame(this);
}
