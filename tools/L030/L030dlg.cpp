/*
 * Collects the conditions for turning slips into journal entries, stores them and runs the
 * creation on a worker thread while this window shows its progress. Opening the dialog puts the
 * stored conditions and account patterns into the controls. Starting checks the controls, writes
 * them back in one transaction and only then runs, so the stored settings match the screen. The
 * loaded account list feeds the pattern grids, and a run is refused without it. The chosen output
 * format decides which controls are open. After a successful run the conditions are read again and
 * shown.
 */
#include "tools/L030/L030dlg.h"

#include "platform/db/TDbRegistry.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/msg/AskInsideRun.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L031dlg.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>


namespace
{

// Indexed by slip kind minus 1. The tabs, the grids and the kind check boxes keep this same order,
// so a change here has to be made in all of them.
constexpr const char *kPageNames[6] = { "掛売", "小売", "入金", "掛仕入", "現金仕入", "支払" };
// The index is a pair of bits, 1 for the debit side and 2 for the credit side, so 3 means both.
// FollowAccounts computes the index from these bits, so the order must stay.
constexpr const char *kBmnShtNames[4] = { "なし", "借方のみ", "貸方のみ", "貸借両方" };

// "伝票番号 n（kind）の account が…" with the partner word and name.
QStringList kamokuParams(const std::array<QString, 5> &d)
{
    // A kind outside 1 to 6, or text that is no number (toInt gives 0), is shown as it came; "3"
    // becomes the third page name.
    const int kind = d[1].toInt();
    const QString page = kind >= 1 && kind <= 6 ? QString::fromUtf8(kPageNames[kind - 1]) : d[1];
    return { QStringLiteral("伝票番号"), d[0], page, d[2], d[3], d[4] };
}

// Packs a date into one decimal number, year first, so that comparing two numbers compares the
// dates: 5 March 2024 becomes 20240000 + 300 + 5 = 20240305.
int toYmd(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Inverse of toYmd: 20240305 / 10000 is 2024, 202403 % 100 is 3, and 20240305 % 100 is 5. A stored
// 0 gives an invalid QDate, which is why the constructor fills in a period before showing the
// conditions.
QDate fromYmd(int ymd)
{
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

} // namespace

// Builds the form first, then fills it. Without a database connection it stops after the form with
// m_ready false, and the controls stay unfilled.
TL030DlgFrm::TL030DlgFrm(QWidget *parent, IAccBridge *bridge)
    : QDialog(parent)
    , m_proc(std::make_unique<TL030Proc>())
    , m_bridge(bridge)
{
    if (!m_bridge) {
        m_ownBridge = std::make_unique<TNoAccBridge>();
        m_bridge = m_ownBridge.get();
    }
    setWindowTitle(QStringLiteral("アカウナ仕訳データ作成"));
    BuildForm();
    m_ready = m_proc->isConnected();
    if (!m_ready)
        return;
    // Has to come before ShowConditions, which ends in RefreshControlStates, and that decides from
    // m_taxHskCd whether the tax split boxes are open.
    m_taxHskCd = m_proc->ReadTaxHskCd();
    m_proc->ReadKkoSwkSksJkn(m_jkn);
    // No stored period yet: the current month is proposed. Opened on 10 February 2024, it gives
    // 20240201 to 20240229.
    if (m_jkn.iSykKknKs == 0) {
        const QDate today = QDate::currentDate();
        m_jkn.iSykKknKs = toYmd(QDate(today.year(), today.month(), 1));
        m_jkn.iSykKknSry = toYmd(QDate(today.year(), today.month(), today.daysInMonth()));
    }
    L030SaveData kept;
    // The kept paths go in before ShowConditions, which puts the default output path only into an
    // empty field.
    if (TL030Proc::LoadSaveData(kept) == 1) {
        m_outPath->setText(kept.outPath);
        m_accFolder->setText(kept.accFolder);
    }
    ShowConditions();
    FillGrids();
    // The accounting data kept from the last time is loaded again.
    if (!m_accFolder->text().isEmpty()
        && QFileInfo(QDir(m_accFolder->text()).filePath(QStringLiteral("m_kamoku.csv"))).isFile()) {
        // Unlike LoadAccData, a failure here shows no message: the dialog opens with the accounts
        // already stored, and the operator can load again by hand. On success the grids are filled
        // a second time, since their account lists were built before this load.
        StKaisha k;
        QString err;
        if (m_proc->LoadMasters(m_accFolder->text(), k, err)) {
            m_kaisha = k;
            m_accLoaded = true;
            m_accName->setText(k.displayName());
            FillGrids();
        }
    }
}

// The body runs before the members are destroyed, so the dialog's own bridge still exists for this
// call. A bridge owned by the caller has its accounting data closed too, but is not deleted.
TL030DlgFrm::~TL030DlgFrm()
{
    if (m_bridge)
        m_bridge->CloseAccData();
}

QString TL030DlgFrm::DefaultOutPath() const
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("SIWAKE.TXT"));
}

// ---------------------------------------------------------------------------
// Form

