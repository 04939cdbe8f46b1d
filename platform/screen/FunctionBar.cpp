/*
 * Turns presses on twelve buttons, keys on the focused bar and posted key codes into KeyDown and
 * KeyUp signals or a drop-down menu. All three ways lead to press(), which checks the position's
 * flags in m_pos and then opens its menu or reports KeyDown. Changes to captions, flags, shift
 * state or colours end in refresh(), which redraws the buttons for the half of m_pos that m_shift
 * selects. Keys choose their half by their own shift flag, whatever the buttons show.
 */
#include "platform/screen/FunctionBar.h"

#include "platform/screen/ScreenColor.h"
#include "platform/screen/VirtualKey.h"
#include "platform/win/WinMessages.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

TFunctionBar::TFunctionBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("TFunctionBar");
    // Reached by code (the window moves the focus here) and by the mouse, not by Tab.
    setFocusPolicy(Qt::ClickFocus);
    for (int i = 0; i < 12; ++i) {
        auto *b = new QPushButton(this);
        // The buttons hold no focus themselves, so function keys go to the bar's own key handlers
        // and not to a button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setObjectName(QString("FKey%1").arg(i + 1));
        connect(b, &QPushButton::clicked, this, [this, i] { onButton(i); });
        m_buttons << b;
    }
    setMinimumHeight(34);
    refresh();
}

TFunctionBar::~TFunctionBar()
{
    // The menus are created without a parent, so Qt does not free them with the bar. One that is
    // already gone leaves a null QPointer, which delete accepts.
    for (Position &p : m_pos)
        delete p.menu.data();
}

void TFunctionBar::Set_Text(long key, const QString &text)
{
    if (key < 0 || key >= kPositions)
        return;
    m_pos[key].text = text;
    refresh();
}

QString TFunctionBar::Get_Text(long key) const
{
    return key >= 0 && key < kPositions ? m_pos[key].text : QString();
}

void TFunctionBar::Set_Used(long key, bool used)
{
    if (key < 0 || key >= kPositions)
        return;
    m_pos[key].used = used;
    refresh();
}

bool TFunctionBar::Get_Used(long key) const
{
    return key >= 0 && key < kPositions && m_pos[key].used;
}

void TFunctionBar::Set_Mask(long key, bool masked)
{
    if (key < 0 || key >= kPositions)
        return;
    m_pos[key].masked = masked;
    refresh();
}

bool TFunctionBar::Get_Mask(long key) const
{
    return key < 0 || key >= kPositions || m_pos[key].masked;
}

long TFunctionBar::GetIntegerProp(long id) const
{
    if (id == 14)
        return m_shift;
    return m_props.value(id, 0);
}

void TFunctionBar::SetIntegerProp(long id, long value)
{
    if (id == 14) {
        // Held to 0 or 1 because onButton() and refresh() multiply it by 12 to find the position.
        m_shift = value ? 1 : 0;
        refresh();
        return;
    }
    m_props.insert(id, value);
    if (id == 16 || id == 17 || id == 18)
        refresh();
}

void TFunctionBar::SetFuncBarMenu(long key, const QList<TFuncBarMenuItem> &items)
{
    if (key < 0 || key >= kPositions)
        return;
    // The old menu goes first in every case: a new list replaces the entries, and an empty one
    // lets the position report KeyDown again.
    delete m_pos[key].menu.data();
    m_pos[key].menu = nullptr;
    if (items.isEmpty())
        return;
    auto *menu = new QMenu;
    menu->setObjectName(QString("FuncBarMenu%1").arg(key));
    for (const TFuncBarMenuItem &e : items) {
        QAction *a = menu->addAction(e.caption);
        // EnableFuncBarMenu() finds entries by this id, so entries sharing an id are masked
        // together.
        a->setData(static_cast<qlonglong>(e.id));
        const long id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { Q_EMIT FuncBarMenuCommand(id); });
    }
    m_pos[key].menu = menu;
}

void TFunctionBar::EnableFuncBarMenu(long key, long command, bool masked)
{
    if (key < 0 || key >= kPositions || !m_pos[key].menu)
        return;
    for (QAction *a : m_pos[key].menu->actions()) {
        if (a->data().toLongLong() == command)
            a->setEnabled(!masked);
    }
}

QMenu *TFunctionBar::FuncBarMenu(long key) const
{
    return key >= 0 && key < kPositions ? m_pos[key].menu.data() : nullptr;
}

