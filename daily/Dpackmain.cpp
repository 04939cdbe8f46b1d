#include "daily/Dpackmain.h"

#include "daily/D030wnd.h"
#include "daily/D050wnd.h"
#include "daily/DailyWindows.h"

#include <QString>
#include <QWidget>

namespace
{

// Makes the window of a row (and, for the automatic codes, runs its task).
using OpenWindow = QWidget *(*)();

template <class Window> QWidget *openWindow()
{
    return new Window(nullptr);
}

// Automatic run: the flag is set right after construction, then the window
// runs the whole task (it hides itself, prints or asks, and closes).
template <class Window> [[maybe_unused]] QWidget *openAutoWindow()
{
    auto *window = new Window(nullptr);
    window->SetAutoMode();
    window->AutoTaskExec();
    return window;
}

struct DailyEntry {
    const char *code;
    OpenWindow open; // null: the function's window is not part of this build
    bool setCaption;
};

// Compared in this order; the first equal code decides.
// clang-format off
constexpr DailyEntry kEntries[] = {
    { "D010",     NewD010Window,             true  },
    { "D020",     NewD020Window,             true  },
    { "D030",     openWindow<TD030WndFrm>,   true  },
    { "D040",     NewD040Window,             true  },
    { "D050",     openWindow<TD050WndFrm>,   true  },
    { "D060",     NewD060Window,             true  },
    { "D070",     NewD070Window,             true  },
    { "D080",     NewD080Window,             true  },
    { "D090",     NewD090Window,             true  },
    { "D040AUTO", NewD040AutoWindow,         false },
    { "D060AUTO", NewD060AutoWindow,         false },
    { "D070AUTO", NewD070AutoWindow,         false },
    { "D090AUTO", NewD090AutoWindow,         false },
};
// clang-format on

} // namespace

QWidget *StartFunctionDailyMenuD(QString &code, QString &caption)
{
    for (const DailyEntry &entry : kEntries) {
        if (code != QLatin1String(entry.code))
            continue;
        if (!entry.open)
            return nullptr;
        QWidget *window = entry.open();
        if (entry.setCaption)
            window->setWindowTitle(caption);
        return window;
    }
    return nullptr;
}
