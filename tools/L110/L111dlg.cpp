/*
 * Pairs a report group with a printing function and passes the pair to step 2 as one scene row.
 * The first show loads the task and group lists twice, for the user's own functions and for all,
 * and the check box decides which set fills the boxes. A choice in one box searches the rule rows
 * and moves the other box when the two do not match. F6 copies the choice into m_row and lends
 * that row to TL112DlgFrm, so whatever is set there is still in m_row when the operator comes
 * back.
 */
#include "tools/L110/L111dlg.h"

#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"
#include "tools/L110/L110proc.h"
#include "tools/L110/L112dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TL111DlgFrm::TL111DlgFrm(QWidget *owner, TL110Proc *proc, QWidget *formToHide)
    : TL110BaseDlg(owner, formToHide, QStringLiteral("::/L/L111.htm"))
    , m_proc(proc)
{
    setObjectName(QStringLiteral("L111DlgFrm"));
    auto *top = new QVBoxLayout(this);
    m_guide = AddGuide(top,
        { QStringLiteral("印刷する帳票のグループ・印刷機能を選択してください。"),
            QStringLiteral("印刷する帳票のグループを選択すると印刷機能が自動表示されます。"
                           "変更したい場合は選択しなおしてください。") });
    auto *grid = new QGridLayout;
    auto *groupLabel = new QLabel(QStringLiteral("帳票グループ(&G)："), this);
    m_group = new QComboBox(this);
    m_group->setMinimumWidth(320);
    groupLabel->setBuddy(m_group);
    m_taskLabel = new QLabel(QStringLiteral("印刷機能(&F)："), this);
    m_function = new QComboBox(this);
    m_taskLabel->setBuddy(m_function);
    m_userSetting = new QCheckBox(QStringLiteral("利用できる機能のみを表示する(&D)"), this);
    grid->addWidget(groupLabel, 0, 0);
    grid->addWidget(m_group, 0, 1);
    grid->addWidget(m_taskLabel, 1, 0);
    grid->addWidget(m_function, 1, 1);
    grid->addWidget(m_userSetting, 2, 1);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    top->addStretch();

    // Esc goes back to the scene dialog as Back does.
    (void)AddKeyRow(top,
        { { Qt::Key_F5, QStringLiteral("戻る(F5)"), QStyle::SP_ArrowBack, [this] { F5_Proc(); } },
            { Qt::Key_F6, QStringLiteral("次へ(F6)"), QStyle::SP_ArrowForward, [this] { F6_Proc(); } },
            { Qt::Key_Escape, QStringLiteral("キャンセル\n(Esc)"), QStyle::SP_DialogCancelButton,
                [this] { F5_Proc(); } } });
    // activated and clicked are sent only for the operator's own action, not for setCurrentIndex
    // or setChecked. The handlers can therefore move the other box, and showEvent can set the
    // check box, without setting each other off.
    connect(m_group, &QComboBox::activated, this, &TL111DlgFrm::cmbReportChange);
    connect(m_function, &QComboBox::activated, this, &TL111DlgFrm::cmbTaskChange);
    connect(m_userSetting, &QCheckBox::clicked, this, &TL111DlgFrm::chkUserSettingClick);
    resize(676, 327);
}

TL111DlgFrm::~TL111DlgFrm() = default;

// True for the edition in which the operator picks only a group; F6_Proc then supplies the
// function itself.
bool TL111DlgFrm::fcr() const
{
    return m_proc->EditionNo.compare(QStringLiteral("4"), Qt::CaseInsensitive) == 0;
}

void TL111DlgFrm::showEvent(QShowEvent *event)
{
    TL110BaseDlg::showEvent(event);
    // Coming back from step 2 shows this dialog again, and a second InitControls would throw away
    // the choices held in m_row.
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(QStringLiteral("まとめて印刷-印刷条件設定（１／２）"));
    // The check box has to be set before InitControls runs, because ResetCombo reads it to pick
    // the lists.
    if (!fcr()) {
        m_userSetting->setChecked(true);
        m_userSetting->show();
    } else {
        m_guide.at(0)->setText(QStringLiteral("印刷する帳票のグループを選択してください。"));
        m_guide.at(1)->setText(QStringLiteral("アラームのあがっている顧客が印刷されます。"));
        m_taskLabel->hide();
        m_function->hide();
        m_userSetting->hide();
        m_userSetting->setChecked(false);
    }
    QString err;
    if (!InitControls(err))
        (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), err);
    m_group->setFocus();
}

bool TL111DlgFrm::InitControls(QString &error)
{
    m_row = StSceneMsInfo();
    const int index = m_proc->EditIndex;
    const bool existing = index >= 0 && m_proc->GetSceneRow(index, m_row);
    // A negative EditIndex, or one that GetSceneRow does not find, starts a new row at the end:
    // with 3 rows in the scene it gets print order 4.
    if (!existing) {
        m_row.iOrder = int(m_proc->SceneRows.size()) + 1;
        m_row.cSceneTitle = m_title;
    } else {
        // The rows of a stored scene may name functions the user may not use now.
        QList<StSceneInfo> stored;
        QString e;
        if (m_proc->ReadScenes(stored, m_title, e) && !stored.isEmpty()) {
            m_userSetting->setChecked(false);
            m_userSetting->setEnabled(false);
        }
    }
    // Each group list is read for the task list loaded just before it, so the order within a pair
    // matters. The first failure ends the chain.
    if (!m_proc->ReadSyoriMst(m_tasksOwn, true, error)
        || !m_proc->ReadReportGroups(m_tasksOwn, m_groupsOwn, error)
        || !m_proc->ReadSyoriMst(m_tasksAll, false, error)
        || !m_proc->ReadReportGroups(m_tasksAll, m_groupsAll, error))
        return false;
    if (existing)
        ResetCombo(m_row.iReportGroupNo, m_row.cDispID);
    else
        ResetCombo(0, QString());
    return true;
}

