/*
 * An application-wide event filter catches a calendar widget when it is polished or shown and
 * reorders its navigation bar in place, moving the year button and the year editor ahead of the
 * month button. The parts are found by the object names Qt gives them, and a calendar without them
 * stays as Qt made it. A dynamic property marks a finished calendar, so later show events change
 * nothing. From then on a page-change connection keeps the year caption in step.
 */
#include "shell/JaCalendar.h"

#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace
{

const char *const kArranged = "fdkJaCalendar";

void showYear(QCalendarWidget *calendar)
{
    if (auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")))
        year->setText(QStringLiteral("%1年").arg(calendar->yearShown()));
}

} // namespace

void TJaCalendar::Install()
{
    qApp->installEventFilter(new TJaCalendar(qApp));
}

void TJaCalendar::Arrange(QCalendarWidget *calendar)
{
    if (!calendar || calendar->property(kArranged).toBool())
        return;
    auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QWidget *bar = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    auto *layout = bar ? qobject_cast<QHBoxLayout *>(bar->layout()) : nullptr;
    if (!year || !month || !layout)
        return;
    calendar->setProperty(kArranged, true);
    const int monthAt = layout->indexOf(month);
    const int yearAt = layout->indexOf(year);
    // Taking out the year, which lies behind the month, leaves monthAt valid: with the month at 1
    // and the year at 2, the year goes in at 1 and the month moves to 2.
    if (monthAt >= 0 && yearAt > monthAt) {
        layout->removeWidget(year);
        layout->insertWidget(monthAt, year);
    }
    if (auto *edit = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"))) {
        edit->setSuffix(QStringLiteral("年"));
        const int editAt = layout->indexOf(edit);
        const int monthNow = layout->indexOf(month);
        if (editAt > monthNow && monthNow >= 0) {
            layout->removeWidget(edit);
            layout->insertWidget(monthNow, edit);
        }
    }
    showYear(calendar);
    // Qt writes the bare year again when the page changes.
    QPointer<QCalendarWidget> c(calendar);
    // The caption is set at once and again from a posted call, so it also stands when Qt writes
    // its own text after this slot.
    connect(calendar, &QCalendarWidget::currentPageChanged, calendar, [c] {
        win::PostCall(c, [c] {
            if (c)
                showYear(c);
        });
        if (c)
            showYear(c);
    });
}

bool TJaCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Polish) {
        if (auto *calendar = qobject_cast<QCalendarWidget *>(watched))
            Arrange(calendar);
    }
    return QObject::eventFilter(watched, event);
}
