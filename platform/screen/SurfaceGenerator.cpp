/*
 * Turns a screen definition into live controls and grids on a form and lets the window read and
 * write them by area, kind, item and index instead of by pointer. CreateDisplay stores the
 * definition and runs build, which fills the entry and grid tables that the value, focus and tab
 * methods search. ChangeState takes a snapshot of what is on screen, clears the controls, builds
 * another layout and writes the snapshot back. Signals and filtered events are passed on to the
 * form's handlers, while m_building and m_quiet hold back change and click events that code causes
 * itself. ResizeFdkview places the title, bar, view and anchored grids again whenever the form
 * changes size.
 */
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/SurfaceGeneratorParts.h"

#include "framework/ZelCommon.h"
#include "platform/screen/ControlKit.h"
#include "platform/screen/FunctionBar.h"
#include "platform/screen/ScreenColor.h"
#include "platform/screen/ScreenLog.h"
#include "platform/screen/TGrid.h"
#include "platform/screen/TabCtrlEx.h"
#include "platform/screen/TitleBarEx.h"
#include "platform/screen/ZelFormCore.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace
{

// Pixels left free on each side of the content. With cells 8 pixels wide, a control at x = 3
// starts at 4 + 3 * 8 = 28.
constexpr int kMargin = 4;

// Marks writes by code, whose change events the form does not get.
class Quiet
{
public:
    explicit Quiet(int &counter)
        : m_counter(counter)
    {
        // A counter rather than a flag, so that Quiet objects may nest: events stay held back
        // until the outermost one is gone.
        ++m_counter;
    }
    ~Quiet() { --m_counter; }
    // A copy would count down a second time without having counted up, and leave the counter below
    // zero.
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int &m_counter;
};

// Names a control independently of its widget, so that a snapshot of the old layout can be matched
// to the new one. The slashes keep addresses such as 1/23 and 12/3 apart.
QString addressKey(long area, long kind, long item, long index)
{
    return QString("%1/%2/%3/%4").arg(area).arg(kind).arg(item).arg(index);
}

// Gives the horizontal part alone; a caller that wants vertical centring adds it. An empty or
// unknown word, or one in other letter case, yields the fallback.
Qt::Alignment alignmentOf(const QString &align, Qt::Alignment fallback)
{
    if (align == "right")
        return Qt::AlignRight;
    if (align == "center")
        return Qt::AlignHCenter;
    if (align == "left")
        return Qt::AlignLeft;
    return fallback;
}

} // namespace

TSurfaceGenerator::TSurfaceGenerator()
{
    // The signal covers the whole application, so onFocusChanged has to sort out the widgets of
    // other forms itself.
    connect(qApp, &QApplication::focusChanged, this, &TSurfaceGenerator::onFocusChanged);
}

TSurfaceGenerator::~TSurfaceGenerator()
{
    clear();
    // clear() leaves the bar, title and view standing because ChangeState uses them again, so they
    // are taken down here. Each may be null if the definition had none or nothing was built.
    for (QWidget *w : { static_cast<QWidget *>(m_bar.data()), static_cast<QWidget *>(m_title.data()),
             static_cast<QWidget *>(m_view.data()) }) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    if (m_form)
        m_form->removeEventFilter(this);
}

// ---------------------------------------------------------------- building

long TSurfaceGenerator::CreateDisplay(const QString &code, long layout, long value, TZelFormCore *form, bool)
{
    // A name ending in .json is taken as a path as it stands; anything else names a built-in
    // resource, so "ABC" becomes ":/screens/ABC.json".
    const QString path = code.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
        ? code
        : QString(":/screens/%1.json").arg(code);
    TScreenDef def;
    if (!LoadScreenDef(path, def, m_error)) {
        qCWarning(lcScreen).noquote() << "screen" << code << "not loaded:" << m_error;
        return -1;
    }
    return CreateDisplay(def, layout, value, form);
}

long TSurfaceGenerator::CreateDisplay(const TScreenDef &def, long layout, long value, TZelFormCore *form)
{
    // Keeps the reason in m_error, logs it and returns -1, so that each refusal below leaves the
    // same trace.
    auto refuse = [&](const QString &why) {
        m_error = why;
        qCWarning(lcScreen).noquote() << "screen" << def.code << "not built:" << m_error;
        return -1L;
    };
    if (!form)
        return refuse(QStringLiteral("no form"));
    // This check and the ones around it come before any member but m_error is touched, so a
    // refused call leaves a screen that is already built as it was.
    if (layout < 0 || layout >= def.layouts.size())
        return refuse(QString("%1: no layout %2").arg(def.code).arg(layout));
    // One generator serves one form and one definition; another layout of the same definition is
    // reached through ChangeState.
    if (m_form)
        return refuse(QStringLiteral("the screen is built already"));
    // A copy is kept because ChangeState, the title and the resizing go on reading the definition
    // long after this call.
    m_def = def;
    m_form = form;
    m_value = value;
    m_form->installEventFilter(this);
    if (!build(layout))
        return refuse(m_error);
    return 0;
}

