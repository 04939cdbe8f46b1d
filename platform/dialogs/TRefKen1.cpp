/*
 * Searches records through reflookup and hands the chosen one to the caller in public fields.
 * Typing in the search field reruns refill; Enter, a double click and a single exact hit in
 * IsRecordExist all end in take, which fills the result fields. The input fields must be set
 * before the first Show or ShowModal, because prepare does its work once only. m_rows and the
 * table are filled in the same order, so one row number serves both.
 */
#include "platform/dialogs/TRefKen1.h"

#include "platform/bizobj/RefLookup.h"
#include "platform/screen/GridAssist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Slip lists show their date column as a date.
QString shownExtra(int kind, const QString &extra)
{
    // "20240305" is shown as 2024/03/05; "00000000" fails the test above 0 and stays as it is.
    if ((kind == 15 || kind == 16 || kind == 18 || kind == 19) && extra.size() == 8 && extra.toInt() > 0)
        return extra.left(4) + QLatin1Char('/') + extra.mid(4, 2) + QLatin1Char('/') + extra.mid(6, 2);
    return extra;
}

reflookup::Query queryOf(const TRefKen1 &w)
{
    reflookup::Query q;
    q.kind = w.iRefKind;
    // The option counts for kinds 3 and 4 only; a value left in iOption is dropped for other
    // kinds.
    q.option = (w.iRefKind == 3 || w.iRefKind == 4) ? w.iOption : 0;
    q.date = w.iDate;
    q.customerEdp = w.iTkskEDPNo;
    q.customerCode = w.cTkskCd;
    return q;
}

} // namespace

TRefKen1::TRefKen1(QWidget *owner)
    : QDialog(owner)
    , m_rows(new QList<reflookup::Row>)
{
    setObjectName(QStringLiteral("RefForm1"));
    auto *box = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("RefSearch"));
    m_search->setPlaceholderText(QStringLiteral("コードまたはフリガナで検索"));
    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("RefList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->setVisible(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setTabKeyNavigation(false);
    gridassist::InstallCutTextHints(m_list);
    m_status = new QLabel(this);
    box->addWidget(m_search);
    box->addWidget(m_list, 1);
    box->addWidget(m_status);
    resize(640, 420);
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Choose(row); });
}

TRefKen1::~TRefKen1()
{
    // The window owns the list; the header only forward-declares Row, so the delete stands here
    // where the type is complete.
    delete m_rows;
}

void TRefKen1::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    setWindowTitle(reflookup::title(iRefKind));
    const QStringList caps = reflookup::captions(iRefKind);
    m_list->setColumnCount(4);
    m_list->setHorizontalHeaderLabels(caps);
    // An empty caption marks a column that this kind does not use.
    for (int i = 0; i < caps.size(); ++i)
        m_list->setColumnHidden(i, caps.at(i).isEmpty());
    m_list->setColumnWidth(0, 110);
    m_list->setColumnWidth(1, 240);
    // Without the blocker a changed text would run refill through textChanged and the call below
    // would search again. That call is still needed, since an empty start text changes nothing and
    // sends no signal.
    const QSignalBlocker block(m_search);
    m_search->setText(cStartText.trimmed());
    refill();
}

int TRefKen1::IsRecordExist()
{
    iRecordSelected = 0;
    if (!reflookup::isKnownKind(iRefKind) || cStartText.trimmed().isEmpty())
        return 0;
    QList<reflookup::Row> rows;
    if (!reflookup::exact(queryOf(*this), cStartText, &rows, &m_error))
        return -1;
    if (rows.size() == 1)
        take(rows.first());
    // Two hits and twenty both answer 2; callers can tell none, one and several apart, no more.
    return int(qMin<qsizetype>(rows.size(), 2));
}

void TRefKen1::Show()
{
    prepare();
    setModal(false);
    show();
    raise();
    activateWindow();
    m_search->setFocus();
}

int TRefKen1::ShowModal()
{
    prepare();
    m_search->setFocus();
    exec();
    // The result of exec is not needed, because done clears the flag on every close but an
    // accepted one.
    return iRecordSelected ? 1 : 0;
}

void TRefKen1::refill()
{
    m_rows->clear();
    if (!reflookup::search(queryOf(*this), m_search->text(), m_rows, &m_error)) {
        m_status->setText(QStringLiteral("一覧を読めませんでした。"));
        m_rows->clear();
    }
    m_list->setRowCount(int(m_rows->size()));
    for (int r = 0; r < m_rows->size(); ++r) {
        const reflookup::Row &row = m_rows->at(r);
        const QString texts[4] = { row.code, row.name, row.reading, shownExtra(iRefKind, row.extra) };
        for (int c = 0; c < 4; ++c)
            m_list->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    // With the first hit current, Enter in the search field takes it without a move into the list.
    if (!m_rows->isEmpty())
        m_list->setCurrentCell(0, 1);
    m_status->setText(m_rows->size() >= reflookup::kMaxRows
            ? QStringLiteral("%1件以上あります。コードやフリガナで絞り込んでください。")
                  .arg(reflookup::kMaxRows)
            : QStringLiteral("%1件").arg(m_rows->size()));
}

void TRefKen1::take(const reflookup::Row &row)
{
    iRecordSelected = 1;
    cSelectedCode = row.code;
    cSelectedName = row.name;
    iSelectedEDPNo = row.edp;
    iSoukoFlg = row.warehouseCode.isEmpty() ? 0 : 1;
    cSoukoCd = row.warehouseCode;
}

void TRefKen1::Choose(int row)
{
    // The current row is -1 in an empty list, so Enter does nothing there.
    if (row < 0 || row >= m_rows->size())
        return;
    take(m_rows->at(row));
    accept();
}

void TRefKen1::moveRow(int delta)
{
    if (m_list->rowCount() == 0)
        return;
    // PageUp from row 3 gives -7 and stops at 0; PageDown from row 5 of 12 gives 15 and stops at
    // 11.
    const int row = qBound(0, m_list->currentRow() + delta, m_list->rowCount() - 1);
    m_list->setCurrentCell(row, 1);
}

// Installed on the search field and the list, so these keys act alike in both. Returning true
// keeps the widget from also using the key; the rest, Esc among them, take their usual way.
bool TRefKen1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose(m_list->currentRow());
            return true;
        case Qt::Key_Down:
            moveRow(1);
            return true;
        case Qt::Key_Up:
            moveRow(-1);
            return true;
        case Qt::Key_PageDown:
            moveRow(10);
            return true;
        case Qt::Key_PageUp:
            moveRow(-10);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRefKen1::done(int result)
{
    // The flag may still be 1 from IsRecordExist or an earlier choice. The code and name fields
    // are not cleared, so they count only while the flag is 1.
    if (result != QDialog::Accepted)
        iRecordSelected = 0;
    QDialog::done(result);
    // A close made inside OnClose comes back through done; this stops it from calling OnClose a
    // second time.
    if (m_closing)
        return;
    m_closing = true;
    if (OnClose) {
        int action = 0;
        OnClose(this, action);
    }
    m_closing = false;
}
