/*
 * Paints the background of an MDI area: plain white, a monthly picture or the user's own picture,
 * tiled or centred. The constructor reads the settings once, settles the picture file and loads
 * it, then installs the object as event filter on the area's viewport. Each paint event of the
 * viewport then goes through Paint, whose false result leaves the drawing to the area itself.
 * Settings changed later need a new object.
 */
#include "shell/Bkground.h"

#include "platform/managers/TEnvMgr.h"
#include "shell/InstallEnv.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QPainter>
#include <QPalette>

TBackGround::TBackGround(QMdiArea *area, int month)
    : QObject(area)
    , m_area(area)
{
    StENV env;
    TEnvMgr::Instance()->GetEnvData(env);
    m_mode = env.iBackMode;
    m_tile = env.iBackTile;
    // A month outside 1 to 12, such as 0, selects the current month.
    if (month < 1 || month > 12)
        month = QDate::currentDate().month();
    QString programFolder = QCoreApplication::applicationDirPath();
    QString install;
    if (ReadSetting(QStringLiteral("InstallFolder"), &install) && !install.trimmed().isEmpty())
        programFolder = install.trimmed();
    programFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!programFolder.endsWith(QLatin1Char('/')))
        programFolder += QLatin1Char('/');
    m_file = PictureFileOf(m_mode, month, programFolder);
    if (m_file.isEmpty()) {
        // The user's picture: save slot 6, else the installation's setting.
        QString chosen;
        if (!LoadTextSlot(6, &chosen) || chosen.trimmed().isEmpty()) {
            if (!ReadSetting(QStringLiteral("BackGroundBmp"), &chosen))
                chosen.clear();
        }
        m_file = chosen.trimmed();
    }
    // Without a readable file the picture stays null, and Paint declines modes 3 and 4.
    if (!m_file.isEmpty() && QFileInfo(m_file).isFile())
        m_picture.load(m_file);
    if (m_area) {
        m_viewport = m_area->viewport();
        m_viewport->installEventFilter(this);
        m_viewport->update();
    }
}

TBackGround::~TBackGround()
{
    // The area frees its viewport before its children when it goes.
    if (m_viewport) {
        m_viewport->removeEventFilter(this);
        m_viewport->update();
    }
}

QString TBackGround::PictureFileOf(int mode, int month, const QString &programFolder)
{
    // Month 3 gives bmp/BackGr03.bmp; an empty result sends the constructor to the user's picture.
    if (mode == 4)
        return programFolder + QStringLiteral("bmp/BackGr%1.bmp").arg(month, 2, 10, QLatin1Char('0'));
    return QString();
}

bool TBackGround::Paint(QPainter &painter, const QRect &rect) const
{
    if (m_mode == 1) {
        painter.fillRect(rect, Qt::white);
        return true;
    }
    if ((m_mode != 3 && m_mode != 4) || m_picture.isNull())
        return false;
    const int w = m_picture.width();
    const int h = m_picture.height();
    if (w <= 0 || h <= 0)
        return false;
    if (m_tile == 1) {
        painter.drawTiledPixmap(rect, m_picture);
    } else {
        // Fills the margins around a smaller picture: 600 pixels wide in 1000 starts at x = 200.
        // Offsets count from 0, so rect must start at the origin.
        painter.fillRect(rect, QApplication::palette().color(QPalette::Button));
        // A picture larger than the area starts at its top-left corner.
        painter.drawPixmap(qMax(0, (rect.width() - w) / 2), qMax(0, (rect.height() - h) / 2), m_picture);
    }
    return true;
}

bool TBackGround::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewport && watched == m_viewport && event->type() == QEvent::Paint) {
        // The painter ends with this block, before the area's normal handling paints the same
        // viewport.
        QPainter painter(m_viewport);
        if (Paint(painter, m_viewport->rect()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