// Works in three steps: copy the state into plain values, clear and rebuild, then write the values
// to whatever has the same address. An unknown layout is refused before anything is cleared.
long TSurfaceGenerator::ChangeState(long layout)
{
    if (!m_form || layout < 0 || layout >= m_def.layouts.size())
        return -1;

    // What the operator sees carries over to the items the new layout has:
    // texts, enabled states, colours the window gave controls, cells and
    // columns, and cell and column styles.
    struct Snap {
        QString text;
        bool enabled = true;
        bool ownPalette = false;
        QPalette palette;
        bool autoFill = false;
    };
    QHash<QString, Snap> header;
    for (const Entry &e : std::as_const(m_entries)) {
        // Grid columns also have entries, but their contents are saved cell by cell further down.
        if (e.grid || !e.widget || !screenkit::HoldsValue(e.cls))
            continue;
        Snap s;
        if (!screenkit::ReadText(e.widget, e.cls, s.text))
            continue;
        // Asked relative to the form, so that a form which is itself disabled at this moment does
        // not make each control look disabled and come back that way.
        s.enabled = e.widget->isEnabledTo(m_form);
        // Colours the window gave the control (not the definition's).
        s.palette = e.widget->palette();
        s.autoFill = e.widget->autoFillBackground();
        // True when the palette shows just what the definition asked for. Where the definition
        // gives no text colour, the control must have no palette of its own; where it gives no
        // background, it must not fill one.
        const bool asDefined = (e.hasColor ? s.palette.color(QPalette::Text) == FromTColor(e.color)
                                           : !e.widget->testAttribute(Qt::WA_SetPalette))
            && (e.hasBkColor ? s.palette.color(QPalette::Base) == FromTColor(e.bkColor) : !s.autoFill);
        // Palettes that match the old definition are not carried over, otherwise the old layout's
        // colours would cover those the new layout defines.
        s.ownPalette = e.widget->testAttribute(Qt::WA_SetPalette) && !asDefined;
        header.insert(addressKey(e.area, e.kind, e.item, e.index), s);
    }
    struct Cell {
        QString text;
        bool enabled = true;
        long style = 0;
        bool hasColour = false;
        quint32 colour = 0;
    };
    struct Column {
        QList<Cell> cells;
        bool colEnabled = true;
        long style = 0;
        bool styleSet = false;
        bool hasColour = false, hasBkColour = false;
        quint32 colour = 0, bkColour = 0;
    };
    struct Grid {
        long props[3] = { 0, 0, 0 }; // 22, 18, 19
        int curItem = 0; // the item of the current column
    };
    // Several grids may share an area and kind (the status cells): their
    // columns are found by item, their rows and positions by their order.
    QHash<QString, QHash<long, Column>> columns; // area/kind -> item -> column
    QHash<QString, Grid> grids; // area/kind/n -> rows and position of the n-th grid
    QHash<QString, int> ordinal;
    // Numbers the grids of one area and kind in the order they are met: the first of 2/1 gets
    // "2/1/0", the second "2/1/1". Each call counts one further, so it must be called once per
    // grid and pass.
    auto gridKey = [&ordinal](const TScreenGridDef &def) {
        const QString key = QString("%1/%2").arg(def.area).arg(def.kind);
        return std::make_pair(key, QString("%1/%2").arg(key).arg(ordinal[key]++));
    };
    for (const GridInfo &gi : std::as_const(m_grids)) {
        TTGrid *g = gi.grid;
        if (!g)
            continue;
        const auto [key, nth] = gridKey(gi.def);
        Grid snap;
        snap.props[0] = g->GetIntegerProp(22);
        snap.props[1] = g->GetIntegerProp(18);
        snap.props[2] = g->GetIntegerProp(19);
        // Kept as an item, not a column number, since the new layout may have its columns in
        // another order.
        snap.curItem = g->ColumnItem(g->GetIntegerProp(20));
        QHash<long, Column> &cols = columns[key];
        // The loop below works in part 0. The part that was selected is remembered here and
        // selected again afterwards, so taking the snapshot does not change it.
        const long part = g->GetIntegerProp(99);
        g->SelectPart(0);
        for (int c = 0; c < g->columnCount(); ++c) {
            Column col;
            for (int r = 0; r < g->rowCount(); ++r) {
                Cell cell;
                cell.text = g->Get_CellText(r, c);
                cell.enabled = g->Get_CellEnabled(r, c);
                cell.style = g->Get_CellStyle(r, c);
                cell.hasColour = g->HasCellColor(r, c);
                cell.colour = g->Get_CellColor(r, c);
                col.cells << cell;
            }
            col.colEnabled = g->Get_ColEnabled(c);
            // A column keeps what the window changed; the rest is the new layout's.
            const TScreenColumnDef *def = nullptr;
            for (const TScreenColumnDef &cd : gi.def.columns) {
                if (cd.item == g->ColumnItem(c))
                    def = &cd;
            }
            col.style = g->Get_ColStyle(c);
            // If the old definition says style 2 and the column still has 2, nothing is kept and a
            // style 5 in the new layout stands. Had the window set 3, then 3 is carried over.
            col.styleSet = !def || col.style != long(def->style);
            // ColColor must come first in this condition: it fills col.colour, which the
            // comparison after it reads.
            col.hasColour
                = g->ColColor(c, col.colour) && (!def || !def->hasColor || def->color != col.colour);
            col.hasBkColour = g->ColBkColor(c, col.bkColour)
                && (!def || !def->hasBkColor || def->bkColor != col.bkColour);
            // Grids sharing an area and kind pool their columns here, so an item can move from one
            // of them to another between layouts. If two hold the same item, the later one
            // replaces the earlier.
            cols.insert(g->ColumnItem(c), col);
        }
        g->SelectPart(part);
        grids.insert(nth, snap);
    }
    // The second pass has to count from 0 again, or the new grids would get keys that no snapshot
    // has.
    ordinal.clear();

    // The snapshots hold values and no pointers to widgets or entries, because the tables are
    // emptied here and filled anew by build.
    clear();
    if (!build(layout))
        return -1;

    // Lasts to the end of the method, so the form gets no Ctrl_Change or Ctrl_Click for the texts
    // written back.
    const Quiet quiet(m_quiet);
    for (Entry &e : m_entries) {
        if (e.grid || !e.widget)
            continue;
        // Items that exist in the new layout alone keep what build gave them.
        const auto it = header.constFind(addressKey(e.area, e.kind, e.item, e.index));
        if (it == header.constEnd())
            continue;
        screenkit::WriteText(e.widget, e.cls, it->text);
        e.widget->setEnabled(it->enabled);
        if (it->ownPalette) {
            e.widget->setPalette(it->palette);
            e.widget->setAutoFillBackground(it->autoFill);
        }
    }
    for (const GridInfo &gi : std::as_const(m_grids)) {
        TTGrid *g = gi.grid;
        if (!g)
            continue;
        const auto [key, nth] = gridKey(gi.def);
        const auto cols = columns.constFind(key);
        if (cols == columns.constEnd())
            continue;
        // A grid the old layout had fewer of takes the rows of the first.
        const Grid state = grids.value(nth, grids.value(key + QStringLiteral("/0")));
        g->SetIntegerProp(22, state.props[0]);
        // Matches columns by item. A column the old layout lacked is passed over and keeps its
        // defined look and contents.
        for (int c = 0; c < g->columnCount(); ++c) {
            const auto col = cols->constFind(g->ColumnItem(c));
            if (col == cols->constEnd())
                continue;
            if (col->styleSet)
                g->Set_ColStyle(c, col->style);
            if (col->hasColour)
                g->Set_ColColor(c, col->colour);
            if (col->hasBkColour)
                g->Set_ColBkColor(c, col->bkColour);
            // Stops at the shorter of the two: from 10 rows to 6, six are copied; from 6 to 10,
            // the last four stay as built.
            for (int r = 0; r < g->rowCount() && r < col->cells.size(); ++r) {
                const Cell &cell = col->cells.at(r);
                g->Set_CellText(r, c, cell.text);
                g->Set_CellEnabled(r, c, cell.enabled);
                if (cell.style != 0)
                    g->Set_CellStyle(r, c, cell.style);
                if (cell.hasColour)
                    g->Set_CellColor(r, c, cell.colour);
            }
            g->Set_ColEnabled(c, col->colEnabled);
        }
        g->SetIntegerProp(18, state.props[1]);
        // The position goes in after the cells are filled. If the new layout has no column for the
        // item, a negative column number is raised to column 0.
        g->SetCurCell(state.props[2], qMax(0, g->ColumnOfItem(state.curItem)));
    }
    return 0;
}