void TL030DlgFrm::BuildForm()
{
    // The control order here is also the tab order, which Enter follows through focusNextChild.
    // The signals that lead to RefreshControlStates are connected near the end, because that
    // method touches controls on the pages built further down.
    auto *top = new QVBoxLayout(this);

    auto *out = new QGroupBox(QStringLiteral("出力指定"), this);
    auto *outGrid = new QGridLayout(out);
    m_outType = new QComboBox(out);
    for (int i = 0; i < l030::kOutTypeCount; ++i)
        m_outType->addItem(l030::outTypeName(i));
    auto *typeLabel = new QLabel(QStringLiteral("出力形式(&C)"), out);
    typeLabel->setBuddy(m_outType);
    outGrid->addWidget(typeLabel, 0, 0);
    outGrid->addWidget(m_outType, 0, 1);
    m_direct = new QCheckBox(QStringLiteral("会計データへ直接転送する(&D)"), out);
    outGrid->addWidget(m_direct, 0, 2, 1, 2);

    auto *noBox = new QGroupBox(QStringLiteral("伝票番号"), out);
    auto *noLay = new QHBoxLayout(noBox);
    m_noNone = new QRadioButton(QStringLiteral("付番しない(&1)"), noBox);
    m_noAcc = new QRadioButton(QStringLiteral("会計で付番(&2)"), noBox);
    m_noStart = new QRadioButton(QStringLiteral("開始番号から(&3)"), noBox);
    m_startNo = new QLineEdit(noBox);
    m_startNo->setMaxLength(7);
    m_startNo->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("-99999999")) + 16);
    // The validator keeps letters out while typing but lets an empty field or a lone minus sign
    // stand as unfinished input, so ChkInput still tests the conversion. The tighter range of some
    // formats is checked there as well.
    m_startNo->setValidator(new QIntValidator(-9999999, 9999999, m_startNo));
    noLay->addWidget(m_noNone);
    noLay->addWidget(m_noAcc);
    noLay->addWidget(m_noStart);
    noLay->addWidget(m_startNo);
    noLay->addStretch(1);
    outGrid->addWidget(noBox, 1, 0, 1, 4);

    m_outPath = new QLineEdit(out);
    auto *pathLabel = new QLabel(QStringLiteral("出力先(&O)"), out);
    pathLabel->setBuddy(m_outPath);
    auto *ref = new QPushButton(QStringLiteral("参照..."), out);
    outGrid->addWidget(pathLabel, 2, 0);
    outGrid->addWidget(m_outPath, 2, 1, 1, 2);
    outGrid->addWidget(ref, 2, 3);
    connect(ref, &QPushButton::clicked, this, &TL030DlgFrm::RefFile);

    m_accFolder = new QLineEdit(out);
    auto *accLabel = new QLabel(QStringLiteral("会計データ(&A)"), out);
    accLabel->setBuddy(m_accFolder);
    auto *load = new QPushButton(QStringLiteral("読込(&L)"), out);
    auto *folder = new QPushButton(QStringLiteral("フォルダ..."), out);
    auto *accRow = new QHBoxLayout;
    accRow->addWidget(m_accFolder, 1);
    accRow->addWidget(folder);
    outGrid->addWidget(accLabel, 3, 0);
    outGrid->addLayout(accRow, 3, 1, 1, 2);
    outGrid->addWidget(load, 3, 3);
    // The folder chosen is loaded at once.
    connect(folder, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("会計データのフォルダ"),
            m_accFolder->text().trimmed().isEmpty() ? QDir::homePath() : m_accFolder->text().trimmed());
        if (!dir.isEmpty())
            LoadAccData(dir);
    });
    m_accName = new QLabel(out);
    outGrid->addWidget(m_accName, 4, 1, 1, 3);
    connect(load, &QPushButton::clicked, this, [this] { LoadAccData(m_accFolder->text()); });
    top->addWidget(out);

    m_pages = new QTabWidget(this);
    // The basic page is tab 0, so the index of a pattern page equals its slip kind, 1 to 6.
    // SwitchPage, HelpTopic and OpenKmkRefWnd rely on this.
    m_pages->addTab(BuildKihonPage(), QStringLiteral("基本条件"));
    for (int k = 1; k <= 6; ++k)
        m_pages->addTab(BuildPatternPage(k), QString::fromUtf8(kPageNames[k - 1]));
    top->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    m_lastRunLabel = new QLabel(this);
    buttons->addWidget(m_lastRunLabel, 1);
    auto *refBtn = new QPushButton(QStringLiteral("科目参照(F5)"), this);
    auto *help = new QPushButton(QStringLiteral("ヘルプ(F1)"), this);
    m_start = new QPushButton(QStringLiteral("実行(F12)"), this);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル(Esc)"), this);
    for (QPushButton *b : { refBtn, help }) {
        b->setFocusPolicy(Qt::NoFocus); // the grid cell keeps the focus
        buttons->addWidget(b);
    }
    buttons->addWidget(m_start);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(refBtn, &QPushButton::clicked, this, &TL030DlgFrm::OpenKmkRefWnd);
    // The account reference serves the pattern pages only.
    refBtn->setEnabled(false);
    connect(m_pages, &QTabWidget::currentChanged, refBtn, [refBtn](int page) { refBtn->setEnabled(page >= 1); });
    connect(help, &QPushButton::clicked, this, &TL030DlgFrm::Btn_HelpClick);
    // Pages by keyboard from any control: Ctrl+PgDn / Ctrl+PgUp.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    auto *prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(next, &QShortcut::activated, this, [this] { SwitchPage(1); });
    connect(prev, &QShortcut::activated, this, [this] { SwitchPage(-1); });
    connect(m_start, &QPushButton::clicked, this, [this] { Btn_StartClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_outType, &QComboBox::currentIndexChanged, this, &TL030DlgFrm::RefreshControlStates);
    connect(m_noStart, &QRadioButton::toggled, this, &TL030DlgFrm::RefreshControlStates);
    // Enter moves between fields: no button is the default one.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    m_outType->setFocus();
    resize(760, 600);
}

