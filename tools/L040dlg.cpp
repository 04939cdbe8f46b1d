/*
 * Runs the payment slip dialog: it loads the form list and the saved settings into generated
 * controls, then starts printing, preview or PDF output from them. Before a run the controls are
 * copied into the members, packed by Settings and handed to the print object. The end of a run or
 * of the printer settings comes back as a posted WM_END_OF_PRINT, which brings the dialog and its
 * focus back. bShown holds back commands and change events until the setup is complete. The print
 * object and the helper are shared by all runs, and the object must be released before the helper.
 */
#include "tools/L040dlg.h"

#include "base/Cp932.h"
#include "platform/managers/PayFormBlock.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/ToolsLog.h"
#include "platform/print/PrintForm.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinRecords.h"
#include "tools/L040prn.h"
#include "tools/L040proc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace
{

const QString kFunc = QStringLiteral("L040");

// Forms whose payment slips carry a collection code: printed only, never as PDF.
bool isPdfRefused(const QString &formCode)
{
    QString err;
    // A form that cannot be loaded counts as not refused, so the PDF button stays enabled for it.
    const auto form = prtform::Load(formCode.trimmed(), err);
    return form && form->slip.agencyPayment();
}

// The text items, their setting and its place in the settings block.
struct TextItem {
    // One table entry ties a control to its member and its block field, so loading, packing and
    // exchanging all loop over the same list. The name choice 70061 is not among them, as it is a
    // number and is handled separately.
    long item;
    QString TL040DlgFrm::*field;
    QString StPayFormBlock::*block;
};
// clang-format off
const TextItem kTexts[] = {
    { 70055, &TL040DlgFrm::cTdfknNm,   &StPayFormBlock::cTdfknNm },
    { 70056, &TL040DlgFrm::cKozaNo1,   &StPayFormBlock::cKozaNo1 },
    { 70057, &TL040DlgFrm::cKozaNo2,   &StPayFormBlock::cKozaNo2 },
    { 70058, &TL040DlgFrm::cKozaNo3,   &StPayFormBlock::cKozaNo3 },
    { 70059, &TL040DlgFrm::cShiseiNo1, &StPayFormBlock::cShiseiNo1 },
    { 70060, &TL040DlgFrm::cShiseiNo2, &StPayFormBlock::cShiseiNo2 },
    { 70062, &TL040DlgFrm::cKnyshNm1,  &StPayFormBlock::cKnyshNm1 },
    { 70063, &TL040DlgFrm::cKnyshNm2,  &StPayFormBlock::cKnyshNm2 },
};
// clang-format on

// A printer drawn in a few strokes, for desktops without an icon theme.
QPixmap drawnPrinter()
{
    // The size matches the 32 by 32 pixmap that setIcon asks of a theme icon.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper in
    p.setBrush(QColor(150, 160, 175));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 19, 16, 10)); // paper out
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 60));
    p.drawEllipse(QPointF(25, 15), 1.5, 1.5);
    return pm;
}

} // namespace

