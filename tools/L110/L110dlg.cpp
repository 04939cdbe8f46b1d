/*
 * Lets the operator put together an ordered list of reports, keep it under a name and send it to
 * the printer or to PDF. InitDataToScreen has to run first; it reads the stored scenes and lets
 * ShowScene load one into the SceneRows of m_proc, which the grid mirrors. Edits go to those rows,
 * fillGrid redraws them, and changed() marks the scene and has Mask work out the buttons again.
 * Run passes the rows to ExecutePrint, and wizardLoop shows the step that follows and either comes
 * back here or ends the dialog. While m_loading is set, text changes made by the code do not count
 * as edits.
 */
#include "tools/L110/L110dlg.h"

#include "platform/dialogs/TOshiraseForm.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/print/TPrtHelper.h"
#include "platform/win/WinMessages.h"
#include "tools/L110/L111dlg.h"
#include "tools/L110/L113dlg.h"
#include "tools/ToolsLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace
{

// The order is part of the stored data: the position in this list goes to GetRangeDays and, plus
// one, into iRangeDnpy of a saved scene. A new entry in the middle would shift the meaning of
// scenes already stored.
const char *const kRanges[] = { "今日", "昨日", "一昨日", "今週", "先週", "先々週", "今月度", "前月度",
    "前々月度", "過去2日間", "過去3日間", "任意の期間" };
// Zero-based index of the last entry of kRanges, the period the operator sets by hand; it must
// move if the list grows.
constexpr int kAnyRange = 11;

// Splits a yyyymmdd number: 20240315 gives 2024, 202403 % 100 = 3 and 15. Zero gives an invalid
// date.
QDate toDate(int ymd)
{
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

// The reverse of toDate: 2024, 3 and 15 give 20240000 + 300 + 15 = 20240315. An invalid date
// becomes 0.
int toYmd(const QDate &d)
{
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

QPushButton *plainButton(QLayout *layout, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

} // namespace

// Without a proc of the caller's the dialog makes its own, so m_proc is never null here. The base
// gets no form to hide, so its hide timer does not start. The signals are connected after the
// controls are filled, so filling them runs none of the handlers.
TL110DlgFrm::TL110DlgFrm(QWidget *owner, std::unique_ptr<TL110Proc> proc)
    : TL110BaseDlg(owner, nullptr, QStringLiteral("::/L/L110.htm"))
    , m_proc(proc ? std::move(proc) : std::make_unique<TL110Proc>())
{
    setObjectName(QStringLiteral("L110DlgFrm"));
    setWindowTitle(QStringLiteral("まとめて印刷-シーン選択"));
    auto *top = new QVBoxLayout(this);
    m_guide = AddGuide(top,
        { QStringLiteral("帳票をまとめて印刷します。"),
            QStringLiteral("すでに保存している印刷シーンを選択するか、＜新規追加(F2)＞を"
                           "ダブルクリックして印刷する帳票を指定してください。") });

    auto *sceneLine = new QHBoxLayout;
    auto *sceneLabel = new QLabel(QStringLiteral("印刷シーン(&P)："), this);
    m_scene = new QComboBox(this);
    m_scene->setEditable(true);
    m_scene->setMinimumWidth(260);
    sceneLabel->setBuddy(m_scene);
    sceneLine->addWidget(sceneLabel);
    sceneLine->addWidget(m_scene, 1);
    QPushButton *init = plainButton(sceneLine, QStringLiteral("初期化(&I)"), this);
    m_register = plainButton(sceneLine, QStringLiteral("登録(&S)"), this);
    m_delete = plainButton(sceneLine, QStringLiteral("削除(&D)"), this);
    top->addLayout(sceneLine);

    auto *dateLine = new QHBoxLayout;
    auto *rangeLabel = new QLabel(QStringLiteral("伝票日付(&C)："), this);
    m_range = new QComboBox(this);
    rangeLabel->setBuddy(m_range);
    for (const char *r : kRanges)
        m_range->addItem(QString::fromUtf8(r));
    auto *fromLabel = new QLabel(QStringLiteral("(&F)"), this);
    auto *toLabel = new QLabel(QStringLiteral("(&E)"), this);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    fromLabel->setBuddy(m_from);
    toLabel->setBuddy(m_to);
    for (QDateEdit *e : { m_from, m_to }) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
    }
    auto *wave = new QLabel(QStringLiteral("～"), this);
    m_detail = new QCheckBox(QStringLiteral("詳細表示する(&O)"), this);
    // Everything in this list is shown or hidden together by layoutByEdition, the detail box
    // included.
    m_rangeControls = { rangeLabel, m_range, fromLabel, m_from, wave, toLabel, m_to, m_detail };
    for (QWidget *w : std::as_const(m_rangeControls))
        dateLine->addWidget(w);
    dateLine->addStretch();
    top->addLayout(dateLine);

    m_grid = NewL110Grid(this,
        { QStringLiteral("印刷順"), QStringLiteral("機能名"), QStringLiteral("検索条件"),
            QStringLiteral("帳票グループ"), QStringLiteral("印刷条件"),
            QStringLiteral("出力されるプリンター") },
        { 60, 130, 150, 150, 150, 190 });
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(760, 300);
    top->addWidget(m_grid, 1);

    auto *rowLine = new QHBoxLayout;
    m_up = AddButton(rowLine, QStringLiteral("上へ(&T)"), QStyle::SP_ArrowUp);
    m_down = AddButton(rowLine, QStringLiteral("下へ(&B)"), QStyle::SP_ArrowDown);
    m_rowDel = AddButton(rowLine, QStringLiteral("一行削除(F4)"), QStyle::SP_TrashIcon);
    m_rowUpd = AddButton(rowLine, QStringLiteral("一行修正(F3)"), QStyle::SP_FileDialogDetailedView);
    rowLine->addStretch();
    top->addLayout(rowLine);
    auto *optionLine = new QHBoxLayout;
    m_paper = new QCheckBox(QStringLiteral("印刷用紙が変わるたびに確認メッセージを表示する(&M)"), this);
    m_paper->setChecked(true);
    optionLine->addWidget(m_paper);
    optionLine->addStretch();
    m_alarm = new QPushButton(QStringLiteral("&K"), this);
    m_alarm->setAutoDefault(false);
    m_alarmNote = new QLabel(
        QStringLiteral("アラームのあがっている顧客を確認したい場合は、お知らせアラームを押してください。"),
        this);
    optionLine->addWidget(m_alarmNote);
    optionLine->addWidget(m_alarm);
    top->addLayout(optionLine);

    const QList<QPushButton *> keys = AddKeyRow(top,
        { { Qt::Key_F8, QStringLiteral("PDF出力(F8)"), QStyle::SP_FileIcon, [this] { Run(3); } },
            { Qt::Key_F12, QStringLiteral("印刷(F12)"), QStyle::SP_DialogOkButton, [this] { Run(2); } },
            { Qt::Key_Escape, QStringLiteral("キャンセル\n(Esc)"), QStyle::SP_DialogCancelButton,
                [this] { Esc_Proc(); } } });
    // The positions follow the order of the list given to AddKeyRow, so the two must be changed
    // together.
    m_pdf = keys.at(0);
    m_print = keys.at(1);
    m_print->setIcon(QIcon(QStringLiteral(":/bmp/Printer.png")));

    // F3 and F4 click buttons outside the key row, so they obey the states set by Mask. F2 has no
    // button and runs at any time; EditRow itself checks whether another row fits.
    SetFuncBtn(Qt::Key_F3, m_rowUpd);
    SetFuncBtn(Qt::Key_F4, m_rowDel);
    SetKeyProc(Qt::Key_F2, [this] { EditRow(-1); });

    connect(init, &QPushButton::clicked, this, [this] { ShowScene(QString()); });
    connect(m_register, &QPushButton::clicked, this, [this] { (void)Register(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { (void)DeleteShown(); });
    // The activated signal comes only from a choice by the operator, so setting the text in code
    // does not load a scene again. A choice changes the edit text first, which marks the scene as
    // modified; ShowScene then clears that mark.
    connect(m_scene, &QComboBox::activated, this, [this](int i) { ShowScene(m_scene->itemText(i)); });
    connect(m_scene, &QComboBox::editTextChanged, this, [this] {
        // A name being typed: printed as it is, without asking.
        if (!m_loading)
            changed(true);
    });
    connect(m_range, &QComboBox::activated, this, [this](int i) {
        rangeChanged(i);
        changed();
    });
    connect(m_detail, &QCheckBox::clicked, this, [this] {
        fillGrid();
        changed();
    });
    connect(m_paper, &QCheckBox::clicked, this, [this] { changed(); });
    // The setDate calls in rangeChanged do not emit editingFinished, so filling the pickers from a
    // chosen range does not turn that range into the free period.
    for (QDateEdit *e : { m_from, m_to })
        connect(e, &QDateEdit::editingFinished, this, [this, e] {
            // A date of the operator's own: the range becomes any period; a
            // to date before the from date moves the other picker to it.
            if (m_loading)
                return;
            if (m_to->date() < m_from->date())
                (e == m_from ? m_to : m_from)->setDate(e->date());
            m_range->setCurrentIndex(kAnyRange);
            changed();
        });
    // The selection follows the moved row, so repeated clicks carry the same row further up. When
    // the row cannot move, nothing is redrawn or marked.
    connect(m_up, &QPushButton::clicked, this, [this] {
        const int r = m_grid->currentRow();
        if (m_proc->MoveSceneRow(r, true)) {
            fillGrid();
            m_grid->selectRow(r - 1);
            changed();
        }
    });
    connect(m_down, &QPushButton::clicked, this, [this] {
        const int r = m_grid->currentRow();
        if (m_proc->MoveSceneRow(r, false)) {
            fillGrid();
            m_grid->selectRow(r + 1);
            changed();
        }
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { Mask(); });
    connect(m_rowDel, &QPushButton::clicked, this, [this] {
        const int r = m_grid->currentRow();
        // The current line may be the line for adding, whose index equals the number of rows, or
        // there may be none (-1).
        if (r < 0 || r >= m_proc->SceneRows.size())
            return;
        if (TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this),
                QStringLiteral("1000N_CONFIRM_DELETE_DATA"), { QStringLiteral("\n印刷順： %1").arg(r + 1) })
            != 6)
            return;
        if (m_proc->DeleteSceneRow(r)) {
            fillGrid();
            // Selects the row that moved up into the gap, or the new last one: deleting index 2 of
            // three rows leaves two, and qMin(2, 1) selects 1. With no rows left the index is -1
            // and nothing is selected.
            m_grid->selectRow(qMin(r, int(m_proc->SceneRows.size()) - 1));
            m_modified = true;
            Mask();
        }
    });
    connect(m_rowUpd, &QPushButton::clicked, this, [this] { EditRow(m_grid->currentRow()); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
        [this](int row, int) { EditRow(row < m_proc->SceneRows.size() ? row : -1); });
    connect(m_alarm, &QPushButton::clicked, this, &TL110DlgFrm::BtnAlarmClick);
    // The dialog filters its own events, so that eventFilter sees its window being activated.
    installEventFilter(this);
}

TL110DlgFrm::~TL110DlgFrm()
{
    delete m_notice.data();
}

bool TL110DlgFrm::fcr() const
{
    return m_proc->PrdType() == 0;
}

bool TL110DlgFrm::InitDataToScreen()
{
    QString err;
    // Initialize has to come before the layout, which uses PrdType() and InstallFolder. An empty
    // error text stands for the missing install folder.
    if (!m_proc->Initialize(err)) {
        (void)TMsgMgr::Instance()->DispMsg(
            err.isEmpty() ? QStringLiteral("インストールフォルダーが見つかりません。") : err);
        return false;
    }
    // The layout clears the detail box, so it has to run before ShowScene, which sets the box from
    // the scene.
    layoutByEdition();
    fillScenes();
    ShowScene(m_scenes.isEmpty() ? QString() : m_scenes.first().cSceneTitle);
    // Flags 1 and 3 refuse the dialog with a message of their own, although its data has been read
    // by then.
    const int visitor = m_proc->ReadVisitorFlag();
    if (visitor == 1 || visitor == 3) {
        (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("L110E_PRINT_KENGEN"));
        return false;
    }
    return true;
}

void TL110DlgFrm::layoutByEdition()
{
    const bool alarm = fcr();
    for (QWidget *w : std::as_const(m_rangeControls))
        w->setVisible(!alarm);
    m_alarm->setVisible(alarm);
    m_alarmNote->setVisible(alarm);
    m_detail->setChecked(false);
    if (!alarm)
        return;
    m_guide.at(0)->setText(QStringLiteral("お知らせアラームでアラームのあがっている顧客を印刷します。"));
    // The alarm glyph of the installation, else the one the program carries.
    QPixmap glyph(m_proc->InstallFolder + QStringLiteral("bmp/L110Alarm.bmp"));
    if (glyph.isNull())
        glyph.load(QStringLiteral(":/bmp/L110Alarm.bmp"));
    m_alarm->setIcon(QIcon(glyph));
    m_alarm->setIconSize(glyph.size());
}

void TL110DlgFrm::fillScenes()
{
    // The clear() and setCurrentText() calls below emit editTextChanged, which would count as
    // typing. The old value is put back rather than false, so that a load already going on in a
    // caller stays in force.
    const bool loading = m_loading;
    m_loading = true;
    QString err;
    if (!m_proc->ReadScenes(m_scenes, QString(), err))
        qCWarning(lcTools) << "scenes not read";
    const QString shown = m_scene->currentText();
    m_scene->clear();
    for (const StSceneInfo &s : m_scenes)
        m_scene->addItem(s.cSceneTitle);
    m_scene->setCurrentText(shown);
    m_loading = loading;
}

// Loads the scene with this title from m_scenes. An empty or unknown title leaves no rows, the
// first range and iCustomizeKbn 1, which is how the button for a fresh start works. The title must
// already be in m_scenes, so fillScenes goes first after a change in the store.
void TL110DlgFrm::ShowScene(const QString &title)
{
    m_loading = true;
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
        // Stored ranges count from 1, with 0 for none: 3 gives index 2, and 0 would give -1 and is
        // raised to 0.
        range = qMax(0, s.iRangeDnpy - 1);
        m_detail->setChecked(s.iDetailShow != 0);
        m_paper->setChecked(s.iChgMsgShow != 0);
        break;
    }
    // The box must show the title before fillGrid runs, because Mask, called from there, writes a
    // name that differs from m_loadedTitle into the rows.
    m_scene->setCurrentText(title);
    m_range->setCurrentIndex(range);
    rangeChanged(range);
    fillPrinters();
    fillGrid();
    m_grid->setCurrentCell(0, 0);
    m_modified = false;
    m_runConfirmed = false;
    m_loading = false;
    Mask();
}

// The free period keeps the dates in the pickers; any other range is worked out from today and
// overwrites them.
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
        SetL110GridRow(m_grid, i,
            { QString::number(r.iOrder), r.cSyoriName, r.cSchJknNm, r.cReportGroupNm, r.cPrtJknNm,
                r.cPrinterNm });
    }
    if (more)
        SetL110GridRow(m_grid, int(rows.size()), { {}, {}, {}, QStringLiteral("＜新規追加(F2)＞"), {}, {} });
    m_grid->setColumnHidden(1, !m_detail->isChecked());
    m_grid->setColumnHidden(2, !m_detail->isChecked());
    Mask();
}

// The printer of each row that prints with a print condition: its form's
// printer, else the system's default.
void TL110DlgFrm::fillPrinters()
{
    TPrtHelper helper;
    // Rows that already name a printer keep it. The names go into the rows only, so fillGrid must
    // follow to show them.
    for (StSceneMsInfo &r : m_proc->SceneRows)
        if (r.cPrinterNm.trimmed().isEmpty() && m_proc->HasPrintJoken(r.iReportGroupNo, r.cDispID))
            r.cPrinterNm = helper.PrinterForForm(r.iReportID);
}

// Marks the scene as differing from the stored one. With confirmed set, as for a typed name, Run
// does not ask; a later change without it takes that consent back, and Run asks again.
void TL110DlgFrm::changed(bool confirmed)
{
    m_modified = true;
    m_runConfirmed = confirmed;
    Mask();
}

// Starts with all the buttons enabled and then only switches off, so the order of the checks does
// not matter. It also changes data: a name in the box other than the loaded one is written into
// every row.
void TL110DlgFrm::Mask()
{
    for (QPushButton *b : { m_register, m_delete, m_up, m_down, m_rowDel, m_rowUpd, m_print, m_pdf })
        b->setEnabled(true);
    const QString name = m_scene->currentText().trimmed();
    const bool nameIsLoaded = name == m_loadedTitle.trimmed();
    if (m_customizeKbn == 0 || m_scenes.isEmpty() || m_scene->findText(name) < 0)
        m_delete->setEnabled(false);
    if (nameIsLoaded && m_customizeKbn == 0)
        m_register->setEnabled(false);
    if (!nameIsLoaded)
        for (StSceneMsInfo &r : m_proc->SceneRows)
            r.cSceneTitle = name;
    // A scene stored otherwise can neither be overwritten nor deleted here.
    for (const StSceneInfo &s : m_scenes) {
        if (s.iCustomizeKbn == 0 && s.cSceneTitle == name) {
            m_register->setEnabled(false);
            m_delete->setEnabled(false);
        }
    }
    const int lines = int(m_proc->SceneRows.size()) + 1;
    const int line = m_grid->currentRow();
    const auto off = [](std::initializer_list<QPushButton *> buttons) {
        for (QPushButton *b : buttons)
            b->setEnabled(false);
    };
    if (lines == 1)
        off({ m_up, m_down, m_rowDel, m_rowUpd, m_print, m_pdf });
    if (line <= 0)
        off({ m_up });
    if (line == lines - 2 || lines == 2)
        off({ m_down });
    if (line < 0 || line >= lines - 1)
        off({ m_up, m_down, m_rowDel, m_rowUpd });
}

bool TL110DlgFrm::Register()
{
    const QString title = m_scene->currentText().trimmed();
    if (title.isEmpty()) {
        (void)TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), QStringLiteral("1000N_GA_NO_INPUT"), { QStringLiteral("印刷シーン") });
        m_scene->setFocus();
        return false;
    }
    if (m_customizeKbn == 0 && title == m_loadedTitle)
        return false; // a scene stored otherwise is not overwritten
    // Decides between a new scene and an overwrite: an existing title needs answer 6 to go on, and
    // SaveScene is told by its second argument whether the scene is new.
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
    // Stored counting from 1, as ShowScene reads it back: index 0 is saved as 1, and 0 means that
    // the scene has no range.
    scene.iRangeDnpy = fcr() ? 0 : m_range->currentIndex() + 1;
    scene.iDetailShow = m_detail->isChecked() ? 1 : 0;
    scene.iChgMsgShow = m_paper->isChecked() ? 1 : 0;
    QString err;
    if (!m_proc->SaveScene(scene, !exists, err)) {
        (void)TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), err);
        return false;
    }
    // The list has to be read again before ShowScene looks the title up in it; a new scene would
    // otherwise come up without rows.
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
    // fillScenes keeps the text of the box, so the deleted name stays there until ShowScene
    // empties it.
    fillScenes();
    ShowScene(QString());
    return true;
}

