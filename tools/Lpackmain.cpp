#include "tools/Lpackmain.h"

#include "tools/L030/L030wnd.h"
#include "tools/L070wnd.h"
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
    { "L020", nullptr                 }, // TL020WndFrm, report layout editor
    { "L030", openWindow<TL030WndFrm> },
    { "L040", nullptr                 }, // TL040WndFrm, once the payment-form print dialog is in
    { "L050", nullptr                 }, // TL050WndFrm, text data input
    { "L060", nullptr                 }, // TL060WndFrm, text data output
    { "L070", openWindow<TL070WndFrm> },
    { "L080", nullptr                 }, // TL080WndFrm, user processing status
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