TL040DlgFrm::TL040DlgFrm(QWidget *owner)
    : TYBaseDlgFrm(owner)
    , pProc(std::make_unique<TL040Proc>())
    , m_run(this, win::RegisterWindow(this))
    , cFuncCd(kFunc)
{
    setObjectName(QStringLiteral("L040DlgFrm"));
    setWindowTitle(QStringLiteral("払込票印刷"));
    // A dialog frame: a caption with its close box, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_tmr = new QTimer(this);
    // The tick that repeats the request for focus after a run; askFocus starts it and Tmr_OnTimer
    // stops it.
    m_tmr->setInterval(300);
    connect(m_tmr, &QTimer::timeout, this, [this] { Tmr_OnTimer(); });
    // No owner: the preview and the printer settings must stay usable while
    // the main window is disabled (and hidden) for the run.
    m_run.SetHelperOwner([]() -> QWidget * { return nullptr; });
    // Looked up at each call, because Form_Show creates pPrn later and Form_Close drops it.
    m_run.SetPrinter([this]() -> TPrnLink * { return pPrn.get(); });
    m_run.SetPageFailure(TPrintRun::PageFailure::Show);
    // Runs when the printer settings opened by F6_Proc end. Result 1 stores them for the current
    // form, then the printer name is read again since it may have changed. The dialog itself is
    // restored later, from the posted message, whose last parameter 0 selects the settings branch
    // of EndOfPrintProc.
    m_run.Pipe()->OnEndOfSetParams = [this](TPipe *, short result) {
        if (TPrtHelper *helper = m_run.Helper()) {
            helper->DetachPipe();
            if (result == 1 && helper->SaveIniFile(m_report.lYoshikiNo) != 1)
                qCWarning(lcTools) << "L040: printer settings of form" << m_report.lYoshikiNo << "not kept";
        }
        GetPrinterName();
        PostMessage(Handle(), WM_END_OF_PRINT, 0, 0);
    };
}

TL040DlgFrm::~TL040DlgFrm()
{
    // The print run's objects go before the pipe they talk to.
    pPrn.reset();
    m_run.DropHelper();
}

void TL040DlgFrm::SetProc(TL040Proc *proc)
{
    // Takes ownership: the previous object is deleted. Null leaves it in place.
    if (proc)
        pProc.reset(proc);
}

// ------------------------------------------------------------------ controls

QWidget *TL040DlgFrm::Ctrl(long part, long item, long index) const
{
    // Null stands both for a screen not created yet and for an item the generator does not find,
    // so callers test the result.
    if (!generator)
        return nullptr;
    QWidget *w = nullptr;
    long col = 0;
    return generator->GetCtrlObject(0, part, item, index, w, col) == 0 ? w : nullptr;
}

QString TL040DlgFrm::Text(long part, long item, long index) const
{
    // Stays empty when there is no screen.
    QString t;
    if (generator)
        (void)generator->GetText(0, part, item, index, -1, t);
    return t;
}

void TL040DlgFrm::SetText(long part, long item, const QString &text, long index)
{
    if (generator)
        (void)generator->SetText(0, part, item, index, -1, text);
}

bool TL040DlgFrm::IsEnabled(long part, long item, long index) const
{
    const QWidget *w = Ctrl(part, item, index);
    return w && w->isEnabled();
}

// The generator holds values scaled by 10000, so choice 3 is read as 30000 and returned as 3. A
// missing box, no selection or a failed read gives -1, which callers must tell from a real choice.
long TL040DlgFrm::comboValue(long part, long item) const
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(part, item));
    qint64 v = 0;
    if (!c || c->currentIndex() < 0 || generator->GetValue(0, part, item, 1, -1, v) != 0)
        return -1;
    return long(v / 10000);
}

// Lets Esc_Proc leave the key to an open list instead of closing the dialog.
bool TL040DlgFrm::listOpen(long part, long item) const
{
    const auto *c = qobject_cast<const QComboBox *>(Ctrl(part, item));
    return c && c->view() && c->view()->isVisible();
}

// ---------------------------------------------------------------------- show

void TL040DlgFrm::FormShow()
{
    TYBaseDlgFrm::FormShow();
    // The setup runs once. Showing the dialog again after a preview or PDF run passes here with
    // bShown set and keeps the operator's input.
    if (!bShown && !m_showing)
        Form_Show();
}

void TL040DlgFrm::hideEvent(QHideEvent *event)
{
    // Hidden for a preview or the PDF options: the dialog stays open.
    if (m_runHidden) {
        // Skips the base class's handling, so m_runHidden has to be set before hide() is called,
        // as F7_Proc and F8_Proc do.
        QWidget::hideEvent(event);
        return;
    }
    TYBaseDlgFrm::hideEvent(event);
}

