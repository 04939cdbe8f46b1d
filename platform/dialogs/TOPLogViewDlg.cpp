/*
 * Lists the operation log of a period given by two date fields. The constructor presets the month,
 * builds the table and ends with a first Reload; the button and Enter in a date field run the same
 * Reload later. It reads one page through TOPLogger::ReadLog and fills a row per entry, with
 * FunctionText and ContentText supplying wording where the entry has none. The m_placement
 * callback, when set, is called with true before the first showing and with false when the dialog
 * ends.
 */
#include "platform/dialogs/TOPLogViewDlg.h"

#include "platform/managers/THHMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/text/CConvYmd.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The enumerators follow the order of the header labels, and ColCount is the number of columns; a
// new column goes before it and needs its label at the same position.
enum Column { ColWhen, ColUser, ColCode, ColAction, ColText, ColCount };

QDateEdit *makeDateEdit(QWidget *parent, int ymd)
{
    auto *edit = new QDateEdit(CConvYmd::ToDate(ymd), parent);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    return edit;
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TOPLogViewDlg::TOPLogViewDlg(QWidget *parent, int today)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("操作ログ"));
    setModal(true);
    resize(900, 560);

    // A today of 0 stands for the current date; any other value decides which month is preset.
    const TOPLogFilter month = TOPLogFilter::ThisMonth(today ? today : CConvYmd::GetNowDate());
    m_from = makeDateEdit(this, month.fromDay);
    m_to = makeDateEdit(this, month.toDay);
    m_show = new QPushButton(QStringLiteral("表示"), this);

    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("期間"), this));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("～"), this));
    period->addWidget(m_to);
    period->addWidget(m_show);
    period->addStretch();

    m_table = new QTableWidget(0, ColCount, this);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("日時"), QStringLiteral("利用者"),
        QStringLiteral("処理"), QStringLiteral("操作"), QStringLiteral("内容") });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_note = new QLabel(this);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    // Keeps this button from becoming the dialog's default button, which Enter would press.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_show, &QPushButton::clicked, this, &TOPLogViewDlg::Reload);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    // Has to come last, because Reload uses both date fields, the table and the note label.
    Reload();
}

TOPLogViewDlg::~TOPLogViewDlg() = default;

QString TOPLogViewDlg::FunctionText(const TOPLogEntry &e)
{
    // Both codes get the same fixed label, even when the entry has a codeName; other entries show
    // their codeName, or the bare code when that is empty.
    if (e.code == QLatin1String("0010") || e.code == QLatin1String("0011"))
        return QStringLiteral("プログラム");
    return e.codeName.isEmpty() ? e.code : e.codeName;
}

QString TOPLogViewDlg::ContentText(const TOPLogEntry &e)
{
    // A recorded text wins over every sentence composed below.
    if (!e.text.isEmpty())
        return e.text;
    // A start or an end says what was started or ended.
    if (e.code == QLatin1String("0010"))
        return QStringLiteral("プログラムを起動しました");
    if (e.code == QLatin1String("0011"))
        return QStringLiteral("プログラムを終了しました");
    const QString name = FunctionText(e);
    // The action is trimmed only for the comparison. With the name 受注, the action 開始 gives
    // 「受注」を開きました, while 印刷 matches neither word and gives 「受注」：印刷.
    if (e.action.trimmed() == QStringLiteral("開始"))
        return QStringLiteral("「%1」を開きました").arg(name);
    if (e.action.trimmed() == QStringLiteral("終了"))
        return QStringLiteral("「%1」を閉じました").arg(name);
    return QStringLiteral("「%1」：%2").arg(name, e.action);
}

void TOPLogViewDlg::done(int result)
{
    // Accept and reject, and with them Esc and the close button, pass through done. The callback
    // runs before the base class hides the window, so it still finds the dialog as the user left
    // it.
    if (m_placement)
        m_placement(this, false);
    QDialog::done(result);
}

void TOPLogViewDlg::showEvent(QShowEvent *event)
{
    // m_placed limits this to the first showing, so a dialog hidden and shown again is not placed
    // anew. Placing before the base call comes ahead of its own positioning.
    if (!m_placed && m_placement) {
        m_placed = true;
        m_placement(this, true);
    }
    QDialog::showEvent(event);
}

void TOPLogViewDlg::Reload()
{
    TOPLogFilter filter;
    filter.fromDay = CConvYmd::FromDate(m_from->date());
    filter.toDay = CConvYmd::FromDate(m_to->date());
    TOPLogPage page;
    QString error;
    // Emptied before the checks, so that a refused period or a failed read does not leave the rows
    // of the previous period under the new dates.
    m_table->setRowCount(0);
    // A period of a single day, with both dates equal, is accepted.
    if (filter.fromDay > filter.toDay) {
        m_note->setText(QStringLiteral("期間の開始日が終了日より後です。"));
        return;
    }
    if (!TOPLogger::ReadLog(filter, &page, &error)) {
        // The detailed error goes to the log only; the user sees a general sentence.
        qWarning("TOPLogViewDlg: ReadLog: %s", qPrintable(error));
        m_note->setText(QStringLiteral("操作ログを読み込めませんでした。"));
        return;
    }
    m_table->setRowCount(int(page.rows.size()));
    for (int r = 0; r < page.rows.size(); ++r) {
        const TOPLogEntry &e = page.rows.at(r);
        // An entry without a user name shows the user's number instead.
        const QString user = e.userName.isEmpty() ? QString::number(e.userCd) : e.userName;
        m_table->setItem(r, ColWhen, cell(e.when));
        m_table->setItem(r, ColUser, cell(user));
        m_table->setItem(r, ColCode, cell(FunctionText(e)));
        m_table->setItem(r, ColAction, cell(e.action));
        m_table->setItem(r, ColText, cell(ContentText(e)));
    }
    // Needs the filled cells, since the widths are taken from their texts; the last column still
    // stretches to the edge.
    m_table->resizeColumnsToContents();
    // The count is that of the rows shown; when page.more is set, the note adds that older entries
    // need a narrower period.
    if (page.rows.isEmpty())
        m_note->setText(QStringLiteral("この期間の記録はありません。"));
    else if (page.more)
        m_note->setText(QStringLiteral(
            "新しい順に %1 件を表示しています。それより前の記録は期間を狭めて表示してください。")
                            .arg(page.rows.size()));
    else
        m_note->setText(QStringLiteral("%1 件").arg(page.rows.size()));
}

void TOPLogViewDlg::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys carry KeypadModifier, so both forms count as plain; a combination with Shift,
    // Ctrl or Alt goes to the base class.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_F1) {
        THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/L/L090.htm"));
        return;
    }
    // Returning here keeps Enter in a date field from reaching QDialog, which would press a
    // default button.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (m_from->hasFocus() || m_to->hasFocus())) {
        Reload();
        return;
    }
    QDialog::keyPressEvent(event);
}
