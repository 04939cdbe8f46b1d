/*
 * Fills account lists for grid cells, reads the choice back from them, and lets a reference window
 * choose in them. An item carries two values: "account.sub" as its data, which comboAccount()
 * splits, and the code text under kCodeRole, which selectCode() searches. On F5 the dialog frame
 * finds the list with focusedCellList() and hands it to TL030RefPick, whose window reports back
 * through OnClose.
 */
#include "tools/L030/L030ui.h"

#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/THHMgr.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>

namespace l030ui
{

QComboBox *accountCombo(QWidget *parent, const QList<L030_R6DATA> &accounts, int kmk, int hjy)
{
    auto *combo = new QComboBox(parent);
    // "0.0" makes comboAccount() give 0 and 0; the item has no code under kCodeRole.
    combo->addItem(QStringLiteral("指定なし"), QStringLiteral("0.0"));
    int current = 0;
    for (const L030_R6DATA &a : accounts) {
        combo->addItem(QStringLiteral("%1 %2").arg(a.cInitKnjKmkCd, -9).arg(a.cKmkRNm.isEmpty() ? a.cKmkNm : a.cKmkRNm),
            QStringLiteral("%1.%2").arg(a.iKmkCd).arg(a.iHjKmkCd));
        combo->setItemData(combo->count() - 1, a.cInitKnjKmkCd, kCodeRole);
        // Without a match the choice stays on item 0, so an account missing from the list shows as
        // "指定なし".
        if (a.iKmkCd == kmk && a.iHjKmkCd == hjy)
            current = combo->count() - 1;
    }
    combo->setCurrentIndex(current);
    return combo;
}

void comboAccount(const QComboBox *combo, int &kmk, int &hjy)
{
    // "104.1" gives 104 and 1. A null combo or an empty text gives 0, 0, since value() past the
    // end is an empty string.
    const QStringList v = combo ? combo->currentData().toString().split(QLatin1Char('.')) : QStringList();
    kmk = v.value(0).toInt();
    hjy = v.value(1).toInt();
}

bool selectCode(QComboBox *combo, const QString &code)
{
    const int i = combo ? combo->findData(code.trimmed(), kCodeRole) : -1;
    if (i < 0)
        return false;
    combo->setCurrentIndex(i);
    return true;
}

QComboBox *focusedCellList(const QTableWidget *grid, const QList<int> &columns, int *row)
{
    const QWidget *focus = grid->focusWidget();
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c : columns) {
            auto *combo = qobject_cast<QComboBox *>(grid->cellWidget(r, c));
            if (combo && combo == focus) {
                if (row)
                    *row = r;
                return combo;
            }
        }
    }
    const int r = grid->currentRow();
    // A current cell outside the wanted columns falls back to the first of them in the same row;
    // -1 stands for an empty column list.
    const int c = columns.contains(grid->currentColumn()) ? grid->currentColumn() : columns.value(0, -1);
    if (r < 0 || c < 0)
        return nullptr;
    if (row)
        *row = r;
    return qobject_cast<QComboBox *>(grid->cellWidget(r, c));
}

void openHelp(const QString &topic)
{
    THHMgr::Instance()->OpenTopicEx(topic);
}

} // namespace l030ui

TL030RefPick::~TL030RefPick()
{
    delete m_ref.data();
}

TRefKen1 *TL030RefPick::Window() const
{
    return m_ref.data();
}

void TL030RefPick::Open(QWidget *owner, QComboBox *target, int kind)
{
    if (!target || !target->isEnabled())
        return;
    delete m_ref.data(); // an earlier window's choice is not taken
    m_target = target;
    m_ref = new TRefKen1(owner);
    m_ref->iRefKind = kind;
    m_ref->iOption = 0;
    m_ref->OnClose = [this](TRefKen1 *sender, int &) {
        // Both pointers are guarded: m_target turns null when its cell's list is destroyed while
        // the window is open, and the choice is then dropped.
        if (sender != m_ref || !sender->iRecordSelected || !m_target)
            return;
        l030ui::selectCode(m_target, sender->cSelectedCode);
        m_target->setFocus();
    };
    m_ref->Show();
}

bool TL030GridDlg::PressKey(int key)
{
    switch (key) {
    case Qt::Key_F12:
        // When saving fails the dialog stays open, but the key still counts as handled.
        if (Btn_EndClick())
            accept();
        return true;
    case Qt::Key_F1:
        l030ui::openHelp(HelpTopic());
        return true;
    case Qt::Key_F5:
        m_pick.Open(this, l030ui::focusedCellList(PickGrid(), { PickColumn() }), PickKind());
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default: return false;
    }
}

void TL030GridDlg::keyPressEvent(QKeyEvent *e)
{
    // Esc and keys with a modifier go to QDialog; the Esc case in PressKey() serves direct
    // callers.
    if (e->modifiers() == Qt::NoModifier && e->key() != Qt::Key_Escape && PressKey(e->key()))
        return;
    QDialog::keyPressEvent(e);
}