// An empty code shows nothing and just closes, as after ReadReportList, which has shown its own
// message. The plain message box is the fallback for when the message helper does not exist.
void TL040DlgFrm::fail(const QString &code)
{
    if (!code.isEmpty()) {
        if (pMMHelper)
            (void)pMMHelper->DispErrMsg(code);
        else
            TMsgMgr::Instance()->MsgBox(Handle(), QStringLiteral("メモリ不足です。"),
                QStringLiteral("システムエラー"), MB_OK | MB_ICONERROR);
    }
    // Posted, not sent, so that the close is handled after the setup still on the call stack has
    // returned.
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

// The order matters: the helper must exist before the print object is initialised, the controls
// before the form list is put into them, and the list before the saved form is looked up in it.
void TL040DlgFrm::Form_Show()
{
    m_showing = true;
    TMsgMgr::Instance()->SetDefaultCaption(QString());
    pMMHelper = std::make_unique<TMMHelper>();
    m_run.KeepHelper();
    pPrn = std::make_unique<TL040Prn>();
    pMMHelper->InitErr(Handle());
    QString err;
    if (!pPrn->InitPrtMgr(m_run.Helper(), err)) {
        fail(QString());
        return;
    }
    if (!CreateDisplay(QStringLiteral("L040"), 0, 0, 0, 0)) {
        // Without a generator, Ctrl, Text and SetText turn into no-ops, so later calls do not
        // reach a half-built screen.
        generator.reset();
        fail(QStringLiteral("0000E_OUTOFMEMORY"));
        return;
    }
    // Each pair ties an entry of the function button table to a screen item; entry 8, for example,
    // gets 99007, the PDF button that SelectReport switches on and off.
    const struct {
        int entry;
        long item;
    } buttons[] = { { 0, 99005 }, { 1, 99006 }, { 6, 99003 }, { 7, 99002 }, { 8, 99007 }, { 12, 99001 } };
    for (const auto &b : buttons) {
        FuncBtnTbl[b.entry].FuncBtnPart = 0;
        FuncBtnTbl[b.entry].FuncBtnKmkCd = b.item;
    }
    setIcon();
    const QSize need = generator->NeededSize();
    if (need.isValid())
        setFixedSize(need);
    // Done after the size is fixed, because the centre is worked out from the dialog's own
    // rectangle.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    if (!ReadReportList()) {
        fail(QString());
        return;
    }
    LoadPrnSetting();
    // The saved names are kept as own input before SetKnyshNm may replace the fields with the
    // company's names; choosing 3 brings them back.
    m_ownNm1 = cKnyshNm1;
    m_ownNm2 = cKnyshNm2;
    ExchangeData(0);
    // Set before SetKnyshNm, so that its first call sees no change of choice and does not read the
    // fields back as own input.
    m_choice = comboValue(kContent, 70061);
    SetKnyshNm();
    GetPrinterName();
    SetCtrlState();
    iFocusCnt = 0;
    m_tmr->stop();
    // Set last: filling the controls above may raise change events, which Ctrl_Change drops until
    // now.
    bShown = true;
    if (QWidget *first = Ctrl(kContent, 70056))
        first->setFocus(Qt::OtherFocusReason);
}

void TL040DlgFrm::setIcon()
{
    auto *panel = qobject_cast<QGroupBox *>(Ctrl(kTop, 70000));
    if (!panel)
        return;
    panel->setFlat(true);
    panel->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }"));
    panel->setTitle(QString());
    // Tries the theme's "printer", then "document-print"; when neither exists the icon is null and
    // the drawn one is used.
    const QIcon icon
        = QIcon::fromTheme(QStringLiteral("printer"), QIcon::fromTheme(QStringLiteral("document-print")));
    auto *image = new QLabel(panel);
    image->setObjectName(QStringLiteral("PrinterIcon"));
    image->setGeometry(0, 0, 38, 38);
    image->setPixmap(icon.isNull() ? drawnPrinter() : icon.pixmap(32, 32));
    image->show();
}