// Refills both boxes from the lists the check box selects, then selects the given pair. findData
// returns -1 for a value the list lacks, which leaves that box blank.
void TL111DlgFrm::ResetCombo(int group, const QString &code)
{
    const bool permitted = m_userSetting->isChecked();
    m_group->clear();
    m_function->clear();
    for (const StReportInfo &g : groups(permitted))
        m_group->addItem(g.cReportGroupNm, g.iReportGroupNo);
    for (const StTaskInfo &t : tasks(permitted))
        m_function->addItem(t.cSyoriName, t.cSyoriCd);
    m_group->setCurrentIndex(m_group->findData(group));
    // Adding the first item to an empty combo box makes it current, so an empty code needs the
    // explicit -1 to leave no function selected.
    m_function->setCurrentIndex(code.isEmpty() ? -1 : m_function->findData(code));
}

// The chosen group keeps the function when a rule row pairs them, else
// takes the group's first function of the rule rows that the list offers.
void TL111DlgFrm::cmbReportChange()
{
    if (!m_shown || fcr())
        return;
    const int group = m_group->currentData().toInt();
    const QString current
        = m_function->currentIndex() >= 0 ? m_function->currentData().toString() : QString();
    QString candidate;
    // The candidate is applied only after the loop, since a later row may still pair the group
    // with the current function: with rows A and B for the group and B current, A is noted first,
    // then row B returns and B stays.
    for (const StRuleFileInfo &r : m_proc->RuleRows) {
        if (r.ReportGroupNo != group)
            continue;
        if (!current.isEmpty() && r.DispID == current)
            return;
        if (candidate.isEmpty() && m_function->findData(r.DispID) >= 0)
            candidate = r.DispID;
    }
    if (!candidate.isEmpty())
        m_function->setCurrentIndex(m_function->findData(candidate));
}

// The chosen function keeps the group when a rule row pairs them, else
// takes the smallest group the function's rule rows offer.
void TL111DlgFrm::cmbTaskChange()
{
    if (!m_shown)
        return;
    const QString code = m_function->currentData().toString();
    const int current = m_group->currentIndex() >= 0 ? m_group->currentData().toInt() : 0;
    int smallest = 0;
    bool offered = false;
    for (const StRuleFileInfo &r : m_proc->RuleRows) {
        if (r.DispID != code)
            continue;
        if (r.ReportGroupNo == current)
            return;
        // The flag lets the first match set the value, as no positive group number is below the
        // initial 0. Groups 5, 2 and 7 with group 4 current give 5, then 2, and group 2 is
        // selected.
        if (!offered || r.ReportGroupNo < smallest)
            smallest = r.ReportGroupNo;
        offered = true;
    }
    const int at = offered ? m_group->findData(smallest) : -1;
    if (at >= 0)
        m_group->setCurrentIndex(at);
}

void TL111DlgFrm::chkUserSettingClick()
{
    if (m_function->currentIndex() < 0) {
        ResetCombo(0, QString());
        return;
    }
    // The combos still show the pair before the click.
    const int group = m_group->currentIndex() >= 0 ? m_group->currentData().toInt() : 0;
    ResetCombo(group, m_function->currentData().toString());
}

bool TL111DlgFrm::CheckInputData()
{
    const HWND self = win::RegisterWindow(this);
    if (m_group->currentIndex() < 0) {
        (void)TMsgMgr::Instance()->DispMsg(self, QStringLiteral("L110E_NOSELECT_CHOHYO"));
        m_group->setFocus();
        return false;
    }
    if (fcr() || m_function->currentIndex() >= 0)
        return true;
    (void)TMsgMgr::Instance()->DispMsg(self, QStringLiteral("L110E_NOSELECT_CHOHYO"));
    m_function->setFocus();
    return false;
}

void TL111DlgFrm::F5_Proc()
{
    done(7);
}

void TL111DlgFrm::F6_Proc()
{
    if (!CheckInputData())
        return;
    const bool permitted = m_userSetting->isChecked();
    StTaskInfo task;
    // The hidden function box offers no choice here, so the first task of the list is taken; with
    // an empty list F6 ends and m_row is unchanged.
    if (fcr()) {
        if (tasks(permitted).isEmpty())
            return;
        task = tasks(permitted).first();
    } else {
        // The box was filled from this same list in the same order, so its index is also the list
        // index. Sorting the box would break this.
        task = tasks(permitted).value(m_function->currentIndex());
    }
    const int group = m_group->currentData().toInt();
    if (m_row.cDispID != task.cSyoriCd) {
        // Another function: its report and conditions are chosen anew.
        m_row.iReportID = 0;
        m_row.cReportCNm.clear();
        m_row.iReportNo = 0;
        m_row.cReportNm.clear();
        m_row.cSchJknNm.clear();
        m_row.cPrtJknNm.clear();
        m_row.cPrinterNm.clear();
    }
    m_row.iReportGroupNo = group;
    m_row.cReportGroupNm = m_group->currentText();
    m_row.cDispID = task.cSyoriCd;
    m_row.cSyoriName = task.cSyoriName;
    int result = 0;
    {
        TL112DlgFrm step(this, m_proc, this, m_row, group);
        result = RunModal(&step);
    }
    if (result == 6) {
        done(6);
        return;
    }
    if (result == 7) {
        show();
        activateWindow();
        ResetCombo(m_row.iReportGroupNo, m_row.cDispID);
        return;
    }
    // Other results, such as 2 from Esc in step 2, also close with 7, so the caller cannot tell
    // them from Back.
    F5_Proc();
}
