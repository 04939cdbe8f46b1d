#pragma once
// TMdiClient: the MDI area of the main window.
//
// Its window keys (Ctrl+Tab and Ctrl+Shift+Tab through the function
// windows, and the main window's own Ctrl+F4 and Ctrl+F6) act only on keys
// typed in the main window while no modal window is open. A dialog of a
// function window is a child of it, so without this check the area would
// take the dialog's keys and switch the window behind it.

#include <QMdiArea>

class TMdiClient : public QMdiArea
{
    Q_OBJECT

public:
    explicit TMdiClient(QWidget *parent = nullptr);

    // True when a key that reached receiver may act on the windows of the area.
    bool WindowKeysReach(const QObject *receiver) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