// Fills m_reports and the form box. On failure the message is shown here, so the caller just
// closes the dialog.
bool TL040DlgFrm::ReadReportList()
{
    m_report = tagStREPORTINFO();
    m_reports.clear();
    m_hasList = false;
    long count = 0;
    if (!m_run.Helper()->GetReportsInfoList(cFuncCd, count, m_reports, -1, 0) || m_reports.isEmpty()) {
        // Worked out before the list is cleared. An empty list with count 0 means that no form
        // exists; an empty list with another count, or a failed call with forms in it, is reported
        // as an internal error.
        const bool none = m_reports.isEmpty() && count == 0;
        m_reports.clear();
        Disconnect();
        // No form is not a lack of memory: the operator is told what is missing.
        (void)pMMHelper->DispErrMsg(none
                ? QStringLiteral("L040E_NO_YOSHIKI")
                : QStringLiteral("[INTERNAL]印刷ヘルパーから帳票リストの取得に失敗しました。"));
        return false;
    }
    m_hasList = true;
    if (auto *c = qobject_cast<QComboBox *>(Ctrl(kReport, 1175))) {
        // Adding the first entry to an empty combo box selects it and would signal a change in the
        // middle of filling.
        const QSignalBlocker quiet(c);
        c->clear();
        for (const tagStREPORTINFO &r : std::as_const(m_reports))
            c->addItem(r.cYoshikiNm);
    }
    Disconnect();
    return true;
}

// Finds the form by list position or by form number and makes it the current one. A position
// outside the list, such as -1 for no selection, is refused and the current form stays.
bool TL040DlgFrm::SelectReport(long value, bool byIndex)
{
    if (!m_hasList)
        return false;
    // A form number not found in the list leaves this at 0, the first form. That entry exists,
    // because m_hasList is set for a list with at least one form.
    long index = 0;
    if (byIndex) {
        if (value < 0 || value >= m_reports.size())
            return false;
        index = value;
    } else {
        for (long i = 0; i < m_reports.size(); ++i) {
            if (m_reports.at(i).lYoshikiNo == value) {
                index = i;
                break;
            }
        }
    }
    m_report = m_reports.at(index);
    iReportIdx = index;
    // The PDF button follows the form, so it is set again at every selection.
    if (generator)
        (void)generator->SetEnabled(0, kButtons, 99007, 0, !isPdfRefused(m_report.cYoshikiCd), -1);
    return true;
}

// Makes the form picked in the box current and shows its printer. It runs at the first show, after
// another form is picked and after the printer settings end.
void TL040DlgFrm::GetPrinterName()
{
    auto *c = qobject_cast<QComboBox *>(Ctrl(kReport, 1175));
    if (!c)
        return;
    if (!SelectReport(c->currentIndex(), true))
        qCWarning(lcTools) << "L040: no form at list entry" << c->currentIndex();
    QString text, printer, step;
    TPrtHelper *helper = m_run.Helper();
    // The chain stops at the first step that fails and keeps its text; an empty text afterwards
    // means that every step succeeded.
    if (!helper->MakeIniFile(m_report.lYoshikiNo))
        step = QStringLiteral("Iniファイルの作成に失敗しました。");
    else if (!helper->SetProperties(m_report.cYoshikiNm, m_report.cText2, m_report.cText1))
        step = QStringLiteral("プロパティの設定に失敗しました。");
    else if (!helper->GetTypeAndPrinter(0, text, printer))
        step = QStringLiteral("帳票タイプ、帳票名、プリンター名の取得に失敗しました。");
    if (!step.isEmpty()) {
        Disconnect();
        (void)pMMHelper->DispErrMsg(QStringLiteral("[INTERNAL]") + step);
        return;
    }
    cPrinterNm = printer;
    SetText(kReport, 1179, cPrinterNm);
    Disconnect();
}