// Builds the page of basic conditions. Controls that exist once for sales and once for purchases
// are kept in arrays with 0 for the sales side and 1 for the purchase side; the correspondence
// dialogs count the same sides from 1.
QWidget *TL030DlgFrm::BuildKihonPage()
{
    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    int row = 0;
    m_from = new QDateEdit(page);
    m_to = new QDateEdit(page);
    for (QDateEdit *d : { m_from, m_to }) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
    }
    auto *period = new QLabel(QStringLiteral("期間(&K)"), page);
    period->setBuddy(m_from);
    form->addWidget(period, row, 0);
    form->addWidget(m_from, row, 1);
    form->addWidget(new QLabel(QStringLiteral("～"), page), row, 2);
    form->addWidget(m_to, row++, 3);
    m_notYet = new QCheckBox(QStringLiteral("未出力の伝票のみ(&M)"), page);
    form->addWidget(m_notYet, row++, 0, 1, 4);

    auto *kinds = new QGroupBox(QStringLiteral("対象伝票"), page);
    auto *kindLay = new QGridLayout(kinds);
    const char *kindCaptions[6] = { "掛売伝票を対象にする(&4)", "現金売上伝票を対象にする(&5)", "入金伝票を対象にする(&6)",
        "掛仕入伝票を対象にする(&7)", "現金仕入伝票を対象にする(&8)", "支払伝票を対象にする(&9)" };
    for (int i = 0; i < 6; ++i) {
        m_kinds[i] = new QCheckBox(QString::fromUtf8(kindCaptions[i]), kinds);
        // Three boxes to a line: box 4 lands in row 4 / 3 = 1, column 4 % 3 = 1. The first line
        // holds the sales kinds, the second the purchase kinds.
        kindLay->addWidget(m_kinds[i], i / 3, i % 3);
    }
    form->addWidget(kinds, row++, 0, 1, 4);

    auto *sum = new QGroupBox(QStringLiteral("集計方法"), page);
    auto *sumLay = new QHBoxLayout(sum);
    const char *sumCaptions[3] = { "伝票ごと(&S)", "取引先ごと(&T)", "全体(&Z)" };
    for (int i = 0; i < 3; ++i) {
        m_sum[i] = new QRadioButton(QString::fromUtf8(sumCaptions[i]), sum);
        sumLay->addWidget(m_sum[i]);
    }
    m_fusen[0] = new QCheckBox(QStringLiteral("付箋1(&F)"), sum);
    m_fusen[1] = new QCheckBox(QStringLiteral("付箋2(&G)"), sum);
    sumLay->addWidget(m_fusen[0]);
    sumLay->addWidget(m_fusen[1]);
    form->addWidget(sum, row++, 0, 1, 4);

    const char *sides[2] = { "売上・入金", "仕入・支払" };
    for (int s = 0; s < 2; ++s) {
        auto *box = new QGroupBox(QString::fromUtf8(sides[s]), page);
        auto *lay = new QHBoxLayout(box);
        m_bmnMethod[s] = new QComboBox(box);
        m_bmnMethod[s]->addItems({ QStringLiteral("部門を対応付けない"), QStringLiteral("担当者と部門を対応付ける"),
            QStringLiteral("区分1と部門を対応付ける"), QStringLiteral("区分2と部門を対応付ける"),
            QStringLiteral("区分3と部門を対応付ける") });
        auto *bmnBtn = new QPushButton(QStringLiteral("部門対応..."), box);
        m_perPartner[s] = new QCheckBox(s == 0 ? QStringLiteral("得意先別に売掛金科目を指定(&U)")
                                               : QStringLiteral("仕入先別に買掛金科目を指定(&V)"),
            box);
        auto *kmkBtn = new QPushButton(QStringLiteral("科目対応..."), box);
        m_taxSplit[s] = new QCheckBox(QStringLiteral("消費税を明細区分別に"), box);
        lay->addWidget(m_bmnMethod[s]);
        lay->addWidget(bmnBtn);
        lay->addWidget(m_perPartner[s]);
        lay->addWidget(kmkBtn);
        lay->addWidget(m_taxSplit[s]);
        form->addWidget(box, row++, 0, 1, 4);
        // The side is captured by value, as the loop variable is gone by the time the button is
        // clicked.
        connect(bmnBtn, &QPushButton::clicked, this, [this, s] { OpenBmnTaioDlg(s + 1); });
        connect(kmkBtn, &QPushButton::clicked, this, [this, s] { OpenKmkTaioDlg(s + 1); });
    }
    m_itk = new QComboBox(page);
    m_itk->addItems({ QStringLiteral("委託販売伝票を含める"), QStringLiteral("委託販売伝票を除く"),
        QStringLiteral("委託販売伝票のみ") });
    form->addWidget(m_itk, row++, 0, 1, 2);
    // By now row is the first unused row; giving it the stretch keeps the groups together at the
    // top.
    form->setRowStretch(row, 1);
    return page;
}

// Builds the page of one slip kind, with one grid row for each detail class of that kind. Only the
// frame is made here; FillGrid puts in the names and the combo boxes once the accounts are read.
QWidget *TL030DlgFrm::BuildPatternPage(int swkSybt)
{
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    auto *grid = new QTableWidget(l030::msKbnCount(swkSybt), 4, page);
    grid->setHorizontalHeaderLabels(
        { QStringLiteral("明細区分"), QStringLiteral("借方科目"), QStringLiteral("貸方科目"), QStringLiteral("部門設定") });
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 110);
    grid->setColumnWidth(1, 220);
    grid->setColumnWidth(2, 220);
    grid->setColumnWidth(3, 100);
    // Tab then leaves the grid's own cell navigation aside and moves along the focus chain, like
    // Enter does.
    grid->setTabKeyNavigation(false);
    m_grids[swkSybt - 1] = grid;
    lay->addWidget(grid);
    const int side = swkSybt <= 3 ? 0 : 1;
    auto *follow = new QCheckBox(QStringLiteral("アカウナの消費税処理方法に従う(&V)"), page);
    // The tax choice exists once per side but has a box on three pages. The first page built for a
    // side supplies the box that ShowConditions and ReadControls use; the others are tied to it in
    // both directions. The mutual signals come to rest because toggled is sent only when the state
    // really changes.
    if (!m_taxFollow[side])
        m_taxFollow[side] = follow;
    else
        connect(follow, &QCheckBox::toggled, m_taxFollow[side], &QCheckBox::setChecked);
    connect(m_taxFollow[side], &QCheckBox::toggled, follow, &QCheckBox::setChecked);
    lay->addWidget(follow);
    // Kinds 3 and 6 alone have accounts that depend on both partner and detail class, hence the
    // extra button.
    if (swkSybt == 3 || swkSybt == 6) {
        auto *btn = new QPushButton(swkSybt == 3 ? QStringLiteral("得意先・明細区分別の科目...")
                                                 : QStringLiteral("仕入先・明細区分別の科目..."),
            page);
        connect(btn, &QPushButton::clicked, this, [this, swkSybt] { OpenMsKbnKmkTaioDlg(swkSybt); });
        lay->addWidget(btn);
    }
    return page;
}

