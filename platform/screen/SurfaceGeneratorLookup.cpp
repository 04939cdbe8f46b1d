// The screen generator's look-up: its controls by item address, and the
// item address of a control.

#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/SurfaceGeneratorParts.h"

#include "platform/screen/FunctionBar.h"
#include "platform/screen/TabCtrlEx.h"
#include "platform/screen/ZelFormCore.h"

namespace
{
// The area fills the upper 32 bits and the item the lower, so area 1, item 5 gives 0x100000005.
// The step through quint32 keeps a negative number from spilling its sign bits into the other
// half.
quint64 itemKey(long area, long item)
{
    return (quint64(quint32(area)) << 32) | quint32(item);
}
} // namespace

// The look-up tables store positions in m_entries, so entries may only be appended while the
// tables stand. The first entry of a widget wins in m_anyEntry and m_byWidget. The returned
// reference holds only until the next append, which may move the list.
TSurfaceGenerator::Entry &TSurfaceGenerator::addEntry(const Entry &e)
{
    const int n = int(m_entries.size());
    m_entries.append(e);
    m_byItem[itemKey(e.area, e.item)].append(n);
    if (e.widget) {
        if (qobject_cast<TTabCtrlEx *>(e.widget.data()))
            m_tabs[e.item].append(n);
        if (!m_anyEntry.contains(e.widget))
            m_anyEntry.insert(e.widget, n);
        if (!(e.grid && e.widget == e.grid) && !m_byWidget.contains(e.widget))
            m_byWidget.insert(e.widget, n);
    }
    if (e.grid) {
        // Only the label entry (index 0) names a column, so GetKmkCd reports index 0 for a grid
        // column and not the index of its cell editor.
        if (e.index == 0 && e.column >= 0)
            m_byColumn.insert(qMakePair(static_cast<const QObject *>(e.grid), e.column), n);
    }
    return m_entries[n];
}

const TSurfaceGenerator::Entry *TSurfaceGenerator::find(long area, long kind, long item, long index) const
{
    // Any negative index means the input control here; findAll takes it as every control of the
    // item.
    if (index < 0)
        index = 1;
    const auto it = m_byItem.constFind(itemKey(area, item));
    if (it == m_byItem.constEnd())
        return nullptr;
    for (int n : *it) {
        const Entry &e = m_entries.at(n);
        // The widget pointer turns null when the control is destroyed, and such an entry is passed
        // over as if it were absent.
        if (e.index == index && (kind == 0 || e.kind == kind) && e.widget)
            return &e;
    }
    return nullptr;
}

QList<const TSurfaceGenerator::Entry *> TSurfaceGenerator::findAll(
    long area, long kind, long item, long index) const
{
    QList<const Entry *> out;
    const auto it = m_byItem.constFind(itemKey(area, item));
    if (it == m_byItem.constEnd())
        return out;
    for (int n : *it) {
        const Entry &e = m_entries.at(n);
        if ((index < 0 || e.index == index) && (kind == 0 || e.kind == kind) && e.widget)
            out << &e;
    }
    return out;
}

bool TSurfaceGenerator::isGrid(const QObject *o) const
{
    // An address alone proves nothing, since a new object may reuse that of a deleted grid. The
    // guarded pointer in m_grids is null by then and the comparison fails.
    const auto it = m_gridIndex.constFind(o);
    return it != m_gridIndex.constEnd() && m_grids.at(*it).grid == o;
}

// The control itself or the nearest parent that is one (a list's line edit,
// a spin box's editor).
const TSurfaceGenerator::Entry *TSurfaceGenerator::entryOf(const QObject *widget) const
{
    for (const QObject *o = widget; o && o != m_form; o = o->parent()) {
        const auto it = m_byWidget.constFind(o);
        if (it != m_byWidget.constEnd() && m_entries.at(*it).widget == o)
            return &m_entries.at(*it);
    }
    return nullptr;
}

// The control that owns the focus of a widget: its grid first (a cell
// editor belongs to the grid), else the function bar or the control.
QWidget *TSurfaceGenerator::ownerOf(QWidget *widget) const
{
    // Entries keep guarded pointers: an address of a control gone since is no match.
    for (QWidget *p = widget; p && p != m_form; p = p->parentWidget()) {
        if (isGrid(p))
            return p;
    }
    // The innermost match wins, and the walk ends below the form, so the form itself is no owner.
    for (QWidget *p = widget; p && p != m_form; p = p->parentWidget()) {
        if (p == m_bar)
            return p;
        const auto it = m_anyEntry.constFind(p);
        if (it != m_anyEntry.constEnd() && m_entries.at(*it).widget == p)
            return p;
    }
    return nullptr;
}

// Property 19 is the grid's current row. Outside grids a negative row comes back unchanged.
long TSurfaceGenerator::cellRow(const Entry &e, long row) const
{
    return row < 0 && e.grid ? e.grid->GetIntegerProp(19) : row;
}

long TSurfaceGenerator::GetCtrlObject(
    long area, long kind, long item, long index, QWidget *&ctrl, long &column, bool)
{
    // Both results are reset first, so a failed call leaves a null control and column -1.
    ctrl = nullptr;
    column = -1;
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    ctrl = e->widget;
    column = e->column;
    return 0;
}

long TSurfaceGenerator::GetKmkCd(
    long &area, long &kind, long &item, long &index, const QObject *control, long column) const
{
    if (!control)
        return -1;
    // The column counts only for a grid itself; any other widget is resolved through its parents
    // by entryOf. On -1 the four address arguments keep their old values.
    if (isGrid(control)) {
        const auto it = m_byColumn.constFind(qMakePair(control, column));
        if (it == m_byColumn.constEnd())
            return -1;
        const Entry &c = m_entries.at(*it);
        area = c.area;
        kind = c.kind;
        item = c.item;
        index = c.index;
        return 0;
    }
    const Entry *e = entryOf(control);
    if (!e)
        return -1;
    area = e->area;
    kind = e->kind;
    item = e->item;
    index = e->index;
    return 0;
}