void TSurfaceGenerator::SetGridLayout(long a, long b)
{
    m_gridLayout[0] = a;
    m_gridLayout[1] = b;
}

// Empties the tables and takes down the controls and grids, but leaves the title, bar, view and
// definition for the next build.
void TSurfaceGenerator::clear()
{
    // Deleted once control is back in the event loop: this may run inside an
    // event of one of these controls (a button that closes the dialog).
    m_building = true;
    m_focusOwner = nullptr;
    // Hiding a focused widget makes Qt pass the focus to some neighbour, which is about to go as
    // well. Giving it to the form first avoids that walk.
    if (m_form && m_content && m_content->isAncestorOf(QApplication::focusWidget()))
        m_form->setFocus(Qt::OtherFocusReason);
    auto drop = [](QWidget *w) {
        if (!w)
            return;
        w->hide();
        w->deleteLater();
    };
    for (const Entry &e : std::as_const(m_entries)) {
        // Several column entries point to the same grid, so grids are dropped once each through
        // m_grids. Their cell editors are children of the grid's viewport and go with it.
        if (!e.grid)
            drop(e.widget);
    }
    for (const GridInfo &gi : std::as_const(m_grids))
        drop(gi.grid);
    m_entries.clear();
    m_byItem.clear();
    m_byWidget.clear();
    m_byColumn.clear();
    m_gridIndex.clear();
    m_anyEntry.clear();
    m_tabs.clear();
    m_grids.clear();
    m_below.clear();
    // A QButtonGroup does not own its buttons, so the groups can go at once while the radio
    // buttons wait for their deferred deletion.
    qDeleteAll(m_radioGroups);
    m_radioGroups.clear();
    m_building = false;
}

// The size at which the layout fits without scrolling. An invalid QSize means there is no layout
// yet. With cells of 8 by 26, a layout of 80 by 24 needs 648 by 632 pixels, plus 26 for a title
// and at least 38 for a bar.
QSize TSurfaceGenerator::NeededSize() const
{
    if (m_layout < 0 || m_layout >= m_def.layouts.size())
        return QSize();
    const auto &def = m_def.layouts.at(m_layout);
    const int titleH = m_title ? m_cellH : 0;
    // Has to be the same sum as in ResizeFdkview, or a form of this size would come out too low or
    // too high for its view.
    const int barH = m_bar ? qMax(m_bar->minimumHeight(), m_cellH + 12) : 0;
    return QSize(def.w * m_cellW + 2 * kMargin, def.h * m_cellH + 2 * kMargin + titleH + barH);
}

QSize TSurfaceGenerator::WholeSize() const
{
    QSize size = NeededSize();
    if (!size.isValid())
        return size;
    // A grid that grows with the form shows all its columns when the form is this wide.
    for (const GridInfo &gi : m_grids) {
        if (!gi.grid || !(gi.def.anchor == "right" || gi.def.anchor == "fill"))
            continue;
        // The width of all columns, the frame on both sides and room for the vertical scroll bar,
        // whether or not the bar shows now.
        const int columns = gi.grid->horizontalHeader()->length() + 2 * gi.grid->frameWidth()
            + gi.grid->verticalScrollBar()->sizeHint().width();
        size.setWidth(qMax(size.width(), kMargin + gi.def.x * m_cellW + columns + kMargin));
    }
    return size;
}

