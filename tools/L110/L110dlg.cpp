#include "tools/L110/L110dlg.h"

#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"
#include "tools/ToolsLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

const char *const kRanges[] = { "今日", "昨日", "一昨日", "今週", "先週", "先々週", "今月度", "前月度",
    "前々月度", "過去2日間", "過去3日間", "任意の期間" };
constexpr int kAnyRange = 11;

QDate toDate(int ymd)
{
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

int toYmd(const QDate &d)
{
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

QPushButton *button(QLayout *layout, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, c, item);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Scene dialog

TL110DlgFrm::TL110DlgFrm(QWidget *owner, std::unique_ptr<TL110Proc> proc)
    : QDialog(owner)
    , m_proc(proc ? std::move(proc) : std::make_unique<TL110Proc>())
{
    setWindowTitle(QStringLiteral("まとめて印刷-シーン選択"));
    auto *top = new QVBoxLayout(this);
    auto *guide = new QLabel(QStringLiteral("印刷シーンを選択し、[印刷]または[PDF出力]を押してください。\n"
                                            "[＜新規追加(F2)＞]で帳票を追加し、[登録]でシーンを保存します。"),
        this);
    top->addWidget(guide);

    auto *sceneLine = new QHBoxLayout;
    auto *sceneLabel = new QLabel(QStringLiteral("印刷シーン(&P)："), this);
    m_scene = new QComboBox(this);
    m_scene->setEditable(true);
    m_scene->setMinimumWidth(260);
    sceneLabel->setBuddy(m_scene);
    sceneLine->addWidget(sceneLabel);
    sceneLine->addWidget(m_scene, 1);
    QPushButton *init = button(sceneLine, QStringLiteral("初期化(&I)"), this);
    QPushButton *reg = button(sceneLine, QStringLiteral("登録(&S)"), this);
    QPushButton *del = button(sceneLine, QStringLiteral("削除(&D)"), this);
    top->addLayout(sceneLine);

    auto *dateLine = new QHBoxLayout;
    dateLine->addWidget(new QLabel(QStringLiteral("伝票日付："), this));
    m_range = new QComboBox(this);
    for (const char *r : kRanges)
        m_range->addItem(QString::fromUtf8(r));
    dateLine->addWidget(m_range);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit *e : { m_from, m_to }) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
    }
    dateLine->addWidget(m_from);
    dateLine->addWidget(new QLabel(QStringLiteral("～"), this));
    dateLine->addWidget(m_to);
    m_detail = new QCheckBox(QStringLiteral("詳細表示する(&O)"), this);
    dateLine->addWidget(m_detail);
    dateLine->addStretch();
    top->addLayout(dateLine);

    m_grid = new QTableWidget(0, 6, this);
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("印刷順"), QStringLiteral("機能名"),
        QStringLiteral("検索条件"), QStringLiteral("帳票グループ"), QStringLiteral("印刷条件"),
        QStringLiteral("出力されるプリンター") });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    const int widths[] = { 60, 130, 150, 150, 150, 190 };
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setWordWrap(false);
    m_grid->setMinimumSize(760, 300);
    top->addWidget(m_grid, 1);

    auto *rowLine = new QHBoxLayout;
    QPushButton *up = button(rowLine, QStringLiteral("上へ(&T)"), this);
    QPushButton *down = button(rowLine, QStringLiteral("下へ(&B)"), this);
    QPushButton *rowDel = button(rowLine, QStringLiteral("一行削除(F4)"), this);
    QPushButton *rowUpd = button(rowLine, QStringLiteral("一行修正(F3)"), this);
    rowLine->addStretch();
    top->addLayout(rowLine);
    m_paper = new QCheckBox(QStringLiteral("印刷用紙が変わるたびに確認メッセージを表示する(&M)"), this);
    m_paper->setChecked(true);
    top->addWidget(m_paper);

    auto *keys = new QHBoxLayout;
    keys->addStretch();
    QPushButton *pdf = button(keys, QStringLiteral("PDF出力(F8)"), this);
    QPushButton *print = button(keys, QStringLiteral("印刷(F12)"), this);
    QPushButton *cancel = button(keys, QStringLiteral("キャンセル(Esc)"), this);
    top->addLayout(keys);

    connect(init, &QPushButton::clicked, this, [this] { ShowScene(QString()); });
    connect(reg, &QPushButton::clicked, this, [this] { (void)Register(); });
    connect(del, &QPushButton::clicked, this, [this] { (void)DeleteShown(); });
    connect(m_scene, &QComboBox::activated, this, [this](int i) { ShowScene(m_scene->itemText(i)); });
    connect(m_range, &QComboBox::activated, this, &TL110DlgFrm::rangeChanged);
    connect(m_detail, &QCheckBox::toggled, this, [this] { fillGrid(); });
    connect(up, &QPushButton::clicked, this, [this] {
        const int r = m_grid->currentRow();
        if (m_proc->MoveSceneRow(r, true)) {
            fillGrid();
            m_grid->selectRow(r - 1);
        }
    });
    connect(down, &QPushButton::clicked, this, [this] {
        const int r = m_grid->currentRow();
        if (m_proc->MoveSceneRow(r, false)) {
            fillGrid();
            m_grid->selectRow(r + 1);
        }
    });
    connect(rowDel, &QPushButton::clicked, this, [this] {
        if (m_proc->DeleteSceneRow(m_grid->currentRow()))
            fillGrid();
    });
    connect(rowUpd, &QPushButton::clicked, this, [this] { EditRow(m_grid->currentRow()); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
        [this](int row, int) { EditRow(row < m_proc->SceneRows.size() ? row : -1); });
    connect(pdf, &QPushButton::clicked, this, [this] { Run(3); });
    connect(print, &QPushButton::clicked, this, [this] { Run(2); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TL110DlgFrm::~TL110DlgFrm() = default;

bool TL110DlgFrm::InitDataToScreen()
{
    QString err;
    if (!m_proc->Initialize(err)) {
        (void)TMsgMgr::Instance()->DispMsg(
            err.isEmpty() ? QStringLiteral("インストールフォルダーが見つかりません。") : err);
        return false;
    }
    fillScenes();
    ShowScene(m_scenes.isEmpty() ? QString() : m_scenes.first().cSceneTitle);
    return true;
}

void TL110DlgFrm::fillScenes()
{
    QString err;
    if (!m_proc->ReadScenes(m_scenes, QString(), err))
        qCWarning(lcTools) << "scenes not read";
    const QString shown = m_scene->currentText();
    m_scene->clear();
    for (const StSceneInfo &s : m_scenes)
        m_scene->addItem(s.cSceneTitle);
    m_scene->setCurrentText(shown);
}

void TL110DlgFrm::ShowScene(const QString &title)
{
    m_proc->SceneRows.clear();
    m_loadedTitle = title;
    m_customizeKbn = 1;
    int range = 0;
    QString err;
    for (const StSceneInfo &s : m_scenes) {
        if (s.cSceneTitle != title)
            continue;
        if (!m_proc->ReadSceneReports(title, m_proc->SceneRows, err))
            (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), err);
        m_customizeKbn = s.iCustomizeKbn;
        range = qMax(0, s.iRangeDnpy - 1);
        m_detail->setChecked(s.iDetailShow != 0);
        m_paper->setChecked(s.iChgMsgShow != 0);
        break;
    }
    m_scene->setCurrentText(title);
    m_range->setCurrentIndex(range);
    rangeChanged(range);
    fillGrid();
}

void TL110DlgFrm::rangeChanged(int index)
{
    if (index == kAnyRange)
        return;
    int from = 0, to = 0;
    m_proc->GetRangeDays(index, m_proc->Today(), from, to);
    m_from->setDate(toDate(from));
    m_to->setDate(toDate(to));
}

void TL110DlgFrm::fillGrid()
{
    const auto &rows = m_proc->SceneRows;
    const bool more = rows.size() < TL110Proc::kMaxRows;
    m_grid->setRowCount(int(rows.size()) + (more ? 1 : 0));
    for (int i = 0; i < rows.size(); ++i) {
        const StSceneMsInfo &r = rows.at(i);
        setRow(m_grid, i,
            { QString::number(r.iOrder), r.cSyoriName, r.cSchJknNm, r.cReportGroupNm, r.cPrtJknNm,
                r.cPrinterNm });
    }
    if (more)
        setRow(m_grid, int(rows.size()), { {}, {}, {}, QStringLiteral("＜新規追加(F2)＞"), {}, {} });
    m_grid->setColumnHidden(1, !m_detail->isChecked());
    m_grid->setColumnHidden(2, !m_detail->isChecked());
}

bool TL110DlgFrm::Register()
{
    const QString title = m_scene->currentText().trimmed();
    if (title.isEmpty())
        return false;
    if (m_customizeKbn == 0 && title == m_loadedTitle)
        return false; // a scene stored otherwise is not overwritten
    bool exists = false;
    for (const StSceneInfo &s : m_scenes)
        exists = exists || s.cSceneTitle == title;
    if (exists
        && TMsgMgr::Instance()->DispMsg(
               win::RegisterWindow(this), QStringLiteral("L110N_PRINTSHEEN_UPDATE"), { title })
            != 6)
        return false;
    StSceneInfo scene;
    scene.cSceneTitle = title;
    scene.iCustomizeKbn = 1;
    scene.iRangeDnpy = m_range->currentIndex() + 1;
    scene.iDetailShow = m_detail->isChecked() ? 1 : 0;
    scene.iChgMsgShow = m_paper->isChecked() ? 1 : 0;
    QString err;
    if (!m_proc->SaveScene(scene, !exists, err)) {
        (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), err);
        return false;
    }
    fillScenes();
    ShowScene(title);
    return true;
}

bool TL110DlgFrm::DeleteShown()
{
    const QString title = m_scene->currentText().trimmed();
    if (title.isEmpty() || m_customizeKbn == 0)
        return false;
    if (TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), QStringLiteral("L110N_PRINTSHEEN_DELETE"), { title })
        != 6)
        return false;
    QString err;
    if (!m_proc->DeleteScene(title, err)) {
        (void)TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), err.isEmpty() ? QStringLiteral("シーンを削除できません。") : err);
        return false;
    }
    fillScenes();
    ShowScene(QString());
    return true;
}