// ---------------------------------------------------------------------------
// Values <-> controls

void TL030DlgFrm::ShowConditions()
{
    const L030_R1DATA &j = m_jkn;
    m_outType->setCurrentIndex(qBound(0, j.outTypeIndex(), l030::kOutTypeCount - 1));
    (j.iDnpyNoFbnHh == 1 ? m_noNone : j.iDnpyNoFbnHh == 3 ? m_noStart : m_noAcc)->setChecked(true);
    m_startNo->setText(QString::number(j.iKsDnpyNo));
    m_from->setDate(fromYmd(j.iSykKknKs));
    m_to->setDate(fromYmd(j.iSykKknSry));
    m_notYet->setChecked(j.iMsytrk == 1);
    const int kinds[6] = { j.iKkUrDnpy, j.iKUrDnpy, j.iNyknDnpy, j.iKkShirDnpy, j.iGnknShirDnpy, j.iShhriDnpy };
    for (int i = 0; i < 6; ++i)
        m_kinds[i]->setChecked(kinds[i] == 1);
    // Stored as 1 to 3, kept in an array from 0: a stored 2 checks m_sum[1], and a stored 0 is
    // raised to 1 and checks m_sum[0].
    m_sum[qBound(1, j.iSykHh, 3) - 1]->setChecked(true);
    m_fusen[0]->setChecked(j.iFusn1 != 0);
    m_fusen[1]->setChecked(j.iFusn2 != 0);
    m_bmnMethod[0]->setCurrentIndex(qBound(0, j.iUrgNyknBmnSht, 4));
    m_bmnMethod[1]->setCurrentIndex(qBound(0, j.iShirShhriBmnSht, 4));
    m_perPartner[0]->setChecked(j.iTkskbtKmkSht != 0);
    m_perPartner[1]->setChecked(j.iShirskbtKmkSht != 0);
    m_taxSplit[0]->setChecked(j.iUrgNyknTaxSht != 0);
    m_taxSplit[1]->setChecked(j.iShirShhriTaxSht != 0);
    m_taxFollow[0]->setChecked(j.iUrgKaikeiTaxHh == 1);
    m_taxFollow[1]->setChecked(j.iShirKaikeiTaxHh == 1);
    m_itk->setCurrentIndex(qBound(1, j.iItkHnbDnpySht, 3) - 1);
    if (m_outPath->text().isEmpty())
        m_outPath->setText(DefaultOutPath());
    m_lastRunLabel->setText(j.dLstUpdDay.isEmpty() ? QString()
                                                   : QStringLiteral("%1  %2 件作成").arg(j.dLstUpdDay.left(8)).arg(j.iSwkSksKns));
    // Called directly because the signals fire only on a change. When the stored values equal what
    // the controls already show, nothing else would bring the enabled states up to date.
    RefreshControlStates();
}

// Overwrites only the fields that have a control here. The caller therefore passes a copy of the
// stored conditions, so that the remaining fields, such as those of the last run, keep their
// values.
void TL030DlgFrm::ReadControls(L030_R1DATA &j) const
{
    j.iSytrykKsk = m_outType->currentIndex() + 1;
    j.iDnpyNoFbnHh = m_noNone->isChecked() ? 1 : m_noStart->isChecked() ? 3 : 2;
    // An empty or unfinished number reads as 0. ChkInput refuses it beforehand when the start
    // number is in use; with the other numbering methods the field is just stored.
    j.iKsDnpyNo = m_startNo->text().toInt();
    j.iSykKknKs = toYmd(m_from->date());
    j.iSykKknSry = toYmd(m_to->date());
    j.iMsytrk = m_notYet->isChecked() ? 1 : 0;
    int *kinds[6] = { &j.iKkUrDnpy, &j.iKUrDnpy, &j.iNyknDnpy, &j.iKkShirDnpy, &j.iGnknShirDnpy, &j.iShhriDnpy };
    for (int i = 0; i < 6; ++i)
        *kinds[i] = m_kinds[i]->isChecked() ? 1 : 0;
    j.iSykHh = m_sum[1]->isChecked() ? 2 : m_sum[2]->isChecked() ? 3 : 1;
    j.iFusn1 = m_fusen[0]->isChecked() ? 1 : 0;
    j.iFusn2 = m_fusen[1]->isChecked() ? 1 : 0;
    j.iUrgNyknBmnSht = m_bmnMethod[0]->currentIndex();
    j.iShirShhriBmnSht = m_bmnMethod[1]->currentIndex();
    j.iTkskbtKmkSht = m_perPartner[0]->isChecked() ? 1 : 0;
    j.iShirskbtKmkSht = m_perPartner[1]->isChecked() ? 1 : 0;
    j.iUrgNyknTaxSht = m_taxSplit[0]->isChecked() ? 1 : 0;
    j.iShirShhriTaxSht = m_taxSplit[1]->isChecked() ? 1 : 0;
    j.iUrgKaikeiTaxHh = m_taxFollow[0]->isChecked() ? 1 : 0;
    j.iShirKaikeiTaxHh = m_taxFollow[1]->isChecked() ? 1 : 0;
    j.iItkHnbDnpySht = m_itk->currentIndex() + 1;
    // RefreshControlStates clears this box whenever the format cannot be transferred directly, so
    // 1 is stored only together with a format that can.
    j.iKkoSwkSksJkn5 = m_direct->isChecked() ? 1 : 0;
}

