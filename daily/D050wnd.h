#pragma once
// TD050WndFrm: the window of "D050", a launch panel built from its generated
// screen (see TScreenHostWnd).

#include "platform/screen/ScreenHostWnd.h"

class TD050WndFrm : public TScreenHostWnd
{
    Q_OBJECT

public:
    explicit TD050WndFrm(QWidget *owner = nullptr);
    ~TD050WndFrm() override;
};