int TL110DlgFrm::runModal(QDialog *dlg)
{
    return ModalRunner ? ModalRunner(dlg) : dlg->exec();
}

void TL110DlgFrm::EditRow(int index)
{
    StSceneMsInfo row;
    if (index >= 0 && !m_proc->GetSceneRow(index, row))
        index = -1;
    if (index < 0 && m_proc->SceneRows.size() >= TL110Proc::kMaxRows)
        return;
    m_proc->EditIndex = index;
    TL111DlgFrm step(this, m_proc.get(), row);
    if (runModal(&step) == QDialog::Accepted)
        fillGrid();
}

void TL110DlgFrm::Run(qint16 outKind)
{
    if (m_proc->SceneRows.isEmpty())
        return;
    m_proc->OutKind = outKind;
    m_proc->DateFrom = toYmd(m_from->date());
    m_proc->DateTo = toYmd(m_to->date());
    m_proc->ChgMsgShow = m_paper->isChecked() ? 1 : 0;
    QString err;
    if (m_proc->ExecutePrint(this, true, err) != 3) {
        TL113DlgFrm check(this, *m_proc, false);
        if (runModal(&check) != 6)
            return;
    }
    (void)m_proc->ExecutePrint(this, false, err);
    show();
    TL113DlgFrm result(this, *m_proc, true);
    (void)runModal(&result);
}

