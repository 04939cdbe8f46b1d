#pragma once
// Chooses an entry of a drop-down list as the operator does with the keys:
// Alt+Down opens the list, Home and Down go to the entry, Enter takes it
// (Up and Down on a closed list move between the controls of a form).

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/Patience.h"

namespace fdktest
{

inline void ChooseByKeys(QComboBox *c, int index)
{
    ASSERT_NE(c, nullptr);
    ASSERT_GE(index, 0);
    QApplication::setActiveWindow(c->window());
    c->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *list = c->view();
    for (int i = 0; i < fdktest::kPatienceMs / 5 && !list->isVisible(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(list->isVisible()) << "the list opens";
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(c->currentIndex(), index);
}

} // namespace fdktest
