// The splash window's picture and the background of the MDI area.

#include "ShellTestEnv.h"

#include "platform/managers/TEnvMgr.h"
#include "shell/Bkground.h"
#include "shell/Initfrm.h"

#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>

namespace
{

// Without "Lan" the plain picture is taken. With it, the package type "Server" or an empty one
// gives the _s picture and the other types tried here the _c picture; the comparison minds case,
// so "server" counts as a client.
TEST(SplashPicture, EditionAndMachineChooseThePicture)
{
    struct Case {
        const char *lan;
        QString packageType;
        const char *file;
    };
    // clang-format off
    const Case cases[] = {
        { "",    QStringLiteral("Server"), "bmp/Splash.bmp"   },
        { "Lan", QStringLiteral("Server"), "bmp/Splash_s.bmp" },
        { "Lan", QStringLiteral("Client"), "bmp/Splash_c.bmp" },
        { "Lan", QStringLiteral("server"), "bmp/Splash_c.bmp" },
        { "Lan", QString(),                "bmp/Splash_s.bmp" }, // no PackageType: the server
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lan) + "/" + c.packageType.toStdString());
        EXPECT_EQ(TInitForm::PictureFile(QString::fromUtf8(c.lan), c.packageType), QString::fromUtf8(c.file));
    }
}

// The pictures are flat colours written as real files below the test's install folder, so a single
// pixel tells what was painted.
class ScreenPictureTest : public ShellTestEnv
{
protected:
    QString Picture(const QString &relative, const QSize &size, QColor colour)
    {
        const QString file = path("install/") + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(file, "BMP"));
        return file;
    }

    // The settings are saved and then loaded again, and the tests make a new TBackGround after
    // each change of mode.
    void Env(int mode, int tile)
    {
        StENV env;
        env.iBackMode = mode;
        env.iBackTile = tile;
        ASSERT_TRUE(TEnvMgr::Instance()->SaveEnvData(1, env));
        ASSERT_TRUE(TEnvMgr::Instance()->ReLoad(1));
    }

    // Paint() answers false when it leaves the area alone; blue then stands for the area's own
    // background. Black pixels would mean that Paint() claimed the job but left gaps.
    static QImage Painted(const TBackGround &bg, const QSize &size)
    {
        QImage out(size, QImage::Format_RGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        if (!bg.Paint(p, QRect(QPoint(0, 0), size)))
            out.fill(Qt::blue); // the area's own background
        return out;
    }
};

TEST_F(ScreenPictureTest, SplashTakesThePictureFileAndStretchesIt)
{
    {
        TInitForm built(QStringLiteral("販売管理"));
        EXPECT_FALSE(built.PictureFromFile());
        EXPECT_EQ(QSize(380, 250), built.size());
        EXPECT_FALSE(built.Picture()->pixmap().isNull()) << "the built-in picture";
    }
    // The file has to be there before the splash is built, since the constructor already decides
    // between the file and the built-in picture.
    Picture(QStringLiteral("bmp/Splash.bmp"), QSize(320, 225), Qt::red);
    TInitForm splash(QStringLiteral("販売管理"));
    EXPECT_TRUE(splash.PictureFromFile());
    EXPECT_TRUE(splash.Picture()->hasScaledContents());
}

TEST_F(ScreenPictureTest, BackgroundModes)
{
    MakeDatabases();
    QMdiArea area;
    area.resize(200, 100);

    Env(1, 1);
    EXPECT_EQ(QColor(Qt::white), Painted(TBackGround(&area), QSize(200, 100)).pixelColor(50, 50));

    Env(2, 1);
    EXPECT_EQ(QColor(Qt::blue), Painted(TBackGround(&area), QSize(200, 100)).pixelColor(50, 50));

    // The month's picture, from the bmp folder of the program.
    EXPECT_EQ(TBackGround::PictureFileOf(4, 5, QStringLiteral("/opt/fdk/")), QStringLiteral("/opt/fdk/bmp/BackGr05.bmp"));
    // Month 5 is handed to the constructor and gives BackGr05.bmp, with two digits, so the result
    // does not hang on today's date.
    Env(4, 1);
    EXPECT_EQ(QColor(Qt::blue), Painted(TBackGround(&area, 5), QSize(200, 100)).pixelColor(50, 50))
        << "a missing picture behaves as mode 2";
    Picture(QStringLiteral("bmp/BackGr05.bmp"), QSize(30, 20), Qt::green);
    {
        TBackGround bg(&area, 5);
        EXPECT_EQ(bg.PictureFile(), path("install/bmp/BackGr05.bmp"));
        // Tiles of 30 by 20 put the pixel 195, 95 in the seventh column (from 180) and the fifth
        // row (from 80), which a single copy would not reach.
        const QImage tiled = Painted(bg, QSize(200, 100));
        EXPECT_EQ(QColor(Qt::green), tiled.pixelColor(195, 95)) << "tiled over the whole area";
    }

    // The user's picture (save slot 6), centred on the button face.
    const QString mine = Picture(QStringLiteral("mine.bmp"), QSize(20, 20), Qt::red);
    ASSERT_TRUE(SaveTextSlot(6, mine));
    Env(3, 0);
    // The area's size comes with Paint(), so one object serves both sizes below. A 20 by 20
    // picture centred in 200 by 100 covers x 90 to 109 and y 40 to 59.
    TBackGround centred(&area);
    const QImage c = Painted(centred, QSize(200, 100));
    EXPECT_EQ(QColor(Qt::red), c.pixelColor(100, 50));
    EXPECT_NE(QColor(Qt::red), c.pixelColor(5, 5));
    // Larger than the area: from the top-left corner.
    const QImage small = Painted(centred, QSize(10, 10));
    EXPECT_EQ(QColor(Qt::red), small.pixelColor(0, 0));
}

} // namespace

#include "shell/JaCalendar.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QToolButton>

namespace
{

TEST(JapaneseCalendar, YearFirstWithItsMarkAndSundayFirst)
{
    ShellTestApp();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QCalendarWidget calendar;
    calendar.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    calendar.setSelectedDate(QDate(2026, 12, 13));
    TJaCalendar::Arrange(&calendar);
    calendar.show();
    // These are the object names Qt gives the buttons of its navigation bar; the ASSERT below
    // stops the test if a button is not found under them.
    auto *year = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(year && month);
    EXPECT_EQ(year->text(), QStringLiteral("2026年"));
    auto *layout = qobject_cast<QHBoxLayout *>(year->parentWidget()->layout());
    ASSERT_TRUE(layout);
    EXPECT_LT(layout->indexOf(year), layout->indexOf(month)) << "年 before 月";
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    // Qt writes the plain year on the button when the page changes, so the mark has to be put back
    // after that. The events are run first to give a queued update its turn.
    calendar.setCurrentPage(2027, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(year->text(), QStringLiteral("2027年"));
    // The default locale is process-wide, so it is set back to C for later tests.
    QLocale::setDefault(QLocale::c());
}

} // namespace
