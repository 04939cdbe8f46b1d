#include "tools/Lpackmain.h"

#include "tools/AuxLauncher.h"
#include "tools/L040wnd.h"
#include "tools/L070wnd.h"
#include "tools/L080wnd.h"
#include "tools/L090wnd.h"
#include "tools/L100wnd.h"

#include <QHash>
#include <QString>
#include <QWidget>

namespace
{

using OpenWindow = QWidget *(*)();

template <class Window> QWidget *openWindow()
{
    return new Window(nullptr);
}

struct ToolEntry {
    const char *code;
    OpenWindow open; // null: the function's window is not part of this build
};

// Compared in this order; the first equal code decides.
// clang-format off
constexpr ToolEntry kEntries[] = {
    { "L010", nullptr                 }, // TL010WndFrm, data conversion
    { "L020", openWindow<TL020WndFrm> },
    { "L030", nullptr                 }, // TL030WndFrm (tools/L030), registered
    { "L040", openWindow<TL040WndFrm> },
    { "L050", openWindow<TL050WndFrm> },
    { "L060", openWindow<TL060WndFrm> },
    { "L070", openWindow<TL070WndFrm> },
    { "L080", openWindow<TL080WndFrm> },
    { "L090", openWindow<TL090WndFrm> },
    { "L100", openWindow<TL100WndFrm> },
    { "L110", nullptr                 }, // TL110WndFrm (tools/L110), registered
};
// clang-format on

// Makers registered by the sub-folders, by code.
QHash<QString, ToolWindowMaker> &registered()
{
    static QHash<QString, ToolWindowMaker> makers;
    return makers;
}

} // namespace

bool RegisterToolWindow(const char *code, ToolWindowMaker make)
{
    if (!code || !make)
        return false;
    registered().insert(QString::fromLatin1(code), make);
    return true;
}

QWidget *StartFunctionToolMenu(QString &code, QString &caption)
{
    for (const ToolEntry &entry : kEntries) {
        if (code != QLatin1String(entry.code))
            continue;
        OpenWindow open = entry.open ? entry.open : registered().value(code, nullptr);
        if (!open)
            return nullptr;
        QWidget *window = open();
        window->setWindowTitle(caption);
        return window;
    }
    return nullptr;
}