// Reads the accounts once and rebuilds the six grids from them. The accounts must come first, as
// each account combo box is made from m_accounts. A failed read is reported and the filling goes
// on; if the list stays empty, ChkInput refuses the run.
void TL030DlgFrm::FillGrids()
{
    m_accounts.clear();
    QString err;
    if (!m_proc->ReadKKmk(m_accounts, err))
        TMsgMgr::Instance()->DispMsg(err);
    for (int k = 1; k <= 6; ++k)
        FillGrid(k);
}

// Rebuilds the rows of one grid from the stored patterns, not from what is on screen. The new cell
// widgets replace the earlier ones, so pointers to a cell's combo box must not be kept across a
// call; the other methods look them up through cellWidget.
void TL030DlgFrm::FillGrid(int swkSybt)
{
    QTableWidget *grid = m_grids[swkSybt - 1];
    QList<L030_R2DATA> list;
    QString err;
    if (!m_proc->ReadSwkStt(swkSybt, list, err))
        TMsgMgr::Instance()->DispMsg(err);
    for (int r = 0; r < grid->rowCount(); ++r) {
        const int msKbn = r + 1;
        auto *name = new QTableWidgetItem(l030::msKbnName(swkSybt, msKbn));
        name->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, name);
        // A detail class without a stored pattern keeps the default values of the structure. If a
        // class occurs twice, the last entry wins, because the loop does not stop at the first
        // match.
        L030_R2DATA p;
        for (const L030_R2DATA &x : list) {
            if (x.iMsKbn == msKbn)
                p = x;
        }
        auto *bmn = new QComboBox(grid);
        for (const char *n : kBmnShtNames)
            bmn->addItem(QString::fromUtf8(n));
        bmn->setCurrentIndex(qBound(0, p.iBmnSht, 3));
        bmn->setEnabled(m_proc->ExistKBmn() && !BmnShtFollowsAccounts());
        grid->setCellWidget(r, 3, bmn);
        for (int side = 1; side <= 2; ++side) {
            QComboBox *account = side == 1 ? l030ui::accountCombo(grid, m_accounts, p.iDRKmkCd, p.iDRHjyKmkCd)
                                           : l030ui::accountCombo(grid, m_accounts, p.iCRKmkCd, p.iCRHjyKmkCd);
            grid->setCellWidget(r, side, account);
            // Connected after the combo box has its stored account, so filling the grid does not
            // start FollowAccounts and the stored department setting stays until the operator
            // changes an account. The row number can be captured because rows are never inserted
            // or moved.
            connect(account, &QComboBox::currentIndexChanged, this, [this, grid, r] { FollowAccounts(grid, r); });
        }
    }
}

// Goes by the format selected on screen, not the stored one, so the answer can change while the
// dialog is open; RefreshControlStates then opens or closes the department column.
bool TL030DlgFrm::BmnShtFollowsAccounts() const
{
    return l030::outTypeLayoutA(m_outType->currentIndex());
}

// In the layout-A formats a row's department setting follows its accounts:
// a side with an account is managed by department when the account is.
void TL030DlgFrm::FollowAccounts(QTableWidget *grid, int row)
{
    auto *bmn = qobject_cast<QComboBox *>(grid->cellWidget(row, 3));
    if (!bmn || !BmnShtFollowsAccounts() || !m_proc->ExistKBmn())
        return;
    // Splits the setting into its debit bit and credit bit. A side without an account keeps its
    // bit. Example: setting 3, a debit account not managed by department and no credit account
    // give flags 0 and 1, and the new setting is 1 * 2 + 0 = 2, credit only.
    int flags[2] = { bmn->currentIndex() & 1, (bmn->currentIndex() >> 1) & 1 };
    for (int side = 0; side < 2; ++side) {
        int kmk = 0, hjy = 0;
        l030ui::comboAccount(qobject_cast<QComboBox *>(grid->cellWidget(row, side + 1)), kmk, hjy);
        if (kmk == 0 && hjy == 0)
            continue;
        // Cleared before the search, so an account that is not in the list counts as not managed
        // by department.
        flags[side] = 0;
        for (const L030_R6DATA &a : m_accounts) {
            if (a.iKmkCd == kmk && a.iHjKmkCd == hjy) {
                flags[side] = a.iBmnKnr != 0 ? 1 : 0;
                break;
            }
        }
    }
    bmn->setCurrentIndex(flags[1] * 2 + flags[0]);
}

// Appends one entry for each row, also for rows without accounts. That way SaveSwkJkn overwrites a
// stored pattern when the operator has emptied its row.
void TL030DlgFrm::ReadGrid(int swkSybt, QList<L030_R2DATA> &list) const
{
    QTableWidget *grid = m_grids[swkSybt - 1];
    for (int r = 0; r < grid->rowCount(); ++r) {
        L030_R2DATA p;
        p.iSwkSybt = swkSybt;
        p.iMsKbn = r + 1;
        l030ui::comboAccount(qobject_cast<QComboBox *>(grid->cellWidget(r, 1)), p.iDRKmkCd, p.iDRHjyKmkCd);
        l030ui::comboAccount(qobject_cast<QComboBox *>(grid->cellWidget(r, 2)), p.iCRKmkCd, p.iCRHjyKmkCd);
        if (auto *bmn = qobject_cast<QComboBox *>(grid->cellWidget(r, 3)))
            p.iBmnSht = bmn->currentIndex();
        list.append(p);
    }
}

// Brings the enabled states in line with the format, the numbering method and the tax method. It
// can run before the grids have cell widgets, since ShowConditions comes before the first
// FillGrids, hence the tests for null.
void TL030DlgFrm::RefreshControlStates()
{
    const int idx = m_outType->currentIndex();
    m_direct->setEnabled(l030::outTypeDirect(idx));
    if (!m_direct->isEnabled())
        m_direct->setChecked(false);
    m_startNo->setEnabled(m_noStart->isChecked());
    // The operator sets a row's department setting only where it does not follow the accounts.
    const bool bmnFree = m_proc->ExistKBmn() && !BmnShtFollowsAccounts();
    for (QTableWidget *grid : m_grids) {
        for (int r = 0; grid && r < grid->rowCount(); ++r) {
            if (QWidget *bmn = grid->cellWidget(r, 3))
                bmn->setEnabled(bmnFree);
        }
    }
    // A side filled by the tax method's second variant has no tax split.
    const bool second[2] = { m_taxHskCd / 1000 != 0, (m_taxHskCd % 100) / 10 != 0 };
    for (int s = 0; s < 2; ++s) {
        if (second[s])
            m_taxSplit[s]->setChecked(false);
        m_taxSplit[s]->setEnabled(!second[s]);
    }
}

