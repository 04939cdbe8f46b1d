#pragma once
// The heading of every calendar of the program in the Japanese order: year
// first with "年", then the month ("2026年 12月"), as Japanese calendars show
// it; Qt's own calendar puts the month first whatever the locale.

#include <QObject>

class QCalendarWidget;

class TJaCalendar : public QObject
{
    Q_OBJECT

public:
    // Once per application.
    static void Install();
    // Arranges one calendar (done by Install for every calendar when it is shown).
    static void Arrange(QCalendarWidget *calendar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
