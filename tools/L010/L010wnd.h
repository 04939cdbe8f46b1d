#pragma once
// TL010WndFrm: "L010", the hidden host of the data conversion dialog. It
// refuses on a computer that does not hold the data, shows the dialog
// modally and closes when the dialog closes.

#include "tools/LauncherWnd.h"

class TL010WndFrm : public TLauncherWnd
{
    Q_OBJECT

public:
    explicit TL010WndFrm(QWidget *owner = nullptr);
    ~TL010WndFrm() override;

protected:
    void RunTool() override;
};