// The file dialog does not ask about overwriting, because ChkInput asks when the run starts;
// otherwise the operator would be asked twice.
void TL030DlgFrm::RefFile()
{
    const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("出力先"), m_outPath->text(),
        QStringLiteral("Text Files (*.txt);;CSV Files (*.csv);;すべてのファイル (*)"), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (!f.isEmpty())
        m_outPath->setText(f);
}

// ---------------------------------------------------------------------------
// Accounting data, correspondences

bool TL030DlgFrm::LoadAccData(const QString &folder)
{
    QString err;
    StKaisha k;
    if (folder.trimmed().isEmpty() || !QFileInfo(QDir(folder).filePath(QStringLiteral("m_kamoku.csv"))).isFile()) {
        TMsgMgr::Instance()->DispMsg(QStringLiteral("L030E_INVALID_FOLDER"));
        return false;
    }
    if (!m_proc->LoadMasters(folder, k, err)) {
        TMsgMgr::Instance()->DispMsg(QStringLiteral("L030E_LOAD_MASTER"), { err });
        return false;
    }
    m_kaisha = k;
    m_accLoaded = true;
    m_accFolder->setText(folder);
    m_accName->setText(k.displayName());
    L030_R1DATA stored;
    if (m_proc->ReadKkoSwkSksJkn(stored)) {
        // The load may have cleared department methods the data no longer has.
        m_bmnMethod[0]->setCurrentIndex(stored.iUrgNyknBmnSht);
        m_bmnMethod[1]->setCurrentIndex(stored.iShirShhriBmnSht);
    }
    // The account lists have changed, so the combo boxes are made anew. They come from the stored
    // patterns; account choices not yet saved by a run are replaced.
    FillGrids();
    return true;
}

// Passes the method now selected in the combo box, which may not be stored yet. The side counts
// from 1 here and the array from 0.
void TL030DlgFrm::OpenBmnTaioDlg(int side)
{
    TL031DlgFrm dlg(*m_proc, side, m_bmnMethod[side - 1]->currentIndex(), m_kaisha.iKaishaKbn, this);
    dlg.exec();
}

void TL030DlgFrm::OpenKmkTaioDlg(int kind)
{
    TL032DlgFrm dlg(*m_proc, QList<int>{ kind }, m_accounts, this);
    dlg.exec();
}

// Makes one correspondence kind for each detail class: 10 + class for slip kind 3 and 30 + class
// for slip kind 6. The second class is thus 12 or 32, apart from the plain kinds 1 and 2 that
// OpenKmkTaioDlg uses.
void TL030DlgFrm::OpenMsKbnKmkTaioDlg(int swkSybt)
{
    QList<int> kinds;
    for (int m = 1; m <= l030::msKbnCount(swkSybt); ++m)
        kinds << (swkSybt == 3 ? 10 + m : 30 + m);
    TL032DlgFrm dlg(*m_proc, kinds, m_accounts, this);
    dlg.exec();
}

// ---------------------------------------------------------------------------
// Run

bool TL030DlgFrm::ChkInput()
{
    TMsgMgr *msg = TMsgMgr::Instance();
    // Without the accounts every pattern is empty: say where to load them
    // before anything else is checked.
    if (m_accounts.isEmpty()) {
        msg->DispMsg(QStringLiteral("L030E_NO_MASTER"));
        m_accFolder->setFocus();
        return false;
    }
    const QString path = m_outPath->text().trimmed();
    if (path.isEmpty()) {
        msg->DispMsg(QStringLiteral("L030E_NO_INPUT"), { QStringLiteral("出力先") });
        m_outPath->setFocus();
        return false;
    }
    if (!TL030Proc::ChkPathChar(path)) {
        msg->DispMsg(QStringLiteral("L030E_INVALID_CHARACTER"));
        m_outPath->setFocus();
        return false;
    }
    if (!TL030Proc::ChkWritePath(path)) {
        msg->DispMsg(QStringLiteral("L030E_INVALID_DRIVE"));
        m_outPath->setFocus();
        return false;
    }
    if (m_noStart->isChecked()) {
        bool ok = false;
        const int n = m_startNo->text().toInt(&ok);
        // The layout-A formats take start numbers from 1 to 999999, so 1000000 is refused there
        // but accepted in the other formats. An empty field fails the conversion and is refused in
        // both cases.
        const bool limited = l030::outTypeLayoutA(m_outType->currentIndex());
        QString why;
        if (!ok)
            why = QStringLiteral("数値以外");
        else if (limited && n == 0)
            why = QStringLiteral("0");
        else if (limited && (n > 999999 || n < 0))
            why = QStringLiteral("999999を超えた番号");
        if (!why.isEmpty()) {
            msg->DispMsg(QStringLiteral("L030E_INVALID"), { why });
            m_startNo->setFocus();
            return false;
        }
    }
    if (m_from->date() > m_to->date()) {
        msg->DispMsg(QStringLiteral("L030E_INVALID_DAY"));
        m_from->setFocus();
        return false;
    }
    // Both ends of the period must lie within the company's accounting period. Without loaded
    // masters m_kaisha holds no period to compare with, so the check is left out.
    if (m_accLoaded && (toYmd(m_from->date()) < m_kaisha.iKknKs || toYmd(m_to->date()) > m_kaisha.iKknSry)) {
        msg->DispMsg(QStringLiteral("L030E_MISMATCH_DAY"),
            { fromYmd(m_kaisha.iKknKs).toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～")
                + fromYmd(m_kaisha.iKknSry).toString(QStringLiteral("yyyy/MM/dd")) });
        m_from->setFocus();
        return false;
    }
    bool any = false;
    for (QCheckBox *c : m_kinds)
        any = any || c->isChecked();
    if (!any) {
        msg->DispMsg(QStringLiteral("L030E_NO_SELECT"));
        m_kinds[0]->setFocus();
        return false;
    }
    // Asked last, so the operator confirms overwriting only when nothing else stands in the way.
    // Answer 2 stops the start; any other answer goes on.
    if (QFileInfo::exists(path) && msg->DispMsg(QStringLiteral("L030N_OVERWRITE_OK")) == 2)
        return false;
    return true;
}

