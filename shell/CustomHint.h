#pragma once
// The program's hint window: a tool tip stays up to 30 seconds instead of
// the toolkit's default, so long menu names can be read.

#include <QObject>

class TCustomHint : public QObject
{
    Q_OBJECT

public:
    static constexpr int HintHidePause = 30000; // ms

    explicit TCustomHint(QObject *parent = nullptr);

    // Installs the hint handling on the application (once).
    static void Install();

    bool eventFilter(QObject *watched, QEvent *event) override;
};
