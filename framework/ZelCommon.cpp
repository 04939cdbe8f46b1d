/*
 * Holds the state and rules that the controls share. Class names are matched through Qt's
 * meta-object plus an alias table, and each control's tracker turns raw focus events into enter
 * and leave. The palette helpers write only when a colour differs. The input method hook and the
 * space-bar flag are program-wide, so a change made through one control is seen by the others.
 */
#include "framework/ZelCommon.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QObject>
#include <QPalette>
#include <QWidget>

#include <cstring>

namespace
{

// Stock Qt classes that stand for a standard VCL control.
// clang-format off
struct Alias { const char *vcl; const char *qt; };
constexpr Alias kAliases[] = {
    {"TEdit",        "QLineEdit"},
    {"TCheckBox",    "QCheckBox"},
    {"TRadioButton", "QRadioButton"},
    {"TComboBox",    "QComboBox"},
    {"TListBox",     "QListWidget"},
    {"TListBox",     "QListView"},
    {"TPageControl", "QTabWidget"},
    {"TScrollBox",   "QScrollArea"},
    {"TLabel",       "QLabel"},
    {"TButton",      "QPushButton"},
    {"TGroupBox",    "QGroupBox"},
    {"TMemo",        "QPlainTextEdit"},
};
// clang-format on

std::function<void(QWidget *)> &imeHook()
{
    static std::function<void(QWidget *)> hook;
    return hook;
}

// A space pressed in one control still counts as down in another until a release is reported.
bool g_spaceDown = false;

} // namespace

bool ClassNameIs(const QObject *object, const char *name)
{
    if (!object || !name)
        return false;
    // A subclass without Q_OBJECT reports its base's name here and so answers as the base.
    const char *own = object->metaObject()->className();
    if (std::strcmp(own, name) == 0)
        return true;
    for (const Alias &a : kAliases) {
        if (std::strcmp(a.vcl, name) == 0 && std::strcmp(a.qt, own) == 0)
            return true;
    }
    return false;
}

TZelSpecialKeys::~TZelSpecialKeys() = default;

bool TZelEnterTracker::FocusIn()
{
    if (m_entered)
        return false;
    m_entered = true;
    return true;
}

bool TZelEnterTracker::FocusOut(const QWidget *self)
{
    if (!m_entered)
        return false;
    // Qt has already moved focusWidget() to the new holder when the focus-out event arrives; null
    // means no widget of this program has the focus, which is not a leave.
    const QWidget *now = QApplication::focusWidget();
    if (!now || now == self || ZelFormOf(now) != ZelFormOf(self))
        return false;
    m_entered = false;
    return true;
}

namespace zel
{

void UseScreenFont()
{
    static const char *const kFamilies[]
        = { "IPAGothic", "IPAゴシック", "Noto Sans CJK JP", "VL Gothic", "TakaoGothic" };
    const QStringList installed = QFontDatabase::families();
    // List order is preference order: the first installed family wins, and with none installed the
    // application font stays as it was.
    for (const char *family : kFamilies) {
        const QString name = QString::fromUtf8(family);
        if (installed.contains(name, Qt::CaseInsensitive)) {
            QFont f = QApplication::font();
            f.setFamilies({ name });
            QApplication::setFont(f);
            return;
        }
    }
}

QColor FocusColor()
{
    return QColor(0xFD, 0xE2, 0xBD);
}

QColor WindowColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor BtnFaceColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

void SetBackColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    if (p.color(QPalette::Active, QPalette::Base) == color
        && p.color(QPalette::Disabled, QPalette::Base) == color)
        return;
    // Without a colour group this sets Active, Inactive and Disabled alike.
    p.setColor(QPalette::Base, color);
    widget->setPalette(p);
}

QColor BackColor(const QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::Active, QPalette::Base) : QColor();
}

void SetFontColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette p = widget->palette();
    if (p.color(QPalette::Active, QPalette::Text) == color)
        return;
    // Disabled is left alone, so a disabled control keeps its own text colour.
    p.setColor(QPalette::Active, QPalette::Text, color);
    p.setColor(QPalette::Inactive, QPalette::Text, color);
    widget->setPalette(p);
}

QColor FontColor(const QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::Active, QPalette::Text) : QColor();
}

void CloseIme(QWidget *widget)
{
    if (imeHook()) {
        imeHook()(widget);
        return;
    }
    // The input method belongs to the whole application, so the widget matters only to the hook.
    if (QInputMethod *im = QGuiApplication::inputMethod()) {
        im->reset();
        im->hide();
    }
}

void SetCloseImeHook(std::function<void(QWidget *)> hook)
{
    imeHook() = std::move(hook);
}

bool SpaceDown()
{
    return g_spaceDown;
}

void NoteSpaceKey(bool down)
{
    g_spaceDown = down;
}

} // namespace zel
