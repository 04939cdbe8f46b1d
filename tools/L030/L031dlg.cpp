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

QTableWidget *makeGrid(QWidget *parent, const QStringList &titles)
{
    auto *grid = new QTableWidget(0, titles.size(), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setTabKeyNavigation(false);
    return grid;
}

void addButtons(QDialog *dlg, QVBoxLayout *lay, const std::function<void()> &onEnd)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *end = new QPushButton(QStringLiteral("設定(F12)"), dlg);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル(Esc)"), dlg);
    end->setAutoDefault(false);
    cancel->setAutoDefault(false);
    row->addWidget(end);
    row->addWidget(cancel);
    lay->addLayout(row);
    QObject::connect(end, &QPushButton::clicked, dlg, onEnd);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

} // namespace

// ---------------------------------------------------------------------------
// Departments

TL031DlgFrm::TL031DlgFrm(TL030Proc &proc, int side, int method, int companyKind, QWidget *parent)
    : QDialog(parent)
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
    m_method->setCurrentIndex(method);
    lay->addWidget(m_method);
    m_grid = makeGrid(this, { QStringLiteral("コード"), QStringLiteral("部門") });
    lay->addWidget(m_grid, 1);
    addButtons(this, lay, [this] {
        if (Btn_EndClick())
            accept();
    });
    connect(m_method, &QComboBox::activated, this, [this](int m) {
        if (m == m_shownMethod)
            return;
        const QString sideName = m_side == 1 ? QStringLiteral("売上・入金用") : QStringLiteral("仕入・支払用");
        if (TMsgMgr::Instance()->DispMsg(QStringLiteral("L030N_BUMONCLEAR_OK"), { sideName }) != 6) {
            m_method->setCurrentIndex(m_shownMethod);
            return;
        }
        ChangeTaio(m);
    });
    QString err;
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
        code->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(r, 0, code);
        auto *combo = new QComboBox(m_grid);
        int current = -1;
        for (const L030_R7DATA &d : m_depts) {
            combo->addItem(QStringLiteral("%1 %2").arg(d.cBmnCd, -5).arg(d.cBmnRNm), d.cBmnCd.toInt());
            if (d.cBmnCd.toInt() == rows[r].iBmnCd)
                current = combo->count() - 1;
        }
        if (current < 0) {
            combo->addItem(QStringLiteral("なし"), rows[r].iBmnCd);
            current = combo->count() - 1;
        }
        combo->setCurrentIndex(current);
        m_grid->setCellWidget(r, 1, combo);
    }
}