void TL040DlgFrm::Connect(TPipe *pipe)
{
    // A second call while connected does nothing, so there is one connection to undo.
    if (bConnected || !m_run.Helper())
        return;
    if (m_run.Helper()->ConnectPrtBase(pipe, Handle()))
        bConnected = true;
}

void TL040DlgFrm::Disconnect()
{
    // Harmless without a connection, so error paths and Form_Close can call it without checking.
    if (!bConnected)
        return;
    if (TPrtHelper *helper = m_run.Helper())
        helper->DisconnectPrtBase();
    bConnected = false;
}

// ------------------------------------------------------------------ settings

void TL040DlgFrm::LoadPrnSetting()
{
    // Everything is reset first, so when no block can be read the dialog starts with empty texts,
    // choice 1 and the first form.
    for (const TextItem &t : kTexts)
        this->*t.field = QString();
    cKnyshNmIdxNm.clear();
    cReportNmSel.clear();
    iKnyshNmIdx = 1;
    iReportIdx = 0;
    QByteArray block;
    if (!pProc->LoadPrnSetting(block))
        return;
    const StPayFormBlock b = payform::Unpack(block);
    for (const TextItem &t : kTexts)
        this->*t.field = b.*t.block;
    cKnyshNmIdxNm = b.cKnyshNmIdxNm;
    cReportNmSel = b.cReportNmSel;
    // A choice outside 1 to 3 (a damaged block) keeps the default.
    iKnyshNmIdx = b.iKnyshNmIdx >= 1 && b.iKnyshNmIdx <= 3 ? b.iKnyshNmIdx : 1;
    // Looked up by form number, because the block stores the number and the position in the list
    // may have changed since.
    if (!SelectReport(b.iReportNo, false))
        qCWarning(lcTools) << "L040: saved form" << b.iReportNo << "not in the list";
}

// With 0 the members go to the controls, with any other value the controls go back to the members.
// Settings reads the members, so each run calls this with 1 first.
void TL040DlgFrm::ExchangeData(int toSettings)
{
    if (!generator)
        return;
    auto *names = qobject_cast<QComboBox *>(Ctrl(kContent, 70061));
    auto *reports = qobject_cast<QComboBox *>(Ctrl(kReport, 1175));
    if (toSettings == 0) {
        for (const TextItem &t : kTexts)
            SetText(kContent, t.item, this->*t.field);
        (void)generator->SetValue(0, kContent, 70061, 1, -1, qint64(iKnyshNmIdx) * 10000);
        // An index outside the box leaves its selection alone. Signals are blocked because the
        // form has already been selected.
        if (reports && iReportIdx >= 0 && iReportIdx < reports->count()) {
            const QSignalBlocker quiet(reports);
            reports->setCurrentIndex(int(iReportIdx));
        }
        return;
    }
    for (const TextItem &t : kTexts)
        this->*t.field = Text(kContent, t.item);
    // Without a selection the previous choice and its caption are kept.
    if (names && names->currentIndex() >= 0) {
        cKnyshNmIdxNm = names->currentText();
        iKnyshNmIdx = comboValue(kContent, 70061);
    }
    if (reports) {
        iReportIdx = reports->currentIndex();
        if (iReportIdx >= 0)
            cReportNmSel = reports->currentText();
    }
}