void TL110DlgFrm::EditRow(int index)
{
    // An index past the rows is the line for adding: with three rows, index 3 becomes -1 and
    // starts a new row. When the scene is full, a new row is refused without a message.
    if (index >= m_proc->SceneRows.size())
        index = -1;
    if (index < 0 && m_proc->SceneRows.size() >= TL110Proc::kMaxRows)
        return;
    const qsizetype rows = m_proc->SceneRows.size();
    m_proc->EditIndex = index;
    wizardLoop(Step::Rows);
    // The current line follows the row changed, or the row added.
    if (index >= 0)
        m_grid->setCurrentCell(index, 0);
    else if (m_proc->SceneRows.size() > rows)
        m_grid->setCurrentCell(int(rows), 0);
}

void TL110DlgFrm::Run(qint16 outKind)
{
    if (m_proc->SceneRows.isEmpty())
        return;
    // An unsaved change needs consent once, by answer 6 or 1. The consent lasts until the next
    // change or load, so a run repeated after coming back from the check step does not ask again.
    if (m_modified && !m_runConfirmed) {
        const int answer = TMsgMgr::Instance()->DispMsg(
            win::RegisterWindow(this), QStringLiteral("L110N_CONFIRM_IKKATUPRT"));
        if (answer != 6 && answer != 1)
            return;
        m_runConfirmed = true;
    }
    closeNotice();
    m_proc->OutKind = outKind;
    // Both dates are 0 where the scenes have no slip-date range.
    m_proc->DateFrom = fcr() ? 0 : toYmd(m_from->date());
    m_proc->DateTo = fcr() ? 0 : toYmd(m_to->date());
    m_proc->ChgMsgShow = m_paper->isChecked() ? 1 : 0;
    QString err;
    // The first call passes true, and only its result 3 leads to the second call with false.
    // Whatever the outcome, wizardLoop goes on, and ErrCount picks the check or the result step.
    if (m_proc->ExecutePrint(this, true, err) == 3) {
        // Condition screens will stop the run for the operator: say so first.
        if (!m_proc->IsQuietRun())
            (void)TMsgMgr::Instance()->DispMsg(
                win::RegisterWindow(this), QStringLiteral("L110N_CONFIRM_DISPLAYJOKEN"));
        (void)m_proc->ExecutePrint(this, false, err);
    }
    wizardLoop(Step::AfterRun);
}