void TL031DlgFrm::ChangeTaio(int method)
{
    QString err;
    if (!m_proc.BeginTrans(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return;
    }
    bool ok = true;
    if (method == 1)
        ok = m_proc.RefreshBmnTaioTntsh(m_side, m_companyKind, err);
    else if (method >= 2 && method <= 4)
        ok = m_proc.RefreshBmnTaioMstKbn(m_side * 10 + method - 1, m_companyKind, err);
    if (ok)
        ok = m_proc.CommitTrans(err);
    else {
        QString ignored;
        m_proc.RollbackTrans(ignored);
    }
    if (!ok) {
        TMsgMgr::Instance()->DispMsg(err);
        m_method->setCurrentIndex(m_shownMethod);
        return;
    }
    m_shownMethod = method;
    DispGridData();
}

bool TL031DlgFrm::Btn_EndClick()
{
    QString err;
    if (!m_proc.BeginTrans(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return false;
    }
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(r, 1));
        const L030_R3DATA row{ m_side, m_grid->item(r, 0)->text(), combo ? combo->currentData().toInt() : 0 };
        if (!m_proc.UpdateBmnTaio(row, err)) {
            QString ignored;
            m_proc.RollbackTrans(ignored);
            TMsgMgr::Instance()->DispMsg(err);
            return false;
        }
    }
    if (!m_proc.CommitTrans(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return false;
    }
    return true;
}

void TL031DlgFrm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F12 && e->modifiers() == Qt::NoModifier) {
        if (Btn_EndClick())
            accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Accounts per partner (and detail kind)

TL032DlgFrm::TL032DlgFrm(TL030Proc &proc, const QList<int> &kinds, const QList<L030_R6DATA> &accounts, QWidget *parent)
    : QDialog(parent)
    , m_proc(proc)
    , m_kinds(kinds)
    , m_accounts(accounts)
{
    const int first = kinds.value(0);
    const bool customer = first == 1 || (first >= 11 && first <= 19);
    setWindowTitle(kinds.size() > 1 ? (customer ? QStringLiteral("得意先・明細区分別の科目")
                                                : QStringLiteral("仕入先・明細区分別の科目"))
                                    : (customer ? QStringLiteral("得意先別の売掛金科目")
                                                : QStringLiteral("仕入先別の買掛金科目")));
    auto *lay = new QVBoxLayout(this);
    m_kind = new QComboBox(this);
    for (int k : kinds) {
        const int msKbn = k >= 31 ? k - 30 : k >= 11 ? k - 10 : 0;
        m_kind->addItem(msKbn ? l030::msKbnName(k >= 31 ? 6 : 3, msKbn) : windowTitle(), k);
    }
    m_kind->setVisible(kinds.size() > 1);
    lay->addWidget(m_kind);
    m_grid = makeGrid(this, { customer ? QStringLiteral("得意先") : QStringLiteral("仕入先"), QStringLiteral("名称"),
                                 QStringLiteral("科目") });
    lay->addWidget(m_grid, 1);
    addButtons(this, lay, [this] {
        if (Btn_EndClick())
            accept();
    });
    QString err;
    if (!m_proc.ReadPartnerNames(first, m_names, err))
        TMsgMgr::Instance()->DispMsg(err);
    for (int k : kinds) {
        QList<L030_R4DATA> rows;
        if (!m_proc.ReadKmkTaio(k, rows, err))
        TMsgMgr::Instance()->DispMsg(err);
        m_rows.insert(k, rows);
    }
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
        auto *combo = new QComboBox(m_grid);
        combo->addItem(QStringLiteral("指定なし"), QStringLiteral("0.0"));
        int current = 0;
        for (const L030_R6DATA &a : m_accounts) {
            combo->addItem(QStringLiteral("%1 %2").arg(a.cInitKnjKmkCd, -9).arg(a.cKmkRNm.isEmpty() ? a.cKmkNm : a.cKmkRNm),
                QStringLiteral("%1.%2").arg(a.iKmkCd).arg(a.iHjKmkCd));
            if (a.iKmkCd == rows[r].iKmkCd && a.iHjKmkCd == rows[r].iHjyKmkCd)
                current = combo->count() - 1;
        }
        combo->setCurrentIndex(current);
        m_grid->setCellWidget(r, 2, combo);
    }
}

void TL032DlgFrm::KeepShown()
{
    QList<L030_R4DATA> &rows = m_rows[m_shownKind];
    for (int r = 0; r < rows.size() && r < m_grid->rowCount(); ++r) {
        auto *combo = qobject_cast<QComboBox *>(m_grid->cellWidget(r, 2));
        if (!combo)
            continue;
        const QStringList v = combo->currentData().toString().split(QLatin1Char('.'));
        rows[r].iKmkCd = v.value(0).toInt();
        rows[r].iHjyKmkCd = v.value(1).toInt();
    }
}

bool TL032DlgFrm::Btn_EndClick()
{
    KeepShown();
    QString err;
    if (!m_proc.BeginTrans(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return false;
    }
    for (int k : m_kinds) {
        for (const L030_R4DATA &row : m_rows.value(k)) {
            if (!m_proc.UpdateKmkTaio(row, err)) {
                QString ignored;
                m_proc.RollbackTrans(ignored);
                TMsgMgr::Instance()->DispMsg(err);
                return false;
            }
        }
    }
    if (!m_proc.CommitTrans(err)) {
        TMsgMgr::Instance()->DispMsg(err);
        return false;
    }
    return true;
}

void TL032DlgFrm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F12 && e->modifiers() == Qt::NoModifier) {
        if (Btn_EndClick())
            accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
