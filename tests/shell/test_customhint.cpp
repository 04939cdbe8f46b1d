/*
 * Sends tool-tip events to TCustomHint, once through the filter installed on the application and
 * once by calling eventFilter directly.
 */
#include "shell/CustomHint.h"

#include "tests/shell/ShellTestEnv.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

TEST(CustomHint, ShowsTheWidgetsTipAndInstallsOnce)
{
    ShellTestApp();
    TCustomHint::Install();
    TCustomHint::Install();
    // Install is called twice above, yet the application must own a single filter object, so a
    // repeated call adds nothing.
    EXPECT_EQ(qApp->findChildren<TCustomHint *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    QLabel label(QStringLiteral("見積入力"));
    label.setToolTip(QStringLiteral("見積伝票を入力します"));
    label.show();
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), label.toolTip());
    QToolTip::hideText();
}

TEST(CustomHint, LeavesWidgetsWithoutATipAlone)
{
    ShellTestApp();
    TCustomHint filter;
    QLabel label;
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // False hands the event back to Qt's normal handling, which a label with an empty tip must
    // get.
    EXPECT_FALSE(filter.eventFilter(&label, &tip));
}

} // namespace