// One step dialog over the hidden scene dialog. The row steps and Back go
// on here; the end of a run, and any cancel, ends batch printing.
void TL110DlgFrm::wizardLoop(Step step)
{
    std::unique_ptr<TL110BaseDlg> dlg;
    // Taken before the step runs, because the meaning of its answer depends on which dialog was
    // shown.
    const bool check = step == Step::AfterRun && m_proc->ErrCount > 0;
    if (step == Step::Rows) {
        auto rows = std::make_unique<TL111DlgFrm>(this, m_proc.get(), this);
        rows->SetSceneTitle(m_scene->currentText().trimmed());
        dlg = std::move(rows);
    } else if (check) {
        dlg = std::make_unique<TL113DlgFrm>(this, m_proc.get(), this);
    } else {
        dlg = std::make_unique<TL114DlgFrm>(this, *m_proc, this);
    }
    const int result = RunModal(dlg.get());
    // The step's timer hides this dialog, so the step is destroyed before show() below brings the
    // dialog back.
    dlg.reset();
    // Answer 6 from the row step means that m_proc has changed rows, so printers and grid are
    // filled again and an earlier consent to print is dropped.
    const bool rowStored = result == 6 && step == Step::Rows;
    if (rowStored) {
        fillPrinters();
        fillGrid();
        changed();
    }
    // The dialog comes back after 6 or 7 from the row step and after 7 from the check step. Any
    // other answer, and any answer from the result step, ends it with 1.
    if (rowStored || (result == 7 && step == Step::Rows) || (result == 7 && check)) {
        setWindowTitle(QStringLiteral("まとめて印刷-シーン選択"));
        show();
        activateWindow();
        return;
    }
    done(1);
}

