#pragma once
// A main window for the package tests: an MDI area that holds the function
// windows, and a message map that records what the windows tell it.

#include "platform/win/WinMessages.h"
#include "tests/platform/msg/TestSupport.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

namespace fdktest
{

struct TGotMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // For WM_SAVE_PLACEMENT: the window named by lParam was still there and had this frame size.
    bool windowAlive = false;
    QSize frameSize;
};

// Makes the application object before the first widget base is built.
struct TAppFirst {
    TAppFirst() { EnsureApplication(); }
};

class TMainStub : private TAppFirst, public QWidget, public TWinMsgReceiver
{
public:
    TMainStub()
    {
        auto *layout = new QVBoxLayout(this);
        m_area = new QMdiArea(this);
        layout->addWidget(m_area);
        resize(1280, 900);
        m_handle = win::RegisterWindow(this);
        show();
    }

    HWND Handle() const { return m_handle; }
    QMdiArea *Area() const { return m_area; }

    // Puts a function window into the MDI area and shows it, as the shell does.
    QMdiSubWindow *Open(QWidget *window)
    {
        QMdiSubWindow *sub = m_area->addSubWindow(window);
        sub->show();
        return sub;
    }

    void Dispatch(TMessage &m) override
    {
        TGotMessage got { m.Msg, m.WParam, m.LParam, false, {} };
        if (m.Msg == WM_SAVE_PLACEMENT) {
            auto *w = reinterpret_cast<QWidget *>(m.LParam);
            got.windowAlive = m_watch && m_watch.data() == w;
            if (got.windowAlive)
                got.frameSize = w->parentWidget() ? w->parentWidget()->size() : w->size();
        }
        messages << got;
        m.Result = 0;
    }

    // The window whose WM_SAVE_PLACEMENT lParam is checked against.
    void Watch(QWidget *w) { m_watch = w; }

    QList<UINT> Codes() const
    {
        QList<UINT> out;
        for (const TGotMessage &m : messages)
            out << m.msg;
        return out;
    }

    int Count(UINT msg) const
    {
        int n = 0;
        for (const TGotMessage &m : messages)
            n += m.msg == msg ? 1 : 0;
        return n;
    }

    const TGotMessage *Find(UINT msg) const
    {
        for (const TGotMessage &m : messages) {
            if (m.msg == msg)
                return &m;
        }
        return nullptr;
    }

    QList<TGotMessage> messages;

private:
    QMdiArea *m_area = nullptr;
    HWND m_handle = 0;
    QPointer<QWidget> m_watch;
};

// Runs posted messages and deferred deletes.
inline void Drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace fdktest
