/*
 * Builds the splash window and chooses what it shows. The constructor fixes the size, places the
 * window and then calls Form_Create, which reads the settings, asks PictureFile for the edition's
 * file and falls back to a painted picture when that file gives none. The name table must already
 * be filled, since the LAN marker and the edition key come from it.
 */
#include "shell/Initfrm.h"

#include "shell/InstallEnv.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

QString installFolder()
{
    // Backslashes become slashes and a closing one is added, so "C:\App" gives "C:/App/" and file
    // names can simply be appended. An empty result means there is no folder to look in.
    QString folder;
    if (!ReadSetting(QStringLiteral("InstallFolder"), &folder))
        return QString();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The built-in picture: the program's icon and the package name on a calm ground.
QPixmap builtInPicture(const QString &packageName, const QSize &size)
{
    QPixmap p(size);
    p.fill(QColor(22, 78, 160));
    QPainter painter(&p);
    painter.fillRect(QRect(0, size.height() - 48, size.width(), 48), QColor(240, 244, 250));
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        icon.paint(&painter, QRect(24, 40, 64, 64));
    QFont f = painter.font();
    f.setPixelSize(26);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::white);
    // The text starts 16 pixels right of the icon (24 + 64 + 16 = 104) and, at a width of 380, is
    // 260 wide, which leaves 16 free at the right.
    painter.drawText(QRect(104, 40, size.width() - 120, 64), Qt::AlignVCenter | Qt::AlignLeft, packageName);
    f.setPixelSize(13);
    f.setBold(false);
    painter.setFont(f);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(0, size.height() - 48, size.width(), 48), Qt::AlignCenter,
        QStringLiteral("起動しています。しばらくお待ちください。"));
    return p;
}

} // namespace

TInitForm::TInitForm(const QString &packageName, QWidget *owner)
    : TZelForm(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("InitForm"));
    setFixedSize(kWidth, kHeight);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgBack"));
    m_picture->setScaledContents(true); // a picture of another size is stretched
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_picture);
    // On a free area of 1920 × 1040 at the origin the centres are (959, 519) and (189, 124), so
    // the window goes to (770, 395).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes last because it fills m_picture and paints the built-in picture at the fixed size.
    Form_Create(packageName);
}

QString TInitForm::PictureFile(const QString &lanMarker, const QString &packageType)
{
    if (lanMarker != QLatin1String("Lan"))
        return QStringLiteral("bmp/Splash.bmp");
    // Only a null type counts as not set; an empty but non-null one selects the picture of the
    // other machines.
    const bool server = packageType.isNull() || packageType == QLatin1String("Server");
    return server ? QStringLiteral("bmp/Splash_s.bmp") : QStringLiteral("bmp/Splash_c.bmp");
}

void TInitForm::Form_Create(const QString &packageName)
{
    QString packageType;
    if (!ReadSetting(QStringLiteral("PackageType"), &packageType))
        packageType = QString();
    const QString folder = installFolder();
    const QString file = folder + PictureFile(NameOf(nameidx::LanMarker), packageType);
    QPixmap picture;
    if (!folder.isEmpty() && QFileInfo(file).isFile())
        picture.load(file);
    // A file that exists but cannot be decoded leaves the pixmap null and so also ends in the
    // built-in picture.
    m_fromFile = !picture.isNull();
    m_picture->setPixmap(m_fromFile ? picture : builtInPicture(packageName, size()));

    const QString iconFile = folder + QStringLiteral("bmp/DefIcon.ico");
    if (!folder.isEmpty() && QFileInfo(iconFile).isFile()) {
        const QIcon icon(iconFile);
        if (!icon.isNull() && !icon.availableSizes().isEmpty())
            setWindowIcon(icon);
    }
}
