#pragma once
// TL070WndFrm: the window of "L070", a launch panel built from its generated
// screen (see TScreenHostWnd).

#include "platform/screen/ScreenHostWnd.h"

class TL070WndFrm : public TScreenHostWnd
{
    Q_OBJECT

public:
    explicit TL070WndFrm(QWidget *owner = nullptr);
    ~TL070WndFrm() override;
};