// Makes the widgets of one layout and fills the tables. The order matters: controls and grids
// first, then the steps that look across all entries, and the sizing last. On false, m_error says
// why.
bool TSurfaceGenerator::build(long layout)
{
    m_building = true;
    // Set before anything is measured, since NeededSize and ResizeFdkview look up the layout
    // through it.
    m_layout = layout;
    const TScreenLayoutDef &def = m_def.layouts.at(layout);
    const QFontMetrics fm(m_form->font());
    // The definition counts in character cells, so the screen scales with the form's font. A digit
    // 8 pixels wide and a font 16 high give cells of 8 by 26; a control 10 cells wide is then 80
    // pixels.
    m_cellW = qMax(6, fm.horizontalAdvance(QLatin1Char('0')));
    m_cellH = fm.height() + 10;

    // The title, view and bar are made on the first build and kept by later ones, so their signals
    // are connected once.
    if (m_def.hasTitleBar && !m_title) {
        m_title = new TTitleBarEx(m_form);
        m_title->show();
    }
    applyTitle();
    if (!m_view) {
        m_view = new QScrollArea(m_form);
        m_view->setObjectName("FdkView");
        m_view->setFrameShape(QFrame::NoFrame);
        // ResizeFdkview sizes the content itself; a resizable view would stretch it to the
        // viewport and undo that.
        m_view->setWidgetResizable(false);
        m_content = new QWidget;
        m_content->setObjectName("FdkViewContent");
        m_view->setWidget(m_content);
        m_view->show();
    }
    if (m_def.hasFunctionBar && !m_bar) {
        m_bar = new TFunctionBar(m_form);
        // Keys beyond the bar's positions are ignored. An empty text marks its position as not
        // used.
        for (int i = 0; i < TFunctionBar::kPositions && i < m_def.functionKeys.size(); ++i) {
            m_bar->Set_Text(i, m_def.functionKeys.at(i));
            m_bar->Set_Used(i, !m_def.functionKeys.at(i).isEmpty());
        }
        // The handlers hold the form weakly, so a signal that arrives while the form is going away
        // calls nothing.
        QPointer<TZelFormCore> form = m_form;
        TFunctionBar *bar = m_bar;
        connect(bar, &TFunctionBar::KeyDown, this, [form, bar](long key, long shift) {
            if (form)
                form->FunctionBar_KeyDown(bar, key, shift);
        });
        connect(bar, &TFunctionBar::KeyUp, this, [form, bar](long key, long shift) {
            if (form)
                form->FunctionBar_KeyUp(bar, key, shift);
        });
        connect(bar, &TFunctionBar::FuncBarMenuCommand, this, [form, bar](long command) {
            if (form)
                form->FunctionBar_FuncBarMenuCommand(bar, command);
        });
        m_bar->show();
    }

    QList<QWidget *> groups;
    for (const TScreenCtrlDef &c : def.controls) {
        QWidget *w = buildControl(c, m_content);
        if (!w) {
            m_error = QString("%1: cannot create a %2").arg(m_def.code, c.cls);
            m_building = false;
            return false;
        }
        if (c.cls == "TGroupBox")
            groups << w;
    }
    for (const TScreenGridDef &g : def.grids)
        buildGrid(g, m_content);
    // A group box is a sibling of the controls it surrounds, not their parent. Lowering it keeps
    // it from covering those made before it and taking their mouse clicks.
    for (QWidget *g : std::as_const(groups))
        g->lower();
    // Waits until all entries exist, because a tab may be defined before the controls on its
    // pages.
    for (const Entry &e : std::as_const(m_entries)) {
        if (auto *tab = qobject_cast<TTabCtrlEx *>(e.widget.data()))
            applyPages(tab);
    }
    applyBuddies();
    applyFocusPolicies();
    // Remembers where everything under the growing grid stands, so ResizeFdkview can shift it from
    // a fixed start. With cells 26 high, a grid at y = 5 of height 10 ends at 4 + 15 * 26 = 394,
    // and a footer in row 15 starts just there and is included.
    if (const GridInfo *tall = heightTaker()) {
        const int bottom = kMargin + (tall->def.y + tall->def.h) * m_cellH;
        for (QObject *o : m_content->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w != tall->grid && w->y() >= bottom)
                m_below.append({ w, w->pos() });
        }
    }

    // Qt sets this attribute once a size has been given explicitly, so a form sized by its window
    // keeps that size.
    if (!m_form->testAttribute(Qt::WA_Resized))
        m_form->resize(NeededSize());
    m_building = false;
    ResizeFdkview();
    return true;
}

QWidget *TSurfaceGenerator::buildControl(const TScreenCtrlDef &def, QWidget *parent)
{
    QWidget *w = screenkit::CreateControl(def, parent);
    if (!w)
        return nullptr;
    if (!def.name.isEmpty())
        w->setObjectName(def.name);
    else if (def.item != 0)
        w->setObjectName(QString("Item%1_%2").arg(def.item).arg(def.index));
    // Four pixels less than the cells leave a gap between rows: one cell of 26 gives a control 22
    // high. Group boxes keep the full height.
    w->setGeometry(kMargin + def.x * m_cellW, kMargin + def.y * m_cellH, def.w * m_cellW,
        def.h * m_cellH - (def.cls == "TGroupBox" ? 0 : 4));
    // Each colour goes into two palette roles, as some widgets paint with the window roles and
    // others with the text and base roles. ChangeState compares Text and Base with the definition,
    // so both must stay set here.
    if (def.hasColor || def.hasBkColor) {
        QPalette pal = w->palette();
        if (def.hasColor) {
            pal.setColor(QPalette::WindowText, FromTColor(def.color));
            pal.setColor(QPalette::Text, FromTColor(def.color));
        }
        if (def.hasBkColor) {
            pal.setColor(QPalette::Window, FromTColor(def.bkColor));
            pal.setColor(QPalette::Base, FromTColor(def.bkColor));
            w->setAutoFillBackground(true);
        }
        w->setPalette(pal);
    }
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setAlignment(alignmentOf(def.align, Qt::AlignLeft) | Qt::AlignVCenter);
    w->setEnabled(def.enabled);
    w->setVisible(def.visible);
    // Buttons of one area, kind and item exclude one another and are told apart by index. The
    // group sets the bounds, because all radio buttons of the screen share one parent.
    if (auto *radio = qobject_cast<QAbstractButton *>(w); radio && def.cls == "TZelRadioButton") {
        const QString key = QString("%1/%2/%3").arg(def.area).arg(def.kind).arg(def.item);
        QButtonGroup *&group = m_radioGroups[key];
        if (!group)
            group = new QButtonGroup(this);
        group->addButton(radio);
    }

    Entry e;
    e.area = def.area;
    e.kind = def.kind;
    e.item = def.item;
    e.index = def.index;
    e.cls = def.cls;
    e.widget = w;
    e.list = def.list;
    e.skip = def.skip;
    // The wish of the definition, not the present state: applyPages combines it with the tab page,
    // so a control defined as hidden stays hidden when its page is shown.
    e.visible = def.visible;
    e.tabItem = def.tabItem;
    e.tabPage = def.tabPage;
    e.hasColor = def.hasColor;
    e.hasBkColor = def.hasBkColor;
    e.color = def.color;
    e.bkColor = def.bkColor;
    // Connected through the stored entry, after its class and widget are filled in.
    connectControl(addEntry(e));
    return w;
}

