/*
 * Gives the dialogs built on it a common life cycle around a screen made from its definition. The
 * constructor builds the controls, the caller then sets parameters, and the first FormShow loads
 * them once through LoadParameters and focuses FirstControl. F12 goes through Confirm to the
 * dialog's own Ok_Proc, Esc through Cancel; both hide the window instead of destroying it, so
 * results can still be read. The remaining helpers reach controls by area, item and index through
 * the generator.
 */
#include "platform/dialogs/TYSharedDlg.h"

#include "platform/bizobj/RefLookup.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"
#include "platform/win/WinMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

namespace
{
constexpr long kOk = 99001, kCancel = 99002, kHelp = 99003;
}

TYSharedDlg::TYSharedDlg(QWidget *owner, const QString &screenCode)
    : TYBaseDlgFrm(owner)
    , m_code(screenCode)
{
    setObjectName(screenCode + QStringLiteral("DlgFrm"));
    // The table index is the function key: 0 stands for Esc, 1 for F1 and 12 for F12. Derived
    // dialogs add their own, such as 5.
    FuncBtnTbl[0] = { kButtons, kCancel, nullptr };
    FuncBtnTbl[1] = { kButtons, kHelp, nullptr };
    FuncBtnTbl[12] = { kButtons, kOk, nullptr };
    m_built = CreateDisplay(screenCode, 0, 0, 0, 0);
    if (m_built && generator)
        setWindowTitle(generator->Definition().caption);
}

TYSharedDlg::~TYSharedDlg() = default;

// Returns null when there is no generator or it does not know the item, so callers must test the
// result.
QWidget *TYSharedDlg::Control(long area, long item, long index) const
{
    QWidget *w = nullptr;
    long col = 0;
    if (!generator || generator->GetCtrlObject(area, 0, item, index, w, col) != 0)
        return nullptr;
    return w;
}

TTGrid *TYSharedDlg::GridOf(long item) const
{
    return qobject_cast<TTGrid *>(Control(1, item, 0));
}

// Replaces the grid's contents, bounded by its capacity (property 23), and sets the row count
// (property 22) to at least 1. With room for 100, 130 rows show the first 100, and an empty list
// shows one blank row.
void TYSharedDlg::FillGrid(TTGrid *grid, const QList<QStringList> &rows)
{
    if (!grid)
        return;
    grid->SelectPart(0);
    grid->ClearContents();
    const long held = grid->GetIntegerProp(23);
    const long n = qMin<long>(rows.size(), held);
    grid->SetIntegerProp(22, qMax<long>(1, n));
    for (long r = 0; r < n; ++r) {
        for (int c = 0; c < rows.at(r).size() && c < grid->columnCount(); ++c)
            grid->Set_CellText(r, c, rows.at(r).at(c));
    }
    grid->SetCurCell(0, 0);
}

// Gives the current row only if it lies within the caller's own count, else -1. The blank row
// FillGrid leaves for an empty list is thus not taken for a choice.
long TYSharedDlg::GridRow(const TTGrid *grid, long count)
{
    if (!grid || count <= 0)
        return -1;
    const long r = grid->GetIntegerProp(19);
    return r >= 0 && r < count ? r : -1;
}

QString TYSharedDlg::Text(long area, long item, long index, long row) const
{
    QString t;
    if (generator)
        generator->GetText(area, 0, item, index, row, t);
    return t;
}

void TYSharedDlg::SetText(long area, long item, long index, const QString &text, long row)
{
    if (generator)
        generator->SetText(area, 0, item, index, row, text);
}

bool TYSharedDlg::BrowseCode(long area, long item, long index, int refKind, int option)
{
    TRefKen1 ref(this);
    ref.iRefKind = refKind;
    ref.iOption = option;
    ref.cStartText = Text(area, item, index).trimmed();
    BeginModal();
    const int r = ref.ShowModal();
    EndModal();
    // Leaving the list without a choice keeps the field as it was.
    if (r != 1)
        return false;
    SetText(area, item, index, ref.cSelectedCode);
    if (QWidget *w = Control(area, item, index))
        w->setFocus();
    return true;
}

QString TYSharedDlg::CodeName(int refKind, const QString &code, int option)
{
    if (code.trimmed().isEmpty())
        return QString();
    reflookup::Query q;
    q.kind = refKind;
    q.option = option;
    QList<reflookup::Row> rows;
    QString e;
    // Exactly one match is required; a failed lookup, no match or several matches all give an
    // empty name without a message.
    if (!reflookup::exact(q, code, &rows, &e) || rows.size() != 1)
        return QString();
    return rows.first().name;
}

bool TYSharedDlg::Confirm()
{
    // Ok_Proc decides: on false no result is set and the dialog stays open, so a refusal must have
    // told the operator why.
    if (!Ok_Proc())
        return false;
    SetModalResult(mrOk);
    hide();
    return true;
}

void TYSharedDlg::Cancel()
{
    SetModalResult(mrCancel);
    hide();
}

QString TYSharedDlg::HelpTopic() const
{
    return QStringLiteral("::/Y/%1.htm").arg(m_code);
}

void TYSharedDlg::ShowError(const QString &codeOrText, const QStringList &params)
{
    // Stored even when blank, so a blank text resets the last message without opening a box.
    m_message = codeOrText;
    if (!codeOrText.trimmed().isEmpty())
        TMsgMgr::Instance()->DispMsg(win::RegisterWindow(this), codeOrText, params);
}

void TYSharedDlg::Form_Close(QObject *, TCloseAction &Action)
{
    // The caller reads the results and frees the dialog.
    Action = caHide;
}

void TYSharedDlg::F1_Proc()
{
    THHMgr::Instance()->OpenTopicEx(HelpTopic());
}

void TYSharedDlg::F12_Proc()
{
    (void)Confirm();
}

void TYSharedDlg::Esc_Proc()
{
    Cancel();
}

void TYSharedDlg::Prepare()
{
    if (m_loaded || !m_built)
        return;
    // Set before loading, so a nested call while LoadParameters runs, for instance during its
    // message box, does not load again.
    m_loaded = true;
    LoadParameters();
}

void TYSharedDlg::FormShow()
{
    TYBaseDlgFrm::FormShow();
    // Must be read before Prepare, which sets the flag. Later showings then leave the focus alone.
    const bool first = !m_loaded;
    Prepare();
    if (first) {
        if (QWidget *w = FirstControl())
            w->setFocus(Qt::OtherFocusReason);
    }
}

void TYSharedDlg::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // An open list closes first.
    if (key == Qt::Key_Escape) {
        // Returning here keeps Esc from reaching the base class, where it would cancel the whole
        // dialog; the key stays unchanged for the combo box.
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        if (combo && combo->view() && combo->view()->isVisible())
            return;
    }
    TYBaseDlgFrm::FormKeyDown(key, shift);
}
