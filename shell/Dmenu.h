#pragma once
// TDMenuFrm: the direct menu, a launcher of picture buttons in tabs and
// groups, one button per function the installation offers, built from the
// DirectMenu rows and the user's rights (dmenu::Build), with the buttons of
// "M070" (logo), "M010" and 終了 below the tabs.
//
// A button of a usable function asks the main window to start it
// (WM_FUNCTION_EXECUTE with its action); a button the user may not use makes
// the main window report the missing right, or the lost connection when the
// database no longer answers (WM_ACTIVATEAPP 10 / 11); 終了 closes the main
// window. Closing the direct menu hides it (it is kept) and tells the main
// window (WM_FUNCTION_CLOSED). Its placement is stored under "DLTM" in its
// normal geometry.

#include "framework/ZelForm.h"
#include "shell/DmenuTables.h"

#include <QList>

class QAction;
class QTabWidget;
class QToolButton;
class TMenuData;

class TDMenuFrm : public TZelForm
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 1011;
    static constexpr int kClientHeight = 584;

    TDMenuFrm(QWidget *owner, TMenuData *menuData, const dmenu::TabFlags &tabs = {});
    ~TDMenuFrm() override;

    const TDMenuTables &Tables() const { return m_tables; }
    const QList<QAction *> &Actions() const { return m_actions; }
    QTabWidget *Pages() const { return m_pages; }
    // The button of a command number, null when none is shown.
    QToolButton *ButtonOf(int command) const;
    // The form's own client size, wider where a page needs it, within the
    // main window's area (its pages scroll when it is made smaller).
    QSize sizeHint() const override;

    // A press of the button of a command (1 … actions, 5000 exit).
    void Command(int command);

    Q_INVOKABLE void SavePlacement();
    Q_INVOKABLE void RestorePlacement();
    // The page of the focused button's function, else the direct menu's own.
    Q_INVOKABLE QString HelpTopic() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void FormShow() override;
    // F1: HelpTopic; Enter presses the focused button.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void BuildActions(TMenuData *menuData);
    QList<TDMenuAction> Described() const;
    void BuildPages();
    QToolButton *MakeButton(const TDMenuButton &b, QWidget *parent);
    void PostToMain(UINT msg, WPARAM wParam, LPARAM lParam) const;
    void actFunction_Execute(QAction *action) const;

    TMenuData *m_menuData;
    dmenu::TabFlags m_tabs;
    TDMenuTables m_tables;
    QList<QAction *> m_actions;
    QList<QToolButton *> m_buttons;
    QTabWidget *m_pages = nullptr;
    qint16 m_userCode = 0;
    QString m_installFolder;
    bool m_initialised = false;
};