// Builds one grid and gives each column two entries: index 0 stands for the column in the grid,
// index 1 for its cells with the class of their editor. Both lead to the same grid and column.
void TSurfaceGenerator::buildGrid(const TScreenGridDef &def, QWidget *parent)
{
    auto *g = new TTGrid(parent);
    g->setObjectName(def.name.isEmpty() ? QString("Grid%1_%2").arg(def.area).arg(def.kind) : def.name);
    g->SetFocusManaged(true);
    g->SetIntegerProp(24, m_cellH - 2);
    g->horizontalHeader()->setVisible(def.titles);
    g->horizontalHeader()->setFixedHeight(m_cellH - 2);
    for (const TScreenColumnDef &c : def.columns) {
        const int col = g->AddColumn(c.item, c.title, c.width * m_cellW + 8);
        TCellEditor editor = screenkit::CreateCellEditor(c, g->viewport());
        // An editor may have a widget, just a display, or neither. In the last case the column
        // gets no editor at all.
        if (editor.widget) {
            editor.widget->setObjectName(QString("Cell%1").arg(c.item));
            g->SetColumnEditor(col, editor);
        } else if (editor.display) {
            g->SetColumnEditor(col, editor);
        }
        if (c.editor == "bmp")
            g->SetColumnKind(col, TTGrid::Picture);
        const bool numeric = c.editor == "TNumEdit";
        // Numbers stand on the right unless the definition gives an alignment of its own.
        g->SetColumnAlignment(col, alignmentOf(c.align, numeric ? Qt::AlignRight : Qt::AlignLeft));
        g->SetColumnReadOnly(col, c.readOnly || c.editor == "none");
        g->Set_ColStyle(col, static_cast<long>(c.style));
        if (c.hasColor)
            g->Set_ColColor(col, c.color);
        if (c.hasBkColor)
            g->Set_ColBkColor(col, c.bkColor);
        // The caption is the text of the column's first cell; the title in the header was set by
        // AddColumn.
        if (!c.caption.isEmpty())
            g->Set_CellText(0, col, c.caption);

        Entry e;
        e.area = def.area;
        e.kind = def.kind;
        e.item = c.item;
        e.index = 0;
        e.cls = "TTGrid";
        e.widget = g;
        e.grid = g;
        e.column = col;
        e.list = c.list;
        addEntry(e);
        e.index = 1;
        e.cls = c.editor;
        // Without an editor widget the entry points to the grid itself, so the address still leads
        // to a widget.
        e.widget = editor.widget ? editor.widget.data() : static_cast<QWidget *>(g);
        Entry &cell = addEntry(e);
        if (editor.widget)
            connectControl(cell);
    }
    // The rows once the columns are made: a column added to a grid of many
    // rows costs a step a row.
    g->SetIntegerProp(23, def.rows);
    // A negative number means that all rows are offered: 50 rows and -1 give 50, while 0 gives
    // none.
    g->SetIntegerProp(22, def.offered < 0 ? def.rows : def.offered);
    g->setGeometry(kMargin + def.x * m_cellW, kMargin + def.y * m_cellH, def.w * m_cellW, def.h * m_cellH);
    // Footer and status grids only show: the focus passes them by.
    bool input = false;
    // One column that can be typed into is enough. Read-only, picture and "none" columns do not
    // count.
    for (const TScreenColumnDef &c : def.columns)
        input = input || (!c.readOnly && c.editor != "none" && c.editor != "bmp");
    if (!input)
        g->setFocusPolicy(Qt::NoFocus);

    // The grid may be captured as a plain pointer because it is the sender: its connections end
    // with it. The form may go earlier and is held weakly. Grid events are passed on here without
    // asking m_building or m_quiet.
    QPointer<TZelFormCore> form = m_form;
    connect(g, &TTGrid::CellEnter, this, [form, g](long row, long col) {
        if (form)
            form->TGrid_CellEnter(g, row, col);
    });
    connect(g, &TTGrid::CellEscape, this, [form, g](long row, long col, long newRow, long newCol) {
        if (form)
            form->TGrid_CellEscape(g, row, col, newRow, newCol);
    });
    connect(g, &TTGrid::LineIn, this, [form, g](const _STGINFO &info) {
        if (form)
            form->TGrid_LineIn(g, info);
    });
    connect(g, &TTGrid::LineOut, this, [form, g](const _STGINFO &info) {
        if (form)
            form->TGrid_LineOut(g, info);
    });
    connect(g, &TTGrid::RButtonDown, this, [form, g](long x, long y) {
        if (form)
            form->TGrid_RButtonDown(g, x, y);
    });
    connect(g, &TTGrid::LButtonDown, this, [form, g](long row, long col) {
        if (form)
            form->TGridLButtonDown(g, row, col);
    });
    connect(g, &TTGrid::BmpDown, this, [form, g](long row, long n, long col) {
        if (form)
            form->TGrid_BmpDown(g, row, n, col);
    });
    connect(g, &TTGrid::VScroll, this, [form, g](long oldTop, long newTop) {
        if (form)
            form->TGrid_VScroll(g, oldTop, newTop);
    });
    // Enter or Tab past the last cell goes on to the next control of the form.
    connect(g, &TTGrid::LeaveRequested, this, [form, g](bool forward) {
        if (form)
            form->SetNextFocus(g, forward ? 1 : 0, 1);
    });
    // Comes after the columns, so that the cell editors are already children of the grid and get
    // the filter too.
    watch(g);
    g->show();
    // The size before the append is the index the grid is about to get, so these two lines must
    // keep their order.
    m_gridIndex.insert(g, int(m_grids.size()));
    m_grids.append(GridInfo { g, def });
}

// Links a control or cell editor to the form's handlers. The checks run when the event arrives, so
// the same connection is silent during a build or a write by code and speaks at other times.
void TSurfaceGenerator::connectControl(Entry &e)
{
    QWidget *w = e.widget;
    if (!w)
        return;
    QPointer<TZelFormCore> form = m_form;
    QPointer<QWidget> sender = w;
    screenkit::ConnectEvents(
        w, e.cls,
        [this, form, sender] {
            if (form && sender && !m_building && m_quiet == 0)
                form->Ctrl_Change(sender);
        },
        [this, form, sender] {
            if (form && sender && !m_building && m_quiet == 0)
                form->Ctrl_Click(sender);
        },
        [this, form, sender] {
            // Closing the list is reported even while a Quiet object exists; a running build alone
            // holds it back.
            if (form && sender && !m_building)
                form->ZelComboBox_CloseUp(sender);
        });
    if (auto *tab = qobject_cast<TTabCtrlEx *>(w)) {
        connect(tab, &QTabBar::currentChanged, this, [this, form, tab](int page) {
            // The controls follow the page whoever changed it; the form hears of it when neither a
            // build nor TabChange is the cause.
            applyPages(tab);
            if (form && !m_building && !property("fdkSettingTab").toBool())
                form->TabCtrl_Change(tab, page);
        });
    }
    watch(w);
}

