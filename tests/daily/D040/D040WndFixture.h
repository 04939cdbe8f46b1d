#pragma once
// The sales slip window opened from the daily package's entry on the sample
// company, with helpers that type into its real widgets.

#include "daily/D040/D040proc.h"
#include "daily/D040/D040wnd.h"
#include "daily/Dpackmain.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/screen/SurfaceGenerator.h"
#include "platform/screen/TGrid.h"

#include "tests/daily/D040/D040Typing.h"
#include "tests/platform/bizobj/slip/SlipTestEnv.h"
#include "tests/support/SlipWndAccess.h"
#include "tests/support/SlipWndFixture.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

class D040WndTest : public SlipWndTest<TD040WndFrm>
{
protected:
    TD040WndFrm *open() { return openCode(QStringLiteral("D040"), QStringLiteral("売上伝票入力")); }

    static void typeThreeLines(TD040WndFrm *w) { d040typing::typeThreeLines(w); }
    static void clickAkaden(TD040WndFrm *w) { d040typing::clickAkaden(w); }

    long slips() { return scalar(QStringLiteral("SELECT count(*) FROM UrgDnpy")).toLongLong(); }
};
