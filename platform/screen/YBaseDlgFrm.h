#pragma once
// TYBaseDlgFrm: the base of the dialogs whose function keys and function
// buttons run the same procedures.
//
// Esc and F1 to F12, pressed on the keyboard (without Shift, Ctrl or Alt) or
// clicked as buttons, call Esc_Proc and F1_Proc to F12_Proc, but only while the
// button of that key exists and is enabled. The buttons are either items of a
// screen built by the screen generator (FuncBtnPart and FuncBtnKmkCd of an
// entry: the area and item code, the button at index 0) or controls of the
// dialog's own form (FuncBtn). Entry 0 is Esc, entries 1 to 12 are F1 to F12;
// a derived dialog fills the entries it uses. When two entries name the same
// button, a click runs the lower one.
//
// The dialog owns its generator from CreateDisplay until Form_Close, which
// frees it and lets the dialog free itself; clicks are ignored while the
// screen is built, after a failed build and after the close.

#include "platform/screen/ZelFormCore.h"

#include <QPointer>

#include <memory>

class TSurfaceGenerator;

class TYBaseDlgFrm : public TZelFormCore
{
    Q_OBJECT

public:
    static constexpr int kFuncBtnCount = 13;

    struct FuncBtnEntry {
        long FuncBtnPart = 0; // area of the generated button
        long FuncBtnKmkCd = 0; // item code of the generated button, 0 = none
        QPointer<QWidget> FuncBtn; // button of the dialog's own form, null = none
    };

    explicit TYBaseDlgFrm(QWidget *owner = nullptr);
    ~TYBaseDlgFrm() override;

    // Builds the screen of the code with a new generator (grid layout values
    // first when either is not 0). True when built, and for an empty code,
    // which builds nothing; false when the screen cannot be built.
    [[nodiscard]] bool CreateDisplay(const QString &code, long layout, long value, long grid1, long grid2);

    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    // The function-key dispatch; the key is not cleared.
    virtual void Form_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // The function-button dispatch.
    void Ctrl_Click(QObject *Sender) override;
    // True when index lies in 0 to 12 and that entry's button exists and is enabled.
    bool CheckFuncBtn(long index) const;

    virtual void F1_Proc();
    virtual void F2_Proc();
    virtual void F3_Proc();
    virtual void F4_Proc();
    virtual void F5_Proc();
    virtual void F6_Proc();
    virtual void F7_Proc();
    virtual void F8_Proc();
    virtual void F9_Proc();
    virtual void F10_Proc();
    virtual void F11_Proc();
    virtual void F12_Proc();
    virtual void Esc_Proc();

    TSurfaceGenerator *Generator() const { return generator.get(); }

    FuncBtnEntry FuncBtnTbl[kFuncBtnCount];
    long DisplayBusy = 0;

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    std::unique_ptr<TSurfaceGenerator> generator;

private:
    void RunProc(long index);
};