void TL110DlgFrm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        EditRow(-1);
        return;
    case Qt::Key_F3:
        EditRow(m_grid->currentRow());
        return;
    case Qt::Key_F4:
        if (m_proc->DeleteSceneRow(m_grid->currentRow()))
            fillGrid();
        return;
    case Qt::Key_F8:
        Run(3);
        return;
    case Qt::Key_F12:
        Run(2);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Row steps

TL111DlgFrm::TL111DlgFrm(QWidget *owner, TL110Proc *proc, const StSceneMsInfo &row)
    : QDialog(owner)
    , m_proc(proc)
    , m_row(row)
{
    auto *top = new QVBoxLayout(this);
    m_steps = new QStackedWidget(this);
    top->addWidget(m_steps);

    auto *one = new QWidget(m_steps);
    auto *l1 = new QVBoxLayout(one);
    l1->addWidget(new QLabel(QStringLiteral("印刷する帳票のグループ・印刷機能を選択してください。"), one));
    m_group = new QComboBox(one);
    m_function = new QComboBox(one);
    auto *gl = new QLabel(QStringLiteral("帳票グループ(&G)："), one);
    gl->setBuddy(m_group);
    auto *fl = new QLabel(QStringLiteral("印刷機能(&F)："), one);
    fl->setBuddy(m_function);
    l1->addWidget(gl);
    l1->addWidget(m_group);
    l1->addWidget(fl);
    l1->addWidget(m_function);
    m_steps->addWidget(one);

    auto *two = new QWidget(m_steps);
    auto *l2 = new QVBoxLayout(two);
    l2->addWidget(new QLabel(QStringLiteral("印刷する条件を設定してください。"), two));
    m_search = new QComboBox(two);
    m_print = new QComboBox(two);
    auto *sl = new QLabel(QStringLiteral("検索条件(&S)"), two);
    sl->setBuddy(m_search);
    auto *pl = new QLabel(QStringLiteral("印刷条件(&P)"), two);
    pl->setBuddy(m_print);
    l2->addWidget(sl);
    l2->addWidget(m_search);
    l2->addWidget(pl);
    l2->addWidget(m_print);
    m_steps->addWidget(two);

    auto *keys = new QHBoxLayout;
    keys->addStretch();
    QPushButton *prev = button(keys, QStringLiteral("戻る(F5)"), this);
    QPushButton *next = button(keys, QStringLiteral("次へ(F6)"), this);
    QPushButton *apply = button(keys, QStringLiteral("設定(F12)"), this);
    QPushButton *cancel = button(keys, QStringLiteral("キャンセル(Esc)"), this);
    top->addLayout(keys);
    connect(prev, &QPushButton::clicked, this, [this] { m_steps->setCurrentIndex(0); });
    connect(next, &QPushButton::clicked, this, &TL111DlgFrm::toStep2);
    connect(apply, &QPushButton::clicked, this, &TL111DlgFrm::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_group, &QComboBox::currentIndexChanged, this, &TL111DlgFrm::groupChanged);
    connect(m_steps, &QStackedWidget::currentChanged, this, [this](int step) {
        setWindowTitle(step == 0 ? QStringLiteral("まとめて印刷-印刷条件設定（１／２）")
                                 : QStringLiteral("まとめて印刷-印刷条件設定（２／２）"));
    });
    setWindowTitle(QStringLiteral("まとめて印刷-印刷条件設定（１／２）"));

    QString err;
    if (!m_proc->ReadSyoriMst(m_tasks, true, err) || !m_proc->ReadReportGroups(m_tasks, m_groups, err))
        qCWarning(lcTools) << "functions or report groups not read";
    const QSignalBlocker block(m_group);
    int current = 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        m_group->addItem(m_groups.at(i).cReportGroupNm, m_groups.at(i).iReportGroupNo);
        if (m_groups.at(i).iReportGroupNo == m_row.iReportGroupNo)
            current = i;
    }
    m_group->setCurrentIndex(current);
    groupChanged(current);
}

