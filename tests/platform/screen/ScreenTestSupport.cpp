#include "ScreenTestSupport.h"

#include "framework/ZelCommon.h"
#include "tests/support/Patience.h"

#include <QTest>

QApplication *TestApp()
{
    static int argc = 1;
    static char name[] = "test_screen";
    static char *argv[] = { name, nullptr };
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
        ? qobject_cast<QApplication *>(QCoreApplication::instance())
        : new QApplication(argc, argv);
    // Measured in the font the program's screens use.
    static const bool font = (zel::UseScreenFont(), true);
    (void)font;
    return app;
}

QString TestFile(const QString &name)
{
    QString root = qEnvironmentVariable("FDK_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(FDK_TEST_SOURCE_DIR);
    return root + "/tests/platform/screen/" + name;
}

bool ShowActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    return QTest::qWaitForWindowActive(form, fdktest::kPatienceMs);
}

TRecordingForm::TRecordingForm()
    : TZelFormCore(nullptr)
{
    resize(900, 640);
}

QString TRecordingForm::Name(QObject *sender) const
{
    if (!sender)
        return "null";
    return sender->objectName().isEmpty() ? QString(sender->metaObject()->className()) : sender->objectName();
}

void TRecordingForm::Ctrl_Enter(QObject *Sender)
{
    log << QString("Enter(%1)").arg(Name(Sender));
}

void TRecordingForm::Ctrl_Exit(QObject *Sender)
{
    log << QString("Exit(%1)").arg(Name(Sender));
    if (onCtrlExit)
        onCtrlExit(Sender);
}

void TRecordingForm::Ctrl_Change(QObject *Sender)
{
    log << QString("Change(%1)").arg(Name(Sender));
}

void TRecordingForm::Ctrl_Click(QObject *Sender)
{
    log << QString("Click(%1)").arg(Name(Sender));
}

void TRecordingForm::Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    log << QString("KeyDown(%1,%2,%3)").arg(Name(Sender)).arg(Key, 0, 16).arg(int(Shift), 0, 16);
    if (onCtrlKeyDown)
        onCtrlKeyDown(Key);
}

void TRecordingForm::TGrid_CellEnter(QObject *, long Row, long Col)
{
    log << QString("CellEnter(%1,%2)").arg(Row).arg(Col);
    if (onCellEnter)
        onCellEnter(Row, Col);
}

void TRecordingForm::TGrid_CellEscape(QObject *, long Row, long Col, long NewRow, long NewCol)
{
    log << QString("CellEscape(%1,%2,%3,%4)").arg(Row).arg(Col).arg(NewRow).arg(NewCol);
    if (onCellEscape)
        onCellEscape(Row, Col, NewRow, NewCol);
}

void TRecordingForm::TGrid_LineIn(QObject *, const _STGINFO &Info)
{
    log << QString("LineIn(%1,%2)").arg(Info.Line).arg(Info.PrevLine);
}

void TRecordingForm::TGrid_LineOut(QObject *, const _STGINFO &Info)
{
    log << QString("LineOut(%1,%2)").arg(Info.Line).arg(Info.PrevLine);
}

void TRecordingForm::TGrid_RButtonDown(QObject *, long, long)
{
    log << "RButtonDown";
}

void TRecordingForm::TGridLButtonDown(QObject *, long Row, long Col)
{
    log << QString("LButtonDown(%1,%2)").arg(Row).arg(Col);
}

void TRecordingForm::TGrid_BmpDown(QObject *, long Row, long N, long Col)
{
    log << QString("BmpDown(%1,%2,%3)").arg(Row).arg(N).arg(Col);
}

void TRecordingForm::TGrid_VScroll(QObject *, long OldTop, long NewTop)
{
    log << QString("VScroll(%1,%2)").arg(OldTop).arg(NewTop);
}

void TRecordingForm::FunctionBar_KeyDown(QObject *, long Key, long Shift)
{
    log << QString("BarDown(%1,%2)").arg(Key, 0, 16).arg(Shift);
}

void TRecordingForm::FunctionBar_KeyUp(QObject *, long Key, long Shift)
{
    log << QString("BarUp(%1,%2)").arg(Key, 0, 16).arg(Shift);
}

void TRecordingForm::FunctionBar_FuncBarMenuCommand(QObject *, long Command)
{
    log << QString("BarMenu(%1)").arg(Command);
}

void TRecordingForm::TabCtrl_Change(QObject *, long Page)
{
    log << QString("Tab(%1)").arg(Page);
}

void TRecordingForm::ZelComboBox_CloseUp(QObject *Sender)
{
    log << QString("CloseUp(%1)").arg(Name(Sender));
}

QStringList TRecordingForm::Only(const QStringList &prefixes) const
{
    QStringList out;
    for (const QString &e : log) {
        for (const QString &p : prefixes) {
            if (e.startsWith(p)) {
                out << e;
                break;
            }
        }
    }
    return out;
}