// Stores the conditions and the patterns of all six pages in one transaction: the first failure
// ends the work with false, so that no half of the settings is kept without the other.
bool TL030DlgFrm::SaveSwkJkn(QString &err)
{
    L030_R1DATA j = m_jkn;
    ReadControls(j);
    const bool ok = m_proc->InOneTransaction(
        [&](QString &e) {
            if (!m_proc->SaveKkoSwkSksJkn(j, 0, e))
                return false;
            for (int k = 1; k <= 6; ++k) {
                QList<L030_R2DATA> list;
                ReadGrid(k, list);
                for (const L030_R2DATA &p : list) {
                    if (!m_proc->UpdateSwkStt(p, e))
                        return false;
                }
            }
            return true;
        },
        err);
    if (!ok)
        return false;
    // Taken over only after the transaction succeeded; until then m_jkn still describes what is
    // stored.
    m_jkn = j;
    L030SaveData kept;
    kept.outPath = m_outPath->text().trimmed();
    kept.accFolder = m_accFolder->text().trimmed();
    TL030Proc::SaveSaveData(kept); // a choice not kept is no reason to stop
    return true;
}

// Runs the creation and returns when it has ended, whether finished, failed or cancelled. The
// callbacks below are called from the run, normally on the worker thread, so they reach the window
// only through invokeMethod.
L030RunResult TL030DlgFrm::RunCreation(const QString &path)
{
    const bool direct = m_direct->isChecked();
    TWaitMgr wait;
    wait.Initiate(0);
    wait.StartScale(this, QStringLiteral("0"), QStringLiteral("処理の準備中です。しばらくお待ちください....."), 1);
    auto hook = m_progressHook;
    // Called on the run's thread: the scale is shown by the window's thread,
    // the Cancel button is read as a flag.
    auto report = [this, &wait, hook](int scale, const QString &text) {
        if (hook && !hook(scale, text))
            wait.RequestAbort();
        QMetaObject::invokeMethod(
            this,
            [&wait, scale, text] {
                if (!text.isEmpty())
                    wait.DispMessage(text);
                wait.DispScale(scale);
            },
            Qt::QueuedConnection);
        // False tells the run to stop. It turns false after the Cancel button or after the
        // progress hook has refused to go on.
        return !wait.IsAborted();
    };
    // The operator decides whether a slip part without an account is left out.
    auto ask = [this](const std::array<QString, 5> &details) {
        int answer = 7;
        // A blocking queued call made from the receiver's own thread would wait for itself for
        // ever, so an inline run calls directly. From the worker the call blocks until the
        // operator has answered, which is why the local variables can be captured by reference.
        const auto type = QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
        QMetaObject::invokeMethod(
            this,
            [&] {
                const TMsgAskInsideRun inRun;
                answer = TMsgMgr::Instance()->DispMsg(QStringLiteral("L030N_KAMOKU_UNMATCH"), kamokuParams(details));
            },
            type);
        // Only answer 6 goes on. The start value 7 makes the result a refusal if no answer is set.
        return answer == 6;
    };

    // An older format with today's rates: the operator knows the edition.
    const QString edition = m_outType->currentText();
    auto askRate = [this, edition](const QString &rate) {
        int answer = 7;
        const auto type = QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
        QMetaObject::invokeMethod(
            this,
            [&] {
                const TMsgAskInsideRun inRun;
                answer = TMsgMgr::Instance()->DispMsg(QStringLiteral("L030N_TAXRATE_OK"), { edition, rate });
            },
            type);
        return answer == 6;
    };

    L030RunResult result;
    if (m_runInline) {
        TL030Run run(*m_proc, m_bridge);
        run.setProgress(report);
        run.setAskContinue(ask);
        run.setAskTaxRate(askRate);
        run.setTaxMethod(m_taxHskCd);
        result = run.Execute(m_kaisha, path, direct);
    } else {
        // The run writes on its own connection; this thread only shows the scale.
        m_proc->ReleaseOtherStatements();
        IAccBridge *bridge = m_bridge;
        const StKaisha kaisha = m_kaisha;
        const int taxMethod = m_taxHskCd;
        // Bridge, company and tax method are copied; the callbacks, the path and the result are
        // used by reference. That holds because this method does not return before worker->wait()
        // has confirmed the end of the thread, and the result is read only after that.
        QThread *worker = QThread::create([&, bridge, kaisha, taxMethod] {
            {
                TL030Proc proc;
                TL030Run run(proc, bridge);
                run.setProgress(report);
                run.setAskContinue(ask);
                run.setAskTaxRate(askRate);
                run.setTaxMethod(taxMethod);
                if (proc.isConnected()) {
                    result = run.Execute(kaisha, path, direct);
                } else {
                    result = L030RunResult{};
                    result.err = QStringLiteral("0000E_SYSTEM_ERROR");
                }
            }
            TDbRegistry::instance().closeThreadConnections();
        });
        QEventLoop loop;
        // Connected before the start, so that even a very short run ends the loop: the signal
        // comes from another thread and is queued until the loop takes it up.
        connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        // The loop must keep turning while the worker runs. It delivers the progress updates and
        // the operator questions; a bare wait() here would lock both threads as soon as the run
        // asked something.
        loop.exec();
        worker->wait();
        delete worker;
    }
    wait.EndScale(1);
    wait.Terminate();
    return result;
}