// Compound controls give key presses and mouse moves to inner widgets, so those are filtered as
// well. Tracking makes moves arrive with no button pressed. Children added after this call are not
// covered.
void TSurfaceGenerator::watch(QWidget *w)
{
    w->installEventFilter(this);
    w->setMouseTracking(true);
    for (QWidget *child : w->findChildren<QWidget *>()) {
        child->installEventFilter(this);
        child->setMouseTracking(true);
    }
}

// Puts the remembered title settings on the bar. The setters may be called before the bar exists:
// they store the value, and build calls this once the bar is there.
void TSurfaceGenerator::applyTitle()
{
    if (!m_title)
        return;
    m_title->SetTitleFlg(m_titleFlg);
    if (m_titleColourSet)
        m_title->SetTitleBkColor(m_titleColour);
    // A text set by the window wins over the definition's, even an empty one, since the flag
    // decides and not the text.
    m_title->SetTitleText(m_titleTextSet ? m_titleText : m_def.titleText);
}

// Shows the controls of the tab's current page and hides those of its other pages.
void TSurfaceGenerator::applyPages(TTabCtrlEx *tab)
{
    long tabItem = 0;
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.widget == tab)
            tabItem = e.item;
    }
    // Item 0 in an entry's tabItem means the control is on no tab, so a tab with item 0 would
    // otherwise claim all such controls.
    if (tabItem == 0)
        return;
    for (const Entry &e : std::as_const(m_entries)) {
        // A control on page 1 shows when the current index is 1 and its definition makes it
        // visible. Both must hold.
        if (e.tabItem == tabItem && e.widget)
            e.widget->setVisible(e.visible && e.tabPage == tab->currentIndex());
    }
}

// A label with a mnemonic ("伝票日付(&D)") leads to the first control of its
// item that takes input; without one the ampersand would show as text.
void TSurfaceGenerator::applyBuddies()
{
    for (const Entry &e : std::as_const(m_entries)) {
        auto *label = qobject_cast<QLabel *>(e.widget.data());
        if (!label || e.cls != "TLabel" || label->buddy() || !label->text().contains(QLatin1Char('&')))
            continue;
        for (const Entry &f : std::as_const(m_entries)) {
            // The kind is left out of the comparison, so a label finds its input field even where
            // the two are of different kinds. Among several, the first in the order of building is
            // taken.
            if (&f != &e && f.widget && !f.grid && f.area == e.area && f.item == e.item && f.cls != "TLabel"
                && screenkit::TakesInput(f.widget, f.cls)) {
                label->setBuddy(f.widget);
                break;
            }
        }
    }
}

// May be run again at any time: it derives everything from the entries and m_allowLabelFocus, and
// the last run counts.
void TSurfaceGenerator::applyFocusPolicies()
{
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.widget || e.grid)
            continue;
        if (e.cls == "TLabel") {
            e.widget->setFocusPolicy(m_allowLabelFocus ? Qt::ClickFocus : Qt::NoFocus);
            continue;
        }
        if (!screenkit::TakesInput(e.widget, e.cls))
            continue;
        // A skipped control keeps the mouse and SetFocus, not the Tab order.
        e.widget->setProperty("TabStop", e.skip ? QVariant(false) : QVariant());
    }
}

// Places the title at the top, the bar at the bottom and the view between them, then fits the
// content to the view. Each run starts from the definition and the saved positions, so repeated
// resizing does not add up.
void TSurfaceGenerator::ResizeFdkview()
{
    if (!m_form || !m_view || m_layout < 0)
        return;
    const int w = m_form->width();
    const int h = m_form->height();
    int top = 0;
    if (m_title) {
        m_title->setGeometry(0, 0, w, m_cellH);
        top = m_cellH;
    }
    int barH = 0;
    if (m_bar) {
        barH = qMax(m_bar->minimumHeight(), m_cellH + 12);
        m_bar->setGeometry(0, h - barH, w, barH);
    }
    // On a form lower than the title and bar together the view gets height 0 rather than a
    // negative one.
    m_view->setGeometry(0, top, w, qMax(0, h - top - barH));
    const TScreenLayoutDef &def = m_def.layouts.at(m_layout);
    // This is the size without scroll bars, so the result does not depend on whether one happens
    // to be showing.
    const QSize vp = m_view->maximumViewportSize();
    const int needH = def.h * m_cellH + 2 * kMargin;
    // The grid that grows downwards takes the spare height, or gives up rows
    // (down to a title and three rows) where the form is lower than the
    // screen: what lies below it moves with its bottom, so nothing is hidden
    // under the grid and the footer stays in view.
    const GridInfo *tall = heightTaker();
    int spare = vp.height() - needH;
    // With cells 26 high, a grid of 10 cells gives up at most 6 * 26 = 156 pixels. If the content
    // needs 632 and the view has 500, it gives 132 and all fits; if the view has 400, it stops at
    // 156 and the content, 476 high, scrolls.
    if (tall && spare < 0)
        spare = qMax(spare, -qMax(0, (tall->def.h - 4) * m_cellH));
    if (!tall)
        spare = 0;
    const int ch = qMax(needH + spare, vp.height());
    // Where the content scrolls down, its width is what the scroll bar leaves.
    const int room = vp.width() - (ch > vp.height() ? m_view->verticalScrollBar()->sizeHint().width() : 0);
    // The content is never narrower than the layout; on a narrow form it scrolls sideways instead.
    const int cw = qMax(def.w * m_cellW + 2 * kMargin, room);
    m_content->resize(cw, ch);
    for (const GridInfo &gi : std::as_const(m_grids)) {
        if (!gi.grid || gi.def.anchor.isEmpty())
            continue;
        const int x = kMargin + gi.def.x * m_cellW;
        const int y = kMargin + gi.def.y * m_cellH;
        int gw = gi.def.w * m_cellW;
        int gh = gi.def.h * m_cellH;
        if (gi.def.anchor == "right" || gi.def.anchor == "fill")
            gw = qMax(gw, cw - x - kMargin);
        // Compared by address, since both point into m_grids. If several grids are anchored at the
        // bottom, the first takes the whole height.
        if (&gi == tall)
            gh += spare;
        gi.grid->setGeometry(x, y, gw, gh);
    }
    for (const auto &[widget, at] : std::as_const(m_below)) {
        // Moves from the position at build time by the grid's growth, upwards when spare is
        // negative.
        if (widget)
            widget->move(at.x(), at.y() + spare);
    }
}

