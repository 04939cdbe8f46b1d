/*
 * Lets the user edit which department or account each staff, classification or partner code is
 * mapped to. Each dialog reads its rows through the engine, builds a grid with one combo box per
 * row, and takes the values to store from those boxes when the user confirms. The department
 * dialog keeps edits in the boxes alone, while the account dialog copies them into m_rows before
 * another kind is shown. Writes go through saveAll, so a refused write shows its error and ends
 * the batch.
 */
#include "tools/L030/L031dlg.h"

#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L030proc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The grid starts with no rows; DispGridData sets the count and fills the cells.
QTableWidget *makeGrid(QWidget *parent, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, titles.size(), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Tab then moves on to the next widget instead of walking through the cells.
    grid->setTabKeyNavigation(false);
    return grid;
}

// "参照(F5)", "ヘルプ(F1)", "設定(F12)" and "キャンセル(Esc)" under the grid.
void addButtons(TL030GridDlg *dlg, QVBoxLayout *lay, const std::function<void(int)> &onKey)
{
    auto *row = new QHBoxLayout;
    const std::pair<const char *, int> buttons[] = { { "参照(F5)", Qt::Key_F5 }, { "ヘルプ(F1)", Qt::Key_F1 },
        { "", 0 }, { "設定(F12)", Qt::Key_F12 }, { "キャンセル(Esc)", Qt::Key_Escape } };
    for (const auto &[caption, key] : buttons) {
        // The entry with key 0 is no button: it becomes the stretch that pushes the last two
        // buttons to the right edge.
        if (key == 0) {
            row->addStretch(1);
            continue;
        }
        auto *b = new QPushButton(QString::fromUtf8(caption), dlg);
        // In a dialog an auto-default button could be pressed by Enter.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // the grid keeps the focus (F5 acts on its row)
        row->addWidget(b);
        // A structured binding cannot be captured portably in C++17, hence the plain copy. The
        // handler is captured by value too, because the connection outlives this call.
        const int k = key;
        QObject::connect(b, &QPushButton::clicked, dlg, [onKey, k] { onKey(k); });
    }
    lay->addLayout(row);
}

// Runs the writes in one transaction of the engine; an error is shown.
bool saveAll(TL030Proc &proc, const std::function<bool(QString &)> &writes)
{
    // The callback returns false with its text in err to stop; the same err is what gets shown.
    QString err;
    if (proc.InOneTransaction(writes, err))
        return true;
    TMsgMgr::Instance()->DispMsg(err);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Departments

TL031DlgFrm::TL031DlgFrm(TL030Proc &proc, int side, int method, int companyKind, QWidget *parent)
    : TL030GridDlg(parent)
    , m_proc(proc)
    , m_side(side)
    , m_companyKind(companyKind)
    , m_shownMethod(method)
{
    setWindowTitle(side == 1 ? QStringLiteral("部門の対応付け（売上・入金用）")
                             : QStringLiteral("部門の対応付け（仕入・支払用）"));
    auto *lay = new QVBoxLayout(this);
    m_method = new QComboBox(this);
    m_method->addItems({ QStringLiteral("部門を対応付けない"), QStringLiteral("担当者と部門を対応付ける"),
        QStringLiteral("区分1と部門を対応付ける"), QStringLiteral("区分2と部門を対応付ける"),
        QStringLiteral("区分3と部門を対応付ける") });
    // Set before the signal is connected. The connection uses activated, which Qt sends for a
    // user's choice but not for setCurrentIndex, so putting the old method back does not ask the
    // question again.
    m_method->setCurrentIndex(method);
    lay->addWidget(m_method);
    m_grid = makeGrid(this, { QStringLiteral("コード"), QStringLiteral("部門") });
    lay->addWidget(m_grid, 1);
    addButtons(this, lay, [this](int key) { PressKey(key); });
    connect(m_method, &QComboBox::activated, this, [this](int m) {
        if (m == m_shownMethod)
            return;
        const QString sideName = m_side == 1 ? QStringLiteral("売上・入金用") : QStringLiteral("仕入・支払用");
        // An answer other than 6 puts the box back to the method whose rows are on screen.
        if (TMsgMgr::Instance()->DispMsg(QStringLiteral("L030N_BUMONCLEAR_OK"), { sideName }) != 6) {
            m_method->setCurrentIndex(m_shownMethod);
            return;
        }
        ChangeTaio(m);
    });
    QString err;
    // The departments must be read before DispGridData, which fills the combo box of every row
    // from m_depts.
    if (!m_proc.ReadKBmn(m_depts, err))
        TMsgMgr::Instance()->DispMsg(err);
    DispGridData();
    resize(480, 420);
}

void TL031DlgFrm::DispGridData()
{
    QList<L030_R3DATA> rows;
    QString err;
    if (!m_proc.ReadBmnTaio(m_side, rows, err))
        TMsgMgr::Instance()->DispMsg(err);
    m_grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        auto *code = new QTableWidgetItem(rows[r].cCd);
        // Enabled without the editable flag: the code identifies the row on saving and must not be
        // changed here.
        code->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 0, code);
        auto *combo = new QComboBox(m_grid);
        int current = -1;
        for (const L030_R7DATA &d : m_depts) {
            // The item shows the code padded to five places and carries it as a number: code 12
            // gives "12", three blanks of padding, one blank from the pattern and the name. The
            // text form goes under kCodeRole.
            combo->addItem(QStringLiteral("%1 %2").arg(d.cBmnCd, -5).arg(d.cBmnRNm), d.cBmnCd.toInt());
            combo->setItemData(combo->count() - 1, d.cBmnCd, l030ui::kCodeRole);
            // Compared as numbers, so a code text of "012" matches a stored 12.
            if (d.cBmnCd.toInt() == rows[r].iBmnCd)
                current = combo->count() - 1;
        }
        if (current < 0) {
            // The stored code matches no department read. The extra entry carries that code as its
            // data, so confirming without a choice writes the same value back.
            combo->addItem(QStringLiteral("なし"), rows[r].iBmnCd);
            current = combo->count() - 1;
        }
        combo->setCurrentIndex(current);
        m_grid->setCellWidget(r, 1, combo);
    }
}

