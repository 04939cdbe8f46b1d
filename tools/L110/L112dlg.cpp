/*
 * Edits the two saved conditions of one report row and puts the row into the scene. Each 変更 button
 * has TL110Proc open the function's condition screen; the choice is then read from the shared
 * TAutoTaskforFdk info and written into the caller's row. The panels show the row's condition
 * names and CheckInputData tests the panel text, so row and panel have to change together. F12
 * completes the report fields and adds or replaces the row, depending on EditIndex.
 */
#include "tools/L110/L112dlg.h"

#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"
#include "tools/L110/L110proc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The text given here shows only until InitControls puts the row's condition name in its place.
QLabel *conditionPanel(QWidget *parent, const QString &design)
{
    auto *l = new QLabel(design, parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(360);
    return l;
}

} // namespace

TL112DlgFrm::TL112DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide, StSceneMsInfo &row, int group)
    : TL110BaseDlg(owner, formToHide, QStringLiteral("::/L/L112.htm"))
    , m_proc(proc)
    , m_row(row)
    , m_groupNo(group)
{
    setObjectName(QStringLiteral("L112DlgFrm"));
    auto *top = new QVBoxLayout(this);
    (void)AddGuide(top,
        { QStringLiteral("印刷する条件を設定してください。"),
            QStringLiteral("変更ボタンを押すと、条件設定画面が表示されます。") });
    auto *grid = new QGridLayout;
    m_searchLabel = new QLabel(QStringLiteral("検索条件"), this);
    m_searchPanel = conditionPanel(this, QStringLiteral("検索条件..."));
    m_search = new QPushButton(
        style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("変更(&S)"), this);
    auto *printLabel = new QLabel(QStringLiteral("印刷条件"), this);
    m_printPanel = conditionPanel(this, QStringLiteral("印刷条件..."));
    m_print = new QPushButton(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("変更(&P)"), this);
    // Push buttons in a dialog are auto-default, so Enter could otherwise open a condition screen.
    for (QPushButton *b : { m_search, m_print })
        b->setAutoDefault(false);
    grid->addWidget(m_searchLabel, 0, 0);
    grid->addWidget(m_searchPanel, 0, 1);
    grid->addWidget(m_search, 0, 2);
    grid->addWidget(printLabel, 1, 0);
    grid->addWidget(m_printPanel, 1, 1);
    grid->addWidget(m_print, 1, 2);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    top->addStretch();

    (void)AddKeyRow(top,
        { { Qt::Key_F5, QStringLiteral("戻る(F5)"), QStyle::SP_ArrowBack, [this] { done(7); } },
            { Qt::Key_F12, QStringLiteral("設定(F12)"), QStyle::SP_DialogApplyButton,
                [this] { F12_Proc(); } },
            { Qt::Key_Escape, QStringLiteral("キャンセル\n(Esc)"), QStyle::SP_DialogCancelButton,
                [this] { done(2); } } });
    connect(m_search, &QPushButton::clicked, this, &TL112DlgFrm::BtnSearchClick);
    connect(m_print, &QPushButton::clicked, this, &TL112DlgFrm::BtnPrintClick);
    resize(676, 327);
}

TL112DlgFrm::~TL112DlgFrm() = default;

void TL112DlgFrm::showEvent(QShowEvent *event)
{
    TL110BaseDlg::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(QStringLiteral("まとめて印刷-印刷条件設定（２／２）"));
    InitControls();
}

void TL112DlgFrm::InitControls()
{
    m_searchPanel->setText(m_row.cSchJknNm);
    m_printPanel->setText(m_row.cPrtJknNm);
    // The last rule row of the group and function says which conditions it keeps.
    const StRuleFileInfo *rule = nullptr;
    // There is no break, so a later match replaces an earlier one: if the first row has
    // SearchJknUse 0 and the second has 1, the search button is enabled. Without a match both
    // buttons are disabled.
    for (const StRuleFileInfo &r : m_proc->RuleRows)
        if (r.ReportGroupNo == m_groupNo && r.DispID == m_row.cDispID)
            rule = &r;
    m_search->setEnabled(rule && rule->SearchJknUse != 0);
    m_print->setEnabled(rule && rule->PrintJknUse != 0);
    if (m_proc->EditionNo.compare(QStringLiteral("4"), Qt::CaseInsensitive) == 0) {
        m_searchLabel->hide();
        m_searchPanel->hide();
        m_search->hide();
    }
}