// The cancel button, the Esc key and the window's close button all arrive here. done() emits
// finished, which ends the loop in ShowModal.
void TL110DlgFrm::Esc_Proc()
{
    const int answer
        = TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), QStringLiteral("L110N_CONFIRM_CANCEL"));
    if (answer == 6 || answer == 1)
        done(2);
}

void TL110DlgFrm::BtnAlarmClick()
{
    // The main window's own notice window closes before the dialog shows its own.
    if (const HWND main = win::MainForm())
        (void)SendMessage(main, WM_NOTICE_CLOSE, 0, 0);
    // A closed notice window deletes itself and clears the pointer, so the next click makes a new
    // one; an open one is used again.
    if (!m_notice) {
        m_notice = new TOshiraseForm(this);
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notice->Mode = 1;
    m_notice->show();
}

void TL110DlgFrm::closeNotice()
{
    // Does nothing when the notice was never opened or has already deleted itself, as the pointer
    // is null then.
    delete m_notice.data();
}

bool TL110DlgFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The notice window stays in front of the dialog, without taking the focus.
    if (watched == this && event->type() == QEvent::WindowActivate && m_notice && isVisible()) {
        // Without this attribute, showing the notice could take the activation away from the
        // dialog that has just received it.
        m_notice->setAttribute(Qt::WA_ShowWithoutActivating);
        m_notice->show();
        m_notice->raise();
    }
    return TL110BaseDlg::eventFilter(watched, event);
}
