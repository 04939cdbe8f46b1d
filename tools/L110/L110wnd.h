#pragma once
// TL110WndFrm: the host window of "L110" batch report printing. Its only
// task is to show the scene dialog modally once it is shown, then to close.

#include <QWidget>

class TL110WndFrm : public QWidget
{
    Q_OBJECT

public:
    explicit TL110WndFrm(QWidget *owner = nullptr);
    ~TL110WndFrm() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_started = false;
};