// The first grid anchored at the bottom (or both ways).
const TSurfaceGenerator::GridInfo *TSurfaceGenerator::heightTaker() const
{
    // Returns null when no grid is anchored that way; the height then stays as defined. The
    // pointer leads into m_grids and is good until that list changes.
    for (const GridInfo &gi : m_grids) {
        if (gi.grid && (gi.def.anchor == "bottom" || gi.def.anchor == "fill"))
            return &gi;
    }
    return nullptr;
}

// ---------------------------------------------------------------- values

long TSurfaceGenerator::GetText(long area, long kind, long item, long index, long row, QString &text) const
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) {
        // The caller's row is first turned into a row of the grid for this entry; the result is
        // checked because it may lie outside the grid.
        const long r = cellRow(*e, row);
        if (r < 0 || r >= e->grid->rowCount())
            return -1;
        // The cell is addressed in part 0, and the part selected before is put back, so that
        // reading a text does not change the selection.
        const long part = e->grid->GetIntegerProp(99);
        e->grid->SelectPart(0);
        text = e->grid->Get_CellText(r, e->column);
        e->grid->SelectPart(part);
        return 0;
    }
    return screenkit::ReadText(e->widget, e->cls, text) ? 0 : -1;
}

long TSurfaceGenerator::SetText(long area, long kind, long item, long index, long row, const QString &text)
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) {
        const long r = cellRow(*e, row);
        if (r < 0 || r >= e->grid->rowCount())
            return -1;
        const long part = e->grid->GetIntegerProp(99);
        e->grid->SelectPart(0);
        e->grid->Set_CellText(r, e->column, text);
        e->grid->SelectPart(part);
        return 0;
    }
    const Quiet quiet(m_quiet);
    // The text of a tab is its page number: " 2 " turns to page 2. Text that is no number converts
    // to 0, the first page.
    if (auto *tab = qobject_cast<TTabCtrlEx *>(e->widget.data()))
        return TabChange(tab, text.trimmed().toLong());
    return screenkit::WriteText(e->widget, e->cls, text) ? 0 : -1;
}

long TSurfaceGenerator::GetValue(long area, long kind, long item, long index, long row, qint64 &value) const
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) {
        QString text;
        if (GetText(area, kind, item, index, row, text) != 0)
            return -1;
        // A cell holds text alone, so its number is parsed from it; -1 if it cannot be read as
        // one.
        return screenkit::TextCurrency(text, value) ? 0 : -1;
    }
    return screenkit::ReadValue(e->widget, e->cls, e->list, value) ? 0 : -1;
}

long TSurfaceGenerator::SetValue(long area, long kind, long item, long index, long row, qint64 value)
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) // list and picture cells hold the code or picture index itself
        return SetText(area, kind, item, index, row, screenkit::CurrencyText(value));
    const Quiet quiet(m_quiet);
    // Values carry four decimal places, so 20000 means page 2. A fraction such as 15000 names no
    // page and gives -1.
    if (auto *tab = qobject_cast<TTabCtrlEx *>(e->widget.data()))
        return value % 10000 == 0 ? TabChange(tab, static_cast<long>(value / 10000)) : -1;
    return screenkit::WriteValue(e->widget, e->cls, e->list, value) ? 0 : -1;
}

long TSurfaceGenerator::GetEnabled(long area, long kind, long item, long index, bool &enabled, long row) const
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) {
        // A negative row asks for the whole column, any other for one cell.
        enabled = row < 0 ? e->grid->Get_ColEnabled(e->column) : e->grid->Get_CellEnabled(row, e->column);
        return 0;
    }
    // Asked relative to the form, so the answer is about the control and not about a form that is
    // disabled for the moment.
    enabled = m_form ? e->widget->isEnabledTo(m_form) : e->widget->isEnabled();
    return 0;
}

long TSurfaceGenerator::SetEnabled(long area, long kind, long item, long index, bool enabled, long row)
{
    // Takes all entries of the address, where the reading methods take one, so that controls
    // sharing an address switch together.
    const QList<const Entry *> entries = findAll(area, kind, item, index);
    if (entries.isEmpty())
        return -1;
    for (const Entry *e : entries) {
        if (e->grid) {
            if (row < 0)
                e->grid->Set_ColEnabled(e->column, enabled);
            else
                e->grid->Set_CellEnabled(row, e->column, enabled);
        } else {
            e->widget->setEnabled(enabled);
        }
    }
    return 0;
}

long TSurfaceGenerator::IsInput(long area, long kind, long item, long index, long row) const
{
    const Entry *e = find(area, kind, item, index);
    // An unknown address counts as taking no input and gives 0, not the -1 of the other methods.
    if (!e)
        return 0;
    if (e->grid)
        return e->grid->IsCellInput(cellRow(*e, row), e->column) ? 1 : 0;
    // Uses the visibility from the definition, so a control on a tab page that is not in front can
    // still count as input.
    if (!e->visible || !e->widget->isEnabledTo(m_form))
        return 0;
    return screenkit::TakesInput(e->widget, e->cls) ? 1 : 0;
}