TL111DlgFrm::~TL111DlgFrm() = default;

int TL111DlgFrm::Step() const
{
    return m_steps->currentIndex() + 1;
}

void TL111DlgFrm::groupChanged(int index)
{
    m_function->clear();
    const int group = m_group->itemData(index).toInt();
    for (const StRuleFileInfo &r : m_proc->RuleRows) {
        if (r.ReportGroupNo != group)
            continue;
        for (const StTaskInfo &t : m_tasks)
            if (t.cSyoriCd == r.DispID && m_function->findData(t.cSyoriCd) < 0)
                m_function->addItem(t.cSyoriName, t.cSyoriCd);
    }
    const int keep = m_function->findData(m_row.cDispID);
    if (keep >= 0)
        m_function->setCurrentIndex(keep);
}

void TL111DlgFrm::toStep2()
{
    if (m_group->currentIndex() < 0 || m_function->currentIndex() < 0) {
        (void)TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), QStringLiteral("L110E_NOSELECT_CHOHYO"));
        return;
    }
    const QString code = m_function->currentData().toString();
    QString err;
    for (QComboBox *box : { m_search, m_print }) {
        const int kind = box == m_print ? 1 : 0;
        QStringList names;
        if (!m_proc->ReadJokenNames(kind, code, names, err))
            qCWarning(lcTools) << "saved conditions not read";
        box->clear();
        box->addItem(QString());
        box->addItems(names);
        box->setCurrentText(kind == 1 ? m_row.cPrtJknNm : m_row.cSchJknNm);
    }
    m_steps->setCurrentIndex(1);
}

