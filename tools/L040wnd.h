#pragma once
// TL040WndFrm: "L040", the hidden host of the payment-form print dialog. It
// shows the dialog modally and closes when the dialog closes, whatever its
// result. When the dialog cannot be made the window just closes.

#include "tools/LauncherWnd.h"

class TL040WndFrm : public TLauncherWnd
{
    Q_OBJECT

public:
    explicit TL040WndFrm(QWidget *owner = nullptr);
    ~TL040WndFrm() override;

protected:
    // The payment-form print dialog, owned by this window; null when it cannot be made.
    virtual TZelForm *CreateDlg();
    void RunTool() override;
};