// The whole course of a start: check, store, run, report. Returns true only when entries were
// created. The settings must be stored before the run, which is handed just the company, the path,
// the transfer flag and the tax method, not the conditions on screen.
bool TL030DlgFrm::Btn_StartClick()
{
    if (!ChkInput())
        return false;
    QString err;
    if (!SaveSwkJkn(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return false;
    }
    const QString path = m_outPath->text().trimmed();
    m_lastRun = RunCreation(path);
    TMsgMgr *msg = TMsgMgr::Instance();
    const L030RunResult &r = m_lastRun;
    // The operator stopped the run, so no message follows.
    if (r.cancelled)
        return false;
    if (!r.ok) {
        // These three codes stand for texts shown as they are; the branches after them supply the
        // parameters each message needs, and other codes go to the message manager unchanged.
        static const QHash<QString, QString> lookups = {
            { QStringLiteral("ERR_TKSK_INFO"), QStringLiteral("得意先情報の取得に失敗しました。（伝票抽出）") },
            { QStringLiteral("ERR_SHIRSK_INFO"), QStringLiteral("仕入先情報の取得に失敗しました。（伝票抽出）") },
            { QStringLiteral("ERR_TNTSH_INFO"), QStringLiteral("担当者情報の取得に失敗しました。（伝票抽出）") },
        };
        if (lookups.contains(r.err)) {
            msg->DispMsg(lookups.value(r.err));
        } else if (r.err == QLatin1String("L030N_KAMOKU_UNMATCH")) {
            msg->DispMsg(r.err, kamokuParams(r.details));
        } else if (r.err == QLatin1String("L030E_INVALID_NAME")) {
            msg->DispMsg(r.err, { r.details[1], r.details[0], QStringLiteral("取引先") });
        } else if (r.err == QLatin1String("L030E_NOT_INSTALL")) {
            msg->DispMsg(r.err, { QStringLiteral("直接転送できる製品"), QStringLiteral("直接転送を中止します。") });
        } else if (r.err == QLatin1String("L030E_FORWARD_ACCDATA")) {
            msg->DispMsg(r.err, { QStringLiteral("直接転送を中止します。") });
        } else if (r.err == QLatin1String("L030E_MISMATCH_TAXRATE")) {
            msg->DispMsg(r.err);
            m_outType->setFocus();
        } else {
            msg->DispMsg(r.err);
        }
        return false;
    }
    // The stored conditions are read again after the run, so that the label with the last run's
    // day and count shows the new values.
    m_proc->ReadKkoSwkSksJkn(m_jkn);
    ShowConditions();
    // The number range is mentioned only with numbering method 3, where the operator gave the
    // start number; otherwise the parameter stays empty.
    const QString numbers = m_jkn.iDnpyNoFbnHh == 3
        ? QStringLiteral("作成した伝票の番号は%1～%2です。").arg(r.firstSlipNo).arg(r.lastSlipNo)
        : QString();
    msg->DispMsg(QStringLiteral("L030N_END"), { QLocale(QLocale::Japanese).toString(r.count),
                                                 m_direct->isChecked() ? QStringLiteral("転送") : QStringLiteral("作成"),
                                                 numbers });
    return true;
}

void TL030DlgFrm::SwitchPage(int step)
{
    const int n = m_pages->count();
    // Adding n before the remainder keeps the index from going negative: with 7 tabs, one step
    // back from tab 0 gives (0 - 1 + 7) % 7 = 6, the last tab. A step forward from tab 6 gives 0.
    m_pages->setCurrentIndex((m_pages->currentIndex() + step + n) % n);
    // The focus goes to the page's first control: on a pattern page the
    // first row's debit account.
    const int index = m_pages->currentIndex();
    if (index >= 1 && index <= 6) {
        if (QWidget *cell = m_grids[index - 1]->cellWidget(0, 1)) {
            m_grids[index - 1]->setCurrentCell(0, 1);
            cell->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    QWidget *page = m_pages->currentWidget();
    // Walks the focus chain from the page and stops at the first widget outside it. Hidden,
    // disabled and click-only controls are passed over; if none is left, the tab widget itself
    // takes the focus.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    m_pages->setFocus(Qt::TabFocusReason);
}

// One topic for the basic page, one shared by the sales pages 1 to 3 and one by the purchase pages
// 4 to 6.
QString TL030DlgFrm::HelpTopic() const
{
    const int page = m_pages->currentIndex();
    return page == 0 ? QStringLiteral("::/L/L030.htm")
        : page <= 3  ? QStringLiteral("::/L/L030_1.htm")
                     : QStringLiteral("::/L/L030_4.htm");
}

void TL030DlgFrm::Btn_HelpClick()
{
    l030ui::openHelp(HelpTopic());
}

void TL030DlgFrm::OpenKmkRefWnd()
{
    const int page = m_pages->currentIndex();
    // F5 also arrives here on the basic page, where the button is disabled but the key is not;
    // there is no grid to fill from there.
    if (page < 1 || page > 6)
        return;
    // Columns 1 and 2 are the debit and credit accounts; the detail class and the department
    // setting take no account.
    m_pick.Open(this, l030ui::focusedCellList(m_grids[page - 1], { 1, 2 }), 13);
}

// F12, F1 and F5 are handled for the whole dialog, as long as the focused control leaves the key
// unused. F12 respects a disabled start button and is swallowed then. Keys not handled here go to
// QDialog, which closes the dialog on Escape.
void TL030DlgFrm::keyPressEvent(QKeyEvent *e)
{
    if (e->modifiers() == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_F12:
            if (m_start->isEnabled())
                Btn_StartClick();
            return;
        case Qt::Key_F1: Btn_HelpClick(); return;
        case Qt::Key_F5: OpenKmkRefWnd(); return;
        default: break;
        }
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild(); // Enter moves on, as in every window of the system
        return;
    }
    QDialog::keyPressEvent(e);
}