void TL112DlgFrm::BtnSearchClick()
{
    m_proc->SendConditionRequest(this, 0, m_row);
    activateWindow();
    // A blank name counts as nothing chosen, and the row keeps its earlier condition.
    const QString chosen = TAutoTaskforFdk::Inst()->Info().SearchJknName.trimmed();
    if (!chosen.isEmpty()) {
        m_row.cSchJknNm = chosen;
        m_searchPanel->setText(chosen);
    }
    // A name that is gone is chosen again.
    if (!m_row.cSchJknNm.isEmpty() && !TL110Proc::ExistsJoken(0, m_row.cSchJknNm, m_row.cDispID)) {
        m_row.cSchJknNm.clear();
        m_searchPanel->clear();
    }
}

void TL112DlgFrm::BtnPrintClick()
{
    QString err;
    // Only a row without a print condition gets the first report, so a report chosen earlier is
    // not replaced before the screen opens.
    if (m_row.cPrtJknNm.isEmpty())
        (void)m_proc->GetFirstReport(m_row, err); // a group without reports leaves them empty
    m_proc->SendConditionRequest(this, 1, m_row);
    activateWindow();
    const StAUTOTASKINFO &back = TAutoTaskforFdk::Inst()->Info();
    const QString chosen = back.PrintJknName.trimmed();
    if (!chosen.isEmpty()) {
        m_printPanel->setText(chosen);
        m_row.iReportID = back.ReportNo;
        m_row.cReportCNm = back.ReportClassCode;
        // iReportID keeps the whole number and iReportNo its last four digits: 120034 gives 34.
        m_row.iReportNo = back.ReportNo % 10000;
        m_row.cReportNm = back.ReportName;
        m_row.cPrtJknNm = chosen;
        m_row.cPrinterNm = back.PrinterName;
    }
    // The name is checked whether it was chosen just now or earlier, as it may have been deleted
    // meanwhile. A name that is gone is cleared below together with its report and printer, while
    // group and function stay.
    if (m_row.cPrtJknNm.isEmpty() || TL110Proc::ExistsJoken(1, m_row.cPrtJknNm, m_row.cDispID)) {
        if (!m_row.cPrtJknNm.isEmpty())
            (void)m_proc->GetReportGroup(m_row, err); // a form outside the groups keeps the row's group
        return;
    }
    m_row.cPrtJknNm.clear();
    m_printPanel->clear();
    m_row.iReportID = 0;
    m_row.cReportCNm.clear();
    m_row.iReportNo = 0;
    m_row.cReportNm.clear();
    m_row.cPrinterNm.clear();
}

bool TL112DlgFrm::CheckInputData()
{
    QPushButton *missing = nullptr;
    // isVisibleTo does not depend on the dialog itself being on screen, so it tells whether
    // InitControls hid the button. A disabled button asks for no condition, and its empty panel is
    // accepted. With both conditions missing, the search button gets the focus.
    if (m_searchPanel->text().isEmpty() && m_search->isVisibleTo(this) && m_search->isEnabled())
        missing = m_search;
    else if (m_printPanel->text().isEmpty() && m_print->isEnabled())
        missing = m_print;
    if (!missing)
        return true;
    (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("L110E_NOSELECT_PRTJOKEN"));
    missing->setFocus();
    return false;
}

void TL112DlgFrm::F12_Proc()
{
    if (!CheckInputData())
        return;
    // The class name is still empty when no report was set, for instance where the print button is
    // disabled; the group's name is used then.
    if (m_row.cReportCNm.isEmpty())
        m_row.cReportCNm = m_proc->GetGroupReportCNm(m_row.iReportGroupNo);
    else
        m_row.iSupplyKbn = m_proc->GetSupplyKbn(m_row.iReportID, m_row.iReportNo);
    // If the row is not stored, the dialog stays open with its entries kept.
    const bool stored
        = m_proc->EditIndex < 0 ? m_proc->AddSceneRow(m_row) : m_proc->SetSceneRow(m_proc->EditIndex, m_row);
    if (stored)
        done(6);
}