void TL111DlgFrm::apply()
{
    if (Step() != 2)
        return;
    StSceneMsInfo r = m_row;
    r.iReportGroupNo = m_group->currentData().toInt();
    r.cReportGroupNm = m_group->currentText();
    r.cDispID = m_function->currentData().toString();
    r.cSyoriName = m_function->currentText();
    r.cSchJknNm = m_search->currentText();
    r.cPrtJknNm = m_print->currentText();
    QString err;
    if (r.cReportCNm.isEmpty() || r.iReportGroupNo != m_row.iReportGroupNo) {
        r.cReportCNm.clear();
        r.iReportID = r.iReportNo = r.iSupplyKbn = 0;
        r.cReportNm.clear();
        if (!m_proc->GetFirstReport(r, err))
            qCInfo(lcTools) << "report group without reports";
    }
    const int index = m_proc->EditIndex;
    if (index < 0) {
        r.iOrder = int(m_proc->SceneRows.size()) + 1;
        if (!m_proc->AddSceneRow(r))
            return;
    } else if (!m_proc->SetSceneRow(index, r)) {
        return;
    }
    accept();
}

void TL111DlgFrm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        m_steps->setCurrentIndex(0);
        return;
    case Qt::Key_F6:
        if (Step() == 1)
            toStep2();
        return;
    case Qt::Key_F12:
        apply();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Check and result

TL113DlgFrm::TL113DlgFrm(QWidget *owner, const TL110Proc &proc, bool afterRun)
    : QDialog(owner)
    , m_afterRun(afterRun)
{
    setWindowTitle(
        afterRun ? QStringLiteral("まとめて印刷-印刷結果") : QStringLiteral("まとめて印刷-印刷前チェック"));
    auto *top = new QVBoxLayout(this);
    top->addWidget(
        new QLabel(afterRun ? QStringLiteral("%1件中%2件の帳票を出力しました。")
                                  .arg(proc.SceneRows.size())
                                  .arg(proc.PrintedCount())
                            : QStringLiteral("印刷できない帳票があります。内容を確認してください。"),
            this));
    m_grid = new QTableWidget(int(proc.SceneRows.size()), 4, this);
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("印刷順"), QStringLiteral("帳票グループ"),
        QStringLiteral("印刷条件"), afterRun ? QStringLiteral("結果") : QStringLiteral("チェック内容") });
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumSize(600, 240);
    for (int i = 0; i < proc.SceneRows.size(); ++i) {
        const StSceneMsInfo &r = proc.SceneRows.at(i);
        QString state = r.cCheckMsg;
        if (afterRun)
            state = r.bPrinted
                ? QStringLiteral("出力しました")
                : QStringLiteral("出力されませんでした") + (state.isEmpty() ? QString() : u'：' + state);
        setRow(m_grid, i,
            { QString::number(r.iOrder), r.cReportGroupNm + u'(' + r.cSyoriName + u')', r.cPrtJknNm, state });
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(m_grid);
    auto *keys = new QHBoxLayout;
    keys->addStretch();
    if (!afterRun) {
        QPushButton *go = button(keys, QStringLiteral("このまま印刷(F12)"), this);
        connect(go, &QPushButton::clicked, this, [this] { done(6); });
    }
    QPushButton *back
        = button(keys, afterRun ? QStringLiteral("閉じる(Esc)") : QStringLiteral("戻る(Esc)"), this);
    connect(back, &QPushButton::clicked, this, [this] { done(7); });
    top->addLayout(keys);
}

TL113DlgFrm::~TL113DlgFrm() = default;

void TL113DlgFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12 && !m_afterRun) {
        done(6);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(7);
        return;
    }
    QDialog::keyPressEvent(event);
}
