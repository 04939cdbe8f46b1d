/*
 * Adds two habits to item views through event filters: a tooltip with the full text of a cell too
 * narrow for it, and paging and edge keys for tables. Each filter is a child of its view and is
 * freed with it. PagingTarget() only computes the target cell and moves nothing, so the key filter
 * does the moving itself.
 */
#include "platform/screen/GridAssist.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace gridassist
{
namespace
{

class TCutTextHint : public QObject
{
public:
    explicit TCutTextHint(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // A cell with a tooltip of its own is left to the view, which shows that one.
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString().trimmed();
        const QRect rect = m_view->visualRect(index);
        if (text.isEmpty() || !m_view->isEnabled() || !m_view->window()->isEnabled()
            || TextWidth(index, text) <= rect.width()) {
            // Clears a hint still open from another cell; returning true keeps the view from
            // handling the event as well.
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), rect);
        return true;
    }

private:
    // The width the text takes in its cell, the cell's margins included.
    int TextWidth(const QModelIndex &index, const QString &text) const
    {
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : m_view->font());
        // The margin counts on both sides: with a style metric of 2 it is 3, so a text of 90
        // pixels needs 96 and gets a hint in a column of 95.
        const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
        return metrics.horizontalAdvance(text) + 2 * margin;
    }

    QAbstractItemView *m_view;
};

class TPagingKeys : public QObject
{
public:
    explicit TPagingKeys(QTableView *view)
        : QObject(view)
        , m_view(view)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_view->model())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        int row = 0, col = 0;
        if (!PagingTarget(m_view, key->key(), key->modifiers(), current.isValid() ? current.row() : 0,
                current.isValid() ? current.column() : 0, m_view->model()->rowCount() - 1, row, col))
            return false;
        // An empty model has no cell to go to, and an unchanged target needs no move. The key is
        // consumed even then, so the view does not act on it.
        if (m_view->model()->rowCount() > 0 && (row != current.row() || col != current.column()))
            m_view->setCurrentIndex(m_view->model()->index(row, col));
        return true;
    }

private:
    QTableView *m_view;
};

// The first or last column, by column number, that is neither hidden nor of zero width; -1 when
// there is none.
int shownColumn(const QTableView *view, bool last)
{
    const int count = view->horizontalHeader()->count();
    for (int i = 0; i < count; ++i) {
        const int col = last ? count - 1 - i : i;
        if (!view->isColumnHidden(col) && view->columnWidth(col) > 0)
            return col;
    }
    return -1;
}

} // namespace

void InstallCutTextHints(QAbstractItemView *view)
{
    view->viewport()->installEventFilter(new TCutTextHint(view));
}

int PageLines(const QTableView *view)
{
    const int height = view->verticalHeader()->defaultSectionSize();
    const int shown = height > 0 ? view->viewport()->height() / height : 0;
    // One line less than fits, so a line of the old page stays in sight: a viewport of 200 with
    // rows of 20 shows 10 and pages by 9. The minimum of 1 keeps the keys moving in a very low
    // view.
    return qMax(1, shown - 1);
}

bool PagingTarget(const QTableView *view, int key, Qt::KeyboardModifiers mods, int row, int col,
    int lastRow, int &newRow, int &newCol)
{
    mods &= ~Qt::KeypadModifier;
    newRow = row;
    newCol = col;
    const bool shift = mods == Qt::ShiftModifier;
    if ((key == Qt::Key_PageUp && mods == Qt::NoModifier) || (key == Qt::Key_Up && shift)) {
        // Clamping row to lastRow first covers a row beyond the end; the outer qMax gives 0 for an
        // empty table, where lastRow is -1.
        newRow = qMax(0, qMin(row, lastRow) - PageLines(view));
        return true;
    }
    if ((key == Qt::Key_PageDown && mods == Qt::NoModifier) || (key == Qt::Key_Down && shift)) {
        // With a page of 9 and lastRow 30, row 5 goes to 14 and row 25 stops at 30.
        newRow = qMax(0, qMin(lastRow, row + PageLines(view)));
        return true;
    }
    if ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::ControlModifier) {
        newRow = key == Qt::Key_Home ? 0 : qMax(0, lastRow);
        return true;
    }
    if ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::NoModifier) {
        const int edge = shownColumn(view, key == Qt::Key_End);
        // With no column shown the column stays as it was, but the key still counts as handled.
        if (edge >= 0)
            newCol = edge;
        return true;
    }
    return false;
}

void InstallPagingKeys(QTableView *view)
{
    view->installEventFilter(new TPagingKeys(view));
}

} // namespace gridassist