// Fills the two name fields for the current choice: company name 1, company name 2 or own input.
// Going 3, 1, 2, 3 stores the typed names at the first step, shows the company's at the next two
// and restores the typed ones at the last.
void TL040DlgFrm::SetKnyshNm()
{
    const long choice = comboValue(kContent, 70061);
    // Own input typed before another choice was made is kept for choice 3.
    if (m_choice == 3 && choice != 3) {
        m_ownNm1 = Text(kContent, 70062);
        m_ownNm2 = Text(kContent, 70063);
    }
    m_choice = choice;
    StCMP cmp;
    if (!pProc->GetCmpData(cmp))
        qCWarning(lcTools) << "L040: own-company data not read";
    QString l1, l2;
    switch (choice) {
    case 1:
        l1 = cmp.cKshNm1Jo;
        l2 = cmp.cKshNm1Ge;
        break;
    case 2:
        l1 = cmp.cKshNm2Jo;
        l2 = cmp.cKshNm2Ge;
        break;
    case 3:
        l1 = m_ownNm1;
        l2 = m_ownNm2;
        break;
    // No valid choice, for example -1 from comboValue: the fields stay as they are.
    default:
        return;
    }
    // Company names are trimmed and cut to 40 and 20 to fit their fields; own input is put back
    // unchanged.
    if (choice != 3) {
        l1 = cp932::cut(l1.trimmed(), 40);
        l2 = cp932::cut(l2.trimmed(), 20);
    }
    SetText(kContent, 70062, l1);
    SetText(kContent, 70063, l2);
}

void TL040DlgFrm::SetCtrlState()
{
    if (!generator)
        return;
    // The name fields can be edited for choice 3 alone, since for 1 and 2 they show company data.
    const bool own = comboValue(kContent, 70061) == 3;
    for (long item : { 70062L, 70063L })
        (void)generator->SetEnabled(0, kContent, item, -1, own, -1);
    // Preview and PDF need no printer; print without one says how to set it up.
    for (long item : { 99001L, 99002L })
        (void)generator->SetEnabled(0, kButtons, item, 0, true, -1);
}

void TL040DlgFrm::SetPrnData()
{
    // Settings works from the members, so ExchangeData(1) must have run, or the run uses older
    // input.
    pPrn->SetSettings(Settings());
    pPrn->iReportIdx = iReportIdx;
}

