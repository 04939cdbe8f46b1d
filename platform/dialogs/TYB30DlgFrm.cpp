/*
 * Lists the layouts of one screen definition and returns the position of the chosen one.
 * SetParameters must run before the dialog is first shown, because LoadParameters uses the code to
 * find the definition and the position to place the cursor. Enter in the list and the OK button
 * both end in Ok_Proc, which writes the chosen row back to m_layout.
 */
#include "platform/dialogs/TYB30DlgFrm.h"

#include "platform/managers/MasterReads.h"
#include "platform/screen/ScreenDef.h"
#include "platform/screen/TGrid.h"

#include <QRegularExpression>

namespace
{
constexpr long kYB30Grid = 99302;
}

TYB30DlgFrm::TYB30DlgFrm(QWidget *owner)
    : TYSharedDlg(owner, QStringLiteral("YB30"))
{
}

TYB30DlgFrm::~TYB30DlgFrm() = default;

void TYB30DlgFrm::SetParameters(const QString &functionCode, long layout)
{
    m_function = functionCode.trimmed();
    m_layout = layout;
}

TTGrid *TYB30DlgFrm::ListGrid() const
{
    return GridOf(kYB30Grid);
}

QWidget *TYB30DlgFrm::FirstControl() const
{
    return ListGrid();
}

void TYB30DlgFrm::LoadParameters()
{
    m_names.clear();
    TScreenDef def;
    QString e;
    // Only codes of the form "D040": the code names a file of the program's own screens.
    static const QRegularExpression codeRe(QStringLiteral("^[A-Z][0-9]{3}$"));
    if (!codeRe.match(m_function).hasMatch()
        || !LoadScreenDef(QStringLiteral(":/screens/%1.json").arg(m_function), def, e)) {
        ShowError(QStringLiteral("YB30E_SCREEN"), { m_function });
        return;
    }
    SetText(kFields, 99301, 1, QStringLiteral("%1（%2）").arg(def.caption, m_function));
    QList<QStringList> rows;
    for (int i = 0; i < def.layouts.size(); ++i) {
        // The layout's name as the company calls it (画面レイアウト), else the screen's.
        QString name = def.layouts.at(i).name;
        QString company;
        // Class numbers start at 1 and layout positions at 0, so layout 0 looks up number 1. If
        // the lookup fails or gives an empty name, the definition's own name stays.
        if (masterreads::fixedClassName(1576, i + 1, &company, &e) && !company.isEmpty())
            name = company;
        m_names << name;
        rows.append({ QString::number(i + 1), name,
            QStringLiteral("%1×%2").arg(def.layouts.at(i).w).arg(def.layouts.at(i).h) });
    }
    FillGrid(ListGrid(), rows);
    // FillGrid has left the cursor on the first row; a position outside the list keeps it there.
    if (TTGrid *g = ListGrid(); g && m_layout >= 0 && m_layout < m_names.size())
        g->SetCurCell(m_layout, 0);
}

void TYB30DlgFrm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Sender == ListGrid() && (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Shift) {
        Key = 0;
        (void)Confirm();
    }
}

bool TYB30DlgFrm::Ok_Proc()
{
    // The row is checked against m_names, not the grid's row count, since FillGrid keeps one blank
    // row even for an empty list. If loading failed, OK therefore finds no row and the dialog
    // stays open.
    const long row = GridRow(ListGrid(), m_names.size());
    if (row < 0)
        return false;
    m_layout = row;
    return true;
}
