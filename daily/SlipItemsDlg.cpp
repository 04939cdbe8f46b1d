/*
 * Lets the operator edit a few header items of a slip and hands their texts back without touching
 * the slip. The first show builds the controls and fills them from the logic object's buffer; OK
 * collects them through ScreenValues, which walks the same item list, so each text has the
 * position of its item. The kind of control behind an item is found by casts, both when filling
 * and when reading.
 */
#include "daily/SlipItemsDlg.h"

#include "daily/SlipProc.h"
#include "platform/managers/THHMgr.h"
#include "platform/screen/DTPickerEx.h"

#include <QComboBox>
#include <QLineEdit>

namespace
{
constexpr long kItems = 1, kButtons = 2;
} // namespace

TSlipItemsDlg::TSlipItemsDlg(QWidget *owner, TSlipProc *proc, const QString &screen, const QString &caption,
    const QString &help, const QList<int> &items)
    : TScreenDlg(owner, caption)
    , m_proc(proc)
    , m_screen(screen)
    , m_help(help)
    , m_items(items)
{
    setObjectName(screen + QStringLiteral("DlgFrm"));
    resize(320, 300);
}

TSlipItemsDlg::~TSlipItemsDlg() = default;

void TSlipItemsDlg::FormShow()
{
    TScreenDlg::FormShow();
    // A later show stops here, so texts already typed are not overwritten from the buffer.
    if (m_shown)
        return;
    m_shown = true;
    if (!BuildScreen(m_screen))
        return;
    GrowFor(kButtons, 99003);
    for (int item : m_items) {
        const QString text = m_proc->GetData(item, 0, 0).trimmed();
        QWidget *w = Ctrl(kItems, item);
        // A blank text converts to 0, the value ScreenValues turns back into an empty text.
        if (auto *d = qobject_cast<TDTPickerEx *>(w))
            (void)d->SetDateByValue(text.toInt());
        else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
            c->setEditText(text);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
    }
    if (!m_items.isEmpty())
        Focus(kItems, m_items.first());
}

QStringList TSlipItemsDlg::ScreenValues() const
{
    QStringList out;
    for (int item : m_items) {
        QWidget *w = Ctrl(kItems, item);
        // The buffer's text is the starting value: an item without a matching control returns it
        // and so compares as unchanged.
        QString text = m_proc->GetData(item, 0, 0).trimmed();
        if (auto *d = qobject_cast<TDTPickerEx *>(w)) {
            const int day = d->GetDateByValue();
            text = day == 0 ? QString() : QString::number(day);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            text = c->currentText().trimmed();
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            text = e->text().trimmed();
        }
        out << text;
    }
    return out;
}

void TSlipItemsDlg::Ok()
{
    // The values are taken before Finish, since the opener reads them once the dialog has ended.
    m_values = ScreenValues();
    Finish(mrOk);
}

void TSlipItemsDlg::Cancel()
{
    for (int item : m_items)
        if (ListOpen(Ctrl(kItems, item)))
            return;
    Finish(mrCancel);
}

void TSlipItemsDlg::Help()
{
    THHMgr *h = THHMgr::Instance();
    (void)h->Initiate();
    (void)h->OpenTopicEx(m_help);
}

void TSlipItemsDlg::Ctrl_Click(QObject *Sender)
{
    (void)StdButtonClick(Sender, kButtons);
}

void TSlipItemsDlg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Esc reaches Cancel, which leaves a dropped-down list to close itself.
    StdKeys(key, shift, {});
}