long TSurfaceGenerator::SetFocus(long area, long kind, long item, long index, long row)
{
    const Entry *e = find(area, kind, item, index);
    if (!e)
        return -1;
    if (e->grid) {
        TTGrid *g = e->grid;
        const long r = cellRow(*e, row);
        // The limit is the number of offered rows, but at least one: with none offered, row 0 may
        // still be entered.
        if (r < 0 || r >= qMax(1L, g->GetIntegerProp(22)))
            return -1;
        g->SetCurCell(r, e->column);
        // If the focus is already in the grid or in one of its editors it stays there; setting it
        // again would pull it out of the editor.
        if (!g->hasFocus() && !g->isAncestorOf(QApplication::focusWidget()))
            g->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    // The page is brought to the front first, so that the control is showing when it gets the
    // focus. As TabChange does this, the form gets no TabCtrl_Change.
    if (e->tabItem != 0) {
        for (int n : m_tabs.value(e->tabItem)) {
            if (auto *tab = qobject_cast<TTabCtrlEx *>(m_entries.at(n).widget.data()))
                TabChange(tab, e->tabPage);
        }
    }
    if (!e->widget->isEnabledTo(m_form))
        return -1;
    e->widget->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Removes the Tab positions set on the controls and derives their TabStop from the definition's
// skip flags again.
void TSurfaceGenerator::RestorTabOrder()
{
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.widget && !e.grid)
            e.widget->setProperty("TabOrder", QVariant());
    }
    applyFocusPolicies();
}

void TSurfaceGenerator::MakeSkipTbl(long)
{
    applyFocusPolicies();
}

void TSurfaceGenerator::Set_AllowLabelFocus(bool allow)
{
    m_allowLabelFocus = allow;
    applyFocusPolicies();
}

// Changes the page on behalf of code, without TabCtrl_Change. Gives -1 for a widget that is no tab
// of this screen or a page outside 0 to count - 1.
long TSurfaceGenerator::TabChange(QWidget *tab, long page)
{
    auto *t = qobject_cast<TTabCtrlEx *>(tab);
    if (!t || !entryOf(t) || page < 0 || page >= t->count())
        return -1;
    setProperty("fdkSettingTab", true);
    t->setCurrentIndex(static_cast<int>(page));
    setProperty("fdkSettingTab", false);
    // Needed because Qt sends no currentChanged when the page is already the current one, and the
    // controls must be right in that case too.
    applyPages(t);
    return 0;
}

TFunctionBar *TSurfaceGenerator::GetFunctionBarObject() const
{
    // Null until a screen whose definition has a function bar is built.
    return m_bar;
}

TTitleBarEx *TSurfaceGenerator::GetTitleBarObject() const
{
    return m_title;
}

void TSurfaceGenerator::Set_TitleFlg(long flag)
{
    m_titleFlg = flag;
    applyTitle();
}

void TSurfaceGenerator::Set_TitleBkColor(quint32 colour)
{
    m_titleColour = colour;
    m_titleColourSet = true;
    applyTitle();
}

void TSurfaceGenerator::Set_TitleText(const QString &text)
{
    m_titleText = text;
    m_titleTextSet = true;
    applyTitle();
}

void TSurfaceGenerator::ClearColBmp(long col)
{
    // Works on the first grid of area 1; without one the call does nothing.
    for (const GridInfo &gi : std::as_const(m_grids)) {
        if (gi.grid && gi.def.area == 1) {
            gi.grid->ClearColBmp(col);
            return;
        }
    }
}

void TSurfaceGenerator::AddColBmp(long col, const QPixmap &picture)
{
    for (const GridInfo &gi : std::as_const(m_grids)) {
        if (gi.grid && gi.def.area == 1) {
            gi.grid->AddColBmp(col, picture);
            return;
        }
    }
}

// ---------------------------------------------------------------- events

bool TSurfaceGenerator::eventFilter(QObject *watched, QEvent *event)
{
    // The form is watched for its size alone, and its events go on to it untouched.
    if (watched == m_form) {
        if (event->type() == QEvent::Resize)
            ResizeFdkview();
        return false;
    }
    if (!m_form || m_building || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress) {
        // Once per key: where it arrives, not again on its way up the parents.
        if (w != QApplication::focusWidget())
            return false;
        QObject *sender = nullptr;
        // The form is told of the control it knows, not of the inner widget that has the focus.
        if (const Entry *e = entryOf(w))
            sender = e->widget;
        else
            sender = ownerOf(w);
        if (!sender)
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        int key = ke->key();
        QPointer<TZelFormCore> form = m_form;
        form->Ctrl_KeyDown(sender, key, ke->modifiers() & kShiftMask);
        // The handler can swallow the press by setting the key to 0: the filter then returns true
        // and the control does not see it.
        return key == 0;
    }
    if (event->type() == QEvent::MouseMove) {
        const Entry *e = entryOf(w);
        if (!e)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        // The event may come from an inner widget, so its position is converted to that of the
        // control the form is told about.
        const QPoint p = w->mapTo(e->widget, me->position().toPoint());
        m_form->Ctrl_MouseMove(e->widget, me->modifiers() & kShiftMask, p.x(), p.y());
    }
    return false;
}

void TSurfaceGenerator::onFocusChanged(QWidget *, QWidget *now)
{
    // When the focus leaves for another form or application, m_focusOwner stays. Coming back to
    // the same control therefore causes no exit and no enter.
    if (!m_form || m_building || !now || ZelFormOf(now) != m_form)
        return;
    const QPointer<QWidget> owner = ownerOf(now);
    // The focus moved between inner widgets of one control, which is no change for the form.
    if (owner == m_focusOwner)
        return;
    // Handlers may move the focus and so call this method again from within. Say A to B has number
    // 5 and Ctrl_Exit of A sets the focus to C: the inner call takes 6, leaves B and enters C, and
    // the outer one sees 6 and stops instead of entering B.
    const quint64 seq = ++m_focusSeq;
    const QPointer<QWidget> prev = m_focusOwner;
    // Set before any handler runs, so that a nested call starts from the new owner.
    m_focusOwner = owner;
    QPointer<TZelFormCore> form = m_form;
    if (prev) {
        // The grid finishes its own leaving before the form hears of the exit. That may delete the
        // control or the form, hence the checks before each further step.
        if (auto *g = qobject_cast<TTGrid *>(prev.data()))
            g->FocusLeft();
        if (!form || seq != m_focusSeq)
            return;
        if (prev)
            form->Ctrl_Exit(prev);
        if (!form || seq != m_focusSeq)
            return;
    }
    // The focus is on a widget of the form that belongs to no control: the old one was left and
    // there is none to enter.
    if (!owner)
        return;
    form->Ctrl_Enter(owner);
    if (!form || seq != m_focusSeq)
        return;
    // On the way in the form comes first and the grid after it, the reverse of leaving.
    if (auto *g = qobject_cast<TTGrid *>(owner.data()))
        g->FocusEntered();
}
