#pragma once
// TRefWin: the small picture button that stands for opening a reference
// (look-up) window. What a click opens is decided by the window that owns it.
// Its class name is its own, so the form's button rules (which name
// TZelBitBtn) do not apply to it.

#include "framework/ZelControls.h"

class TRefWin : public TZelBitBtn
{
    Q_OBJECT

public:
    static constexpr int kWidth = 18;
    static constexpr int kHeight = 20;

    explicit TRefWin(QWidget *parent = nullptr);
    ~TRefWin() override;

    // Client size 18 x 20, the reference picture, no caption; 1 on success.
    int DoCreate();
    void DoDestroy() { }

    // The reference picture.
    static QPixmap Picture();
};
