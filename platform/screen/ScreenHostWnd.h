#pragma once
// TScreenHostWnd: a function window whose whole content is the generated
// screen of its code (the daily menus "D030" and "D050", the tool menu
// "L070").
//
// Shown the first time, it takes the size 768 × 512 and builds its screen.
// A screen that cannot be built is reported as out of memory and the window
// closes. The screens are launch panels: a button whose name is a function
// code asks the main window to open that function (WM_FUNCTION_CALLED with
// the code in the argument block, no keys). F1 opens the help topic of the
// code, F12 closes the window and Esc brings the main window's direct menu
// forward; the function bar's F1 and F12 do the same.
//
// Like every function window it reports its closing to the main window
// (WM_SAVE_PLACEMENT, then WM_FUNCTION_CLOSED), once, and frees itself.

#include "platform/screen/ZelFormCore.h"

#include <QString>

#include <memory>

class TSurfaceGenerator;

class TScreenHostWnd : public TZelFormCore
{
    Q_OBJECT

public:
    static constexpr int kWidth = 768;
    static constexpr int kHeight = 512;

    // screenCode: the code of the screen (and of the help topic).
    TScreenHostWnd(QWidget *owner, const QString &screenCode);
    ~TScreenHostWnd() override;

    QString ScreenCode() const { return m_screenCode; }
    // Null until the window was shown, and again after it closed.
    TSurfaceGenerator *Generator() const { return m_generator.get(); }

    void Ctrl_Click(QObject *Sender) override;
    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    // Reports the closing (once) and frees the window.
    void Form_Close(QObject *Sender, TCloseAction &Action) override;

    // The function code a panel button of the screen stands for; empty for any other control.
    QString FunctionOf(const QObject *control) const;

protected:
    void Form_Show();
    void Form_Resize();

    void F1_Proc();
    void F12_Proc();
    void ESC_Proc();

    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_screenCode;
    std::unique_ptr<TSurfaceGenerator> m_generator;
    bool m_shown = false;
    bool m_closed = false;
};
