#pragma once
// Shared pieces of the screen tests: the application object, the test screen
// and a form that records every event slot the generator calls.

#include "platform/screen/TGrid.h"
#include "platform/screen/ZelFormCore.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable failures for texts and text lists.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << "[" << l.join(" | ").toStdString() << "]";
}

QApplication *TestApp();
QString TestFile(const QString &name);
// Shows the form and makes it the active window (the focus works only there).
bool ShowActive(QWidget *form);

// Records "Slot(args)" for every event slot; hooks let a test act inside one.
class TRecordingForm : public TZelFormCore
{
    Q_OBJECT

public:
    TRecordingForm();

    QStringList log;
    QString Name(QObject *sender) const;

    std::function<void(long, long)> onCellEnter;
    std::function<void(long, long, long, long)> onCellEscape;
    std::function<void(int &)> onCtrlKeyDown;
    std::function<void(QObject *)> onCtrlExit;

    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void TGrid_CellEnter(QObject *Sender, long Row, long Col) override;
    void TGrid_CellEscape(QObject *Sender, long Row, long Col, long NewRow, long NewCol) override;
    void TGrid_LineIn(QObject *Sender, const _STGINFO &Info) override;
    void TGrid_LineOut(QObject *Sender, const _STGINFO &Info) override;
    void TGrid_RButtonDown(QObject *Sender, long X, long Y) override;
    void TGridLButtonDown(QObject *Sender, long Row, long Col) override;
    void TGrid_BmpDown(QObject *Sender, long Row, long N, long Col) override;
    void TGrid_VScroll(QObject *Sender, long OldTop, long NewTop) override;
    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    void FunctionBar_KeyUp(QObject *Sender, long Key, long Shift) override;
    void FunctionBar_FuncBarMenuCommand(QObject *Sender, long Command) override;
    void TabCtrl_Change(QObject *Sender, long Page) override;
    void ZelComboBox_CloseUp(QObject *Sender) override;

    // Entries of the log that start with one of the prefixes.
    QStringList Only(const QStringList &prefixes) const;
};
