#pragma once
// TD030WndFrm: the window of "D030", a launch panel built from its generated
// screen (see TScreenHostWnd).

#include "platform/screen/ScreenHostWnd.h"

class TD030WndFrm : public TScreenHostWnd
{
    Q_OBJECT

public:
    explicit TD030WndFrm(QWidget *owner = nullptr);
    ~TD030WndFrm() override;
};