bool TL040DlgFrm::CheckPrintRight()
{
    const long flag = pProc->ReadVisitorFlag();
    // A negative flag or a set lowest bit refuses: 0 and 2 let the run go on, while 1, 3 and -1
    // show the message.
    if (flag < 0 || (flag & 1)) {
        TMsgMgr::Instance()->DispMsg(Handle(), QStringLiteral("1000E_PRINT_KENGEN"));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ commands

StPayFormBlock TL040DlgFrm::Settings() const
{
    StPayFormBlock b;
    for (const TextItem &t : kTexts)
        b.*t.block = this->*t.field;
    b.cKnyshNmIdxNm = cKnyshNmIdxNm;
    b.iKnyshNmIdx = int32_t(iKnyshNmIdx);
    b.cReportNmSel = cReportNmSel;
    // Stores the form's number rather than its position; 0 stands for no selected form.
    b.iReportNo = iReportIdx >= 0 ? m_report.lYoshikiNo : 0;
    return b;
}

// Must run before the dialog is hidden or another window opens, as the focus is elsewhere
// afterwards. Focus outside this dialog is not kept, and Tmr_OnTimer then falls back to the first
// input.
void TL040DlgFrm::keepFocus()
{
    QWidget *f = QApplication::focusWidget();
    m_runFocus = f && isAncestorOf(f) ? f : nullptr;
}

// The common start of all three runs: kind 1 prints, 2 previews and 3 writes a PDF. On false the
// message has been shown and the caller has to undo what it did to the window.
bool TL040DlgFrm::startRun(int kind)
{
    // The print object gets its settings before the start, because Start is handed no settings of
    // its own.
    SetPrnData();
    m_run.SetMode(kind);
    QString err;
    const auto start = [this, kind](QString &e) {
        return pPrn->Start(m_run.Pipe(), &m_report, e, pProc.get(), kind, Handle());
    };
    if (!m_run.Start(start, err)) {
        (void)pMMHelper->DispMsg(Handle(), err);
        return false;
    }
    return true;
}

void TL040DlgFrm::F12_Proc()
{
    if (!bShown || !CheckPrintRight())
        return;
    keepFocus();
    ExchangeData(1);
    // Checked for printing alone; preview and PDF start without a printer.
    if (!m_run.Helper()->CanPrint(m_report.lYoshikiNo)) {
        TMsgMgr::Instance()->DispMsg(Handle(), QStringLiteral("0000E_SELECT_PRINTER"));
        return;
    }
    // A failed save does not stop the print; the operator is not asked about it.
    if (!pProc->SavePrnSetting(payform::Pack(Settings())))
        qCWarning(lcTools) << "L040: print settings not saved";
    (void)startRun(1); // a refusal has shown its message
}

void TL040DlgFrm::F7_Proc()
{
    if (!bShown || !CheckPrintRight())
        return;
    keepFocus();
    ExchangeData(1);
    // Started while the dialog is still visible, so a refused preview needs nothing restored.
    if (!startRun(2))
        return;
    // Must precede hide(), because hideEvent tests it.
    m_runHidden = true;
    hide();
    m_run.Helper()->SetActive();
}

// Proposes a file name from the company name and the form name. When the company data cannot be
// read this is logged and the name is still built.
QString TL040DlgFrm::DefaultPdfName() const
{
    StCMP cmp;
    if (!pProc->GetCmpData(cmp))
        qCWarning(lcTools) << "L040: own-company data not read";
    return TYC33DlgFrm::ProposedFileName(cmp.cKshNm1Jo.trimmed(), m_report.cYoshikiNm);
}

void TL040DlgFrm::F8_Proc()
{
    if (!bShown || !CheckPrintRight())
        return;
    keepFocus();
    ExchangeData(1);
    const QString file = DefaultPdfName();
    TYC33DlgFrm dlg(this);
    dlg.SetFileName(file);
    dlg.SetFunctionCode(cFuncCd);
    // Hidden before the start, unlike the preview, because the options dialog takes this one's
    // place. Both ways out below, a cancel and a refused start, must clear the flag and show the
    // dialog again.
    m_runHidden = true;
    hide();
    // Points at a dialog on the stack, so it is cleared as soon as exec returns.
    m_pdfDlg = &dlg;
    const int result = dlg.exec();
    m_pdfDlg = nullptr;
    if (result != QDialog::Accepted) {
        m_runHidden = false;
        show();
        return;
    }
    // The file name and the after-output choice go both to the print object and to m_run, and both
    // have to be set before the start.
    pPrn->cPdfFileName = dlg.GetFileName();
    pPrn->cPdfPassword = dlg.GetPassWord();
    pPrn->iPdfExecKb = dlg.GetAfterOutput();
    m_run.SetPdf(pPrn->cPdfFileName, pPrn->iPdfExecKb);
    m_run.SetPdfSend(dlg.GetSendFlag());
    if (!startRun(3)) {
        m_runHidden = false;
        show();
    }
}

void TL040DlgFrm::F6_Proc()
{
    if (!bShown)
        return;
    keepFocus();
    // The settings window works over the dialog's own connection, which backFromRun marks as ended
    // so that the next F6 connects again.
    Connect(m_run.Pipe());
    TPrtHelper *helper = m_run.Helper();
    if (helper->SetProperties(m_report.cYoshikiNm, m_report.cText2, m_report.cText1) != 1)
        qCWarning(lcTools) << "L040: form properties not set";
    helper->SetActive();
    // When the settings do not start, no end message will follow, so the connection is undone
    // here.
    if (!helper->StartSetParams(0, 1310726)) {
        Disconnect();
        return;
    }
    // State 1 is sent once the settings are open; EndOfPrintProc sends 2 when they end.
    printrun::SendModalState(helper, Handle(), 1);
}

void TL040DlgFrm::Esc_Proc()
{
    if (listOpen(kContent, 70061) || listOpen(kReport, 1175))
        return;
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

void TL040DlgFrm::F1_Proc()
{
    THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/L/L040.htm"));
}

// ------------------------------------------------------------------ end of a run

void TL040DlgFrm::EndOfPrintProc(long kind)
{
    if (!m_run.Helper())
        return;
    if (kind == 0) {
        // The printer settings ended (no job ran).
        m_run.SendModalState(2);
        backFromRun();
        // The settings used the helper without a job, so the print object's connection and cache
        // are cleared here rather than by m_run.End.
        pPrn->Disconnect();
        pPrn->ClearCache();
        askFocus();
        return;
    }
    TPrintRun::EndSteps steps;
    steps.function = cFuncCd;
    steps.previewPrints = false;
    // The dialog comes back in this step; messages and focus follow in the next one, which needs a
    // visible window.
    steps.done = [this](const TPrintRun::Outcome &) { backFromRun(); };
    steps.after = [this](const TPrintRun::Outcome &out) {
        // Nothing was written: said, never passed over.
        if (out.kind == 1 && m_run.Mode() == 3 && out.exported != 1)
            (void)pMMHelper->DispMsg(Handle(), QStringLiteral("L040E_PDF_FAILED"));
        // Asked for last, so that the focus timer starts after a failure message has been handled.
        askFocus();
    };
    (void)m_run.End(kind, steps); // no run: nothing to end
}

void TL040DlgFrm::backFromRun()
{
    setEnabled(true);
    // The dialog's own connection ends too, so that the next printer settings connect again.
    bConnected = false;
    // A plain print run leaves the dialog visible; after a preview or PDF run it is shown again,
    // with the flag cleared first so that a later hide takes the normal path.
    if (isHidden()) {
        m_runHidden = false;
        show();
        update();
    }
}

// Restarts the count, so a request made while an earlier one is running gets its full number of
// tries.
void TL040DlgFrm::askFocus()
{
    iFocusCnt = 0;
    m_tmr->start();
}

void TL040DlgFrm::Tmr_OnTimer()
{
    if (!isVisible())
        return;
    if (iFocusCnt > 3) {
        m_tmr->stop();
        return;
    }
    raise();
    activateWindow();
    // Back to the control the operator left for the run (the first input when it is gone).
    QWidget *target = m_runFocus && m_runFocus->isEnabled() ? m_runFocus.data() : Ctrl(kContent, 70056);
    if (target && focusWidget() != target)
        target->setFocus(Qt::OtherFocusReason);
    ++iFocusCnt;
}

// ------------------------------------------------------------------ events

void TL040DlgFrm::Ctrl_Change(QObject *Sender)
{
    if (!generator || !bShown)
        return;
    long area = 0, kind = 0, item = 0, index = 0;
    // Translates the sending control into its item number; a control the generator does not know
    // is ignored.
    if (generator->GetKmkCd(area, kind, item, index, Sender, -1) != 0)
        return;
    if (item == 70061) {
        SetKnyshNm();
        SetCtrlState();
    } else if (item == 1175) {
        // Selects the form again, which also updates the PDF button, and shows that form's
        // printer.
        GetPrinterName();
        SetCtrlState();
    }
}

void TL040DlgFrm::ZelComboBox_CloseUp(QObject *Sender)
{
    Ctrl_Change(Sender);
}

void TL040DlgFrm::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_END_OF_PRINT) {
        // The message ends here and does not reach the base class; its parameter tells the
        // settings (0) from a job.
        EndOfPrintProc(long(Message.LParam));
        return;
    }
    TYBaseDlgFrm::Dispatch(Message);
}

// Undoes the setup in reverse: the timer first, so no tick touches a closing dialog, then the
// connection while the helper still exists, then the print object and last the helper it was
// initialised with.
void TL040DlgFrm::Form_Close(QObject *Sender, TCloseAction &Action)
{
    m_tmr->stop();
    if (pMMHelper)
        pMMHelper->TermErr();
    Disconnect();
    pPrn.reset();
    m_run.DropHelper();
    m_reports.clear();
    TYBaseDlgFrm::Form_Close(Sender, Action);
}