QPushButton *TFunctionBar::Button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void TFunctionBar::PostKeyDown(int vkCode, long lParam)
{
    const int n = vk::FunctionKeyNo(vkCode);
    if (n == 0)
        return;
    // F3 with lParam 1 gives 3 - 1 + 12 = position 14. Only KeyDown can follow from here, as
    // press() sends no KeyUp.
    const long key = n - 1 + (lParam ? 12 : 0);
    QPointer<TFunctionBar> self(this);
    win::PostCall(this, [self, key] {
        if (self)
            self->press(key);
    });
}

void TFunctionBar::PressPosition(long key)
{
    // A KeyDown receiver may delete the bar, so self is tested before any member is read again.
    // The position's state is read afresh too: if the receiver masks it, no KeyUp follows.
    QPointer<TFunctionBar> self(this);
    press(key);
    if (self && key >= 0 && key < kPositions && !Get_Mask(key) && Get_Used(key) && !m_pos[key].menu)
        Q_EMIT KeyUp(Qt::Key_F1 + key % 12, key >= 12 ? 1 : 0);
}

void TFunctionBar::press(long key)
{
    if (key < 0 || key >= kPositions || m_pos[key].masked || !m_pos[key].used)
        return;
    if (QMenu *menu = m_pos[key].menu) {
        QPushButton *b = m_buttons.at(key % 12);
        const QSize hint = menu->sizeHint();
        // Opens upwards: the menu's height is taken off the button's top edge, so its bottom meets
        // the button.
        menu->popup(b->mapToGlobal(QPoint(0, -hint.height())));
        return;
    }
    Q_EMIT KeyDown(Qt::Key_F1 + key % 12, key >= 12 ? 1 : 0);
}

void TFunctionBar::onButton(int index)
{
    PressPosition(index + 12 * m_shift);
}

void TFunctionBar::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Shift) {
        if (!event->isAutoRepeat())
            Q_EMIT KeyDown(Qt::Key_Shift, 1);
        event->accept();
        return;
    }
    const int n = vk::FunctionKeyNo(vk::FromQtKey(event->key()));
    if (n == 0 || (mods & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    press(n - 1 + ((mods & Qt::ShiftModifier) ? 12 : 0));
    event->accept();
}

void TFunctionBar::keyReleaseEvent(QKeyEvent *event)
{
    // A held function key repeats KeyDown through press(), but its automatic releases are
    // swallowed here, so KeyUp waits for the real release.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Shift) {
        Q_EMIT KeyUp(Qt::Key_Shift, 1);
        event->accept();
        return;
    }
    const int code = vk::FromQtKey(event->key());
    if (vk::FunctionKeyNo(code) == 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    Q_EMIT KeyUp(event->key(), (event->modifiers() & Qt::ShiftModifier) ? 1 : 0);
    event->accept();
}

void TFunctionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TFunctionBar::layoutButtons()
{
    // Twelve equal buttons with a small gap after every fourth.
    const int gap = 6;
    // A width of 1212 gives (1212 - 12) / 12 = 100 per button, with F5 starting at 406 and F9 at
    // 812. Pixels left over by the division stay blank at the right end.
    const int w = qMax(1, (width() - 2 * gap) / 12);
    int x = 0;
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 4 == 0)
            x += gap;
        m_buttons.at(i)->setGeometry(x, 0, w, height());
        x += w;
    }
}

void TFunctionBar::refresh()
{
    for (int i = 0; i < 12; ++i) {
        const Position &p = m_pos[i + 12 * m_shift];
        QPushButton *b = m_buttons.at(i);
        const QString caption = p.used ? p.text : QString();
        // Key name and caption are filled in by one arg() call, so a caption containing "%1" is
        // not taken for a placeholder.
        b->setText(QString("%1%2\n%3").arg(m_shift ? "S+" : "").arg(QString("F%1").arg(i + 1), caption));
        b->setEnabled(p.used && !p.masked);
    }
    QPalette pal = palette();
    if (m_props.contains(16))
        pal.setColor(QPalette::Window, FromTColor(m_props.value(16)));
    if (m_props.contains(17))
        pal.setColor(QPalette::ButtonText, FromTColor(m_props.value(17)));
    if (m_props.contains(18))
        pal.setColor(QPalette::Button, FromTColor(m_props.value(18)));
    setPalette(pal);
    setAutoFillBackground(m_props.contains(16));
    layoutButtons();
}
