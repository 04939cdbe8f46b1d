#include "tools/Lpackmain.h"

#include "tools/AuxLauncher.h"
#include "tools/L070wnd.h"
#include "tools/L080wnd.h"
#include "tools/L090wnd.h"
#include "tools/L100wnd.h"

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
    { "L030", nullptr                 }, // TL030WndFrm, journal data
    { "L040", nullptr                 }, // TL040WndFrm, once the payment-form print dialog is in
    { "L050", openWindow<TL050WndFrm> },
    { "L060", openWindow<TL060WndFrm> },
    { "L070", openWindow<TL070WndFrm> },
    { "L080", openWindow<TL080WndFrm> },
    { "L090", openWindow<TL090WndFrm> },
    { "L100", openWindow<TL100WndFrm> },
    { "L110", nullptr                 }, // TL110WndFrm, batch report printing
};
// clang-format on

} // namespace

QWidget *StartFunctionToolMenu(QString &code, QString &caption)
{
    for (const ToolEntry &entry : kEntries) {
        if (code != QLatin1String(entry.code))
            continue;
        if (!entry.open)
            return nullptr;
        QWidget *window = entry.open();
        window->setWindowTitle(caption);
        return window;
    }
    return nullptr;
}