void TL031DlgFrm::ChangeTaio(int method)
{
    const bool ok = saveAll(m_proc, [&](QString &err) {
        if (method == 1)
            return m_proc.RefreshBmnTaioTntsh(m_side, m_companyKind, err);
        // The key joins side and classification number: side 1 with method 2 gives 1 * 10 + 2 - 1
        // = 11, and side 2 with method 4 gives 23.
        if (method >= 2 && method <= 4)
            return m_proc.RefreshBmnTaioMstKbn(m_side * 10 + method - 1, m_companyKind, err);
        return true;
    });
    if (!ok) {
        // m_shownMethod still holds the old method here, since it is updated after a successful
        // rebuild.
        m_method->setCurrentIndex(m_shownMethod);
        return;
    }
    m_shownMethod = method;
    DispGridData();
}

bool TL031DlgFrm::Btn_EndClick()
{
    return saveAll(m_proc, [this](QString &err) {
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(r, 1));
            // The value comes from the item's data, not its caption; a row without a combo box
            // would be written with department 0.
            const L030_R3DATA row{ m_side, m_grid->item(r, 0)->text(), combo ? combo->currentData().toInt() : 0 };
            if (!m_proc.UpdateBmnTaio(row, err))
                return false;
        }
        return true;
    });
}

QString TL031DlgFrm::HelpTopic() const
{
    return m_side == 1 ? QStringLiteral("::/L/L031_1.htm") : QStringLiteral("::/L/L031_2.htm");
}

// ---------------------------------------------------------------------------
// Accounts per partner (and detail kind)

