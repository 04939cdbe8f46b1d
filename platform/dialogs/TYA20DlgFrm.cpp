/*
 * Lists the stored preset slips of one kind and lets the operator load, register or delete one.
 * The kind comes from the caller's record in OkimariRecord, so the record must be filled before
 * the dialog loads. refill() builds m_entries and the grid in the same order, and OK and deletion
 * rely on this when they use the grid row as an index. OK replaces the record with the stored one,
 * while registration leaves the record alone and closes the dialog itself.
 */
#include "platform/dialogs/TYA20DlgFrm.h"

#include "platform/msg/TMsgMgr.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"

namespace
{
constexpr long kYA20Grid = 99201;
}

TYA20DlgFrm::TYA20DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YA20"))
{
    // The slots exist from the start, so a caller can assign them by index. While the kind slot is
    // still empty, kind() gives 0, because toInt() returns 0 for an empty text.
    for (int i = 0; i < ya20::kSlotCount; ++i)
        OkimariRecord.append(QString());
    FuncBtnTbl[4] = { kButtons, 99004, nullptr };
    FuncBtnTbl[5] = { kButtons, 99005, nullptr };
}

TYA20DlgFrm::~TYA20DlgFrm() = default;

TTGrid *TYA20DlgFrm::ListGrid() const
{
    return GridOf(kYA20Grid);
}

int TYA20DlgFrm::kind() const
{
    return OkimariRecord.isEmpty() ? 0 : OkimariRecord.at(ya20::kKindSlot).trimmed().toInt();
}

int TYA20DlgFrm::currentRow() const
{
    return int(GridRow(ListGrid(), m_entries.size()));
}

QWidget *TYA20DlgFrm::FirstControl() const
{
    return m_entries.isEmpty() ? Control(kFields, 99202, 1) : ListGrid();
}

void TYA20DlgFrm::LoadParameters()
{
    refill(0);
}

// The presets of the kind; the row of select (a preset's EDP number) becomes current.
void TYA20DlgFrm::refill(qint64 select)
{
    QString e;
    if (!ya20::list(kind(), &m_entries, &e)) {
        ShowError(e);
        m_entries.clear();
    }
    QList<QStringList> rows;
    // Stays 0, the first row, when no entry matches select.
    int at = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ya20::Entry &x = m_entries.at(i);
        rows.append({ QString::number(x.number), x.name, QString::number(x.lines) });
        if (x.edp == select)
            at = i;
    }
    FillGrid(ListGrid(), rows);
    if (TTGrid *g = ListGrid(); g && !m_entries.isEmpty())
        g->SetCurCell(at, 0);
    int next = 1;
    if (ya20::nextNumber(kind(), &next, &e))
        SetText(kFields, 99201, 1, QString::number(next));
}

void TYA20DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Sender == ListGrid() && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Shift) {
        Key = 0;
        (void)Confirm();
    }
}

bool TYA20DlgFrm::Ok_Proc()
{
    const int row = currentRow();
    if (row < 0) {
        ShowError(QStringLiteral("YA20E_NOCHOICE"));
        return false;
    }
    // Loading into a local record keeps the caller's OkimariRecord intact when the load fails.
    QStringList record;
    QString e;
    if (!ya20::load(m_entries.at(row).edp, &record, &e)) {
        ShowError(e);
        return false;
    }
    OkimariRecord = record;
    NoPasteFlg = 0;
    return true;
}

bool TYA20DlgFrm::Register()
{
    if (ya20::lineCount(OkimariRecord) > ya20::kMaxLines) {
        ShowError(QStringLiteral("1000N_MEISAI_99_OVER"));
        return false;
    }
    // toInt() does not accept group commas, so "1,234" is stripped to 1234 first. A text that is
    // not a number gives 0.
    QString t = Text(kFields, 99201, 1).trimmed();
    t.remove(QLatin1Char(','));
    const int number = t.toInt();
    const QString name = Text(kFields, 99202, 1);
    for (const ya20::Entry &x : m_entries) {
        if (x.number == number) {
            const int a = TMsgMgr::Instance()->DispMsg(
                win::RegisterWindow(this), QStringLiteral("YA20N_REPLACE"), { QString::number(number), x.name });
            // Any other answer ends the registration before anything is stored, and the dialog
            // stays open.
            if (a != 6 && a != 1)
                return false;
        }
    }
    qint64 edp = 0;
    QString e;
    if (!ya20::save(OkimariRecord, number, name, &edp, &e)) {
        ShowError(e);
        return false;
    }
    // This path does not run Ok_Proc(), which would overwrite the record with the chosen preset,
    // so the result is set and the dialog hidden here.
    NoPasteFlg = 1;
    SetModalResult(mrOk);
    hide();
    return true;
}

bool TYA20DlgFrm::DeleteChosen()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    const ya20::Entry x = m_entries.at(row);
    const int a = TMsgMgr::Instance()->DispMsg(
        win::RegisterWindow(this), QStringLiteral("YA20N_DELETE"), { QString::number(x.number), x.name });
    if (a != 6 && a != 1)
        return false;
    QString e;
    if (!ya20::remove(x.edp, &e)) {
        ShowError(e);
        return false;
    }
    // m_entries still holds the old list while the argument is worked out. Deleting row 1 of 0 to
    // 2 selects the old row 2, which moves up to row 1; after the last row is deleted, 0 is passed
    // and nothing particular is selected.
    refill(row + 1 < m_entries.size() ? m_entries.at(row + 1).edp : 0);
    if (QWidget *w = FirstControl())
        w->setFocus();
    return true;
}

void TYA20DlgFrm::F4_Proc()
{
    (void)DeleteChosen();
}

void TYA20DlgFrm::F5_Proc()
{
    (void)Register();
}