TL032DlgFrm::TL032DlgFrm(TL030Proc &proc, const QList<int> &kinds, const QList<L030_R6DATA> &accounts, QWidget *parent)
    : TL030GridDlg(parent)
    , m_proc(proc)
    , m_kinds(kinds)
    , m_accounts(accounts)
{
    // The first kind decides between customer and supplier for the whole dialog, so the kinds
    // passed in must belong to one side. An empty list gives 0, which counts as supplier.
    const int first = kinds.value(0);
    const bool customer = first == 1 || (first >= 11 && first <= 19);
    setWindowTitle(kinds.size() > 1 ? (customer ? QStringLiteral("得意先・明細区分別の科目")
                                                : QStringLiteral("仕入先・明細区分別の科目"))
                                    : (customer ? QStringLiteral("得意先別の売掛金科目")
                                                : QStringLiteral("仕入先別の買掛金科目")));
    auto *lay = new QVBoxLayout(this);
    m_kind = new QComboBox(this);
    for (int k : kinds) {
        // Kind 13 gives detail kind 3, looked up with 3; kind 34 gives 4, looked up with 6. Kinds
        // 1 and 2 give 0 and take the window title as their entry.
        const int msKbn = k >= 31 ? k - 30 : k >= 11 ? k - 10 : 0;
        m_kind->addItem(msKbn ? l030::msKbnName(k >= 31 ? 6 : 3, msKbn) : windowTitle(), k);
    }
    // Even when hidden the box is needed: DispGridData reads the kind to show from it.
    m_kind->setVisible(kinds.size() > 1);
    lay->addWidget(m_kind);
    m_grid = makeGrid(this, { customer ? QStringLiteral("得意先") : QStringLiteral("仕入先"), QStringLiteral("名称"),
                                 QStringLiteral("科目") });
    lay->addWidget(m_grid, 1);
    addButtons(this, lay, [this](int key) { PressKey(key); });
    QString err;
    if (!m_proc.ReadPartnerNames(first, m_names, err))
        TMsgMgr::Instance()->DispMsg(err);
    // Every kind is loaded up front, so switching between kinds works on m_rows and does not read
    // the database again.
    for (int k : kinds) {
        QList<L030_R4DATA> rows;
        if (!m_proc.ReadKmkTaio(k, rows, err))
        TMsgMgr::Instance()->DispMsg(err);
        m_rows.insert(k, rows);
    }
    // Connected after the box and m_rows are filled, because adding the first entry already
    // changes the index. KeepShown must come first: it stores the grid under m_shownKind, which
    // DispGridData then moves to the new kind.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        KeepShown();
        DispGridData();
    });
    DispGridData();
    resize(560, 440);
}

void TL032DlgFrm::DispGridData()
{
    m_shownKind = m_kind->currentData().toInt();
    const QList<L030_R4DATA> &rows = m_rows[m_shownKind];
    m_grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        auto *code = new QTableWidgetItem(rows[r].cCd);
        code->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 0, code);
        auto *name = new QTableWidgetItem(m_names.value(rows[r].cCd));
        name->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 1, name);
        m_grid->setCellWidget(r, 2, l030ui::accountCombo(m_grid, m_accounts, rows[r].iKmkCd, rows[r].iHjyKmkCd));
    }
}

void TL032DlgFrm::KeepShown()
{
    QList<L030_R4DATA> &rows = m_rows[m_shownKind];
    // Bounded by both counts, so a grid that does not match the list is not read past its end.
    for (int r = 0; r < rows.size() && r < m_grid->rowCount(); ++r) {
        if (auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(r, 2)))
            l030ui::comboAccount(combo, rows[r].iKmkCd, rows[r].iHjyKmkCd);
    }
}

bool TL032DlgFrm::Btn_EndClick()
{
    // The kind on screen may hold edits that are not in m_rows yet.
    KeepShown();
    return saveAll(m_proc, [this](QString &err) {
        for (int k : m_kinds) {
            for (const L030_R4DATA &row : m_rows.value(k)) {
                if (!m_proc.UpdateKmkTaio(row, err))
                    return false;
            }
        }
        return true;
    });
}

QString TL032DlgFrm::HelpTopic() const
{
    // One partner kind for accounts per partner (L032), several for per
    // partner and detail kind (L033); customers _1, suppliers _2.
    const int first = m_kinds.value(0);
    const bool customer = first == 1 || (first >= 11 && first <= 19);
    // Kind 2 alone gives L032_2.htm; kinds 11 to 19 together give L033_1.htm.
    return QStringLiteral("::/L/%1_%2.htm")
        .arg(m_kinds.size() > 1 ? QStringLiteral("L033") : QStringLiteral("L032"))
        .arg(customer ? 1 : 2);
}
