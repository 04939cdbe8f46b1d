/*
 * Finds the printer picture and places it in a dialog's panel. Attach calls Load, which takes the
 * given folder or looks up the installed one, tries the icon file there and falls back to the
 * built-in resource.
 */
#include "platform/print/PrinterPicture.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

namespace printerpicture
{

namespace
{
constexpr int kPanel = 40;
constexpr int kPicture = 38;

// The edition's install folder (name-table index 5, value InstallFolder), else the program's.
QString installedFolder()
{
    QString key, folder;
    // A failed read clears folder, so the fallback below applies just as it does for a blank
    // value.
    if (TNameMgr::Instance()->GetName(5, key)
        && TRegMgr().GetString(key, QStringLiteral("InstallFolder"), folder) != TRegMgr::Ok)
        folder.clear();
    return folder.trimmed().isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}
} // namespace

QPixmap Load(const QString &installFolder)
{
    const QString folder = installFolder.isEmpty() ? installedFolder() : installFolder;
    // Folders written either way on a case-sensitive file system.
    for (const char *sub : { "bmp", "Bmp" }) {
        const QString file = QDir(folder).filePath(QLatin1String(sub) + QStringLiteral("/Printer.ico"));
        if (!QFileInfo(file).isFile())
            continue;
        // A file can exist and still not decode; the loop then goes on to the other spelling.
        QPixmap p(file);
        if (!p.isNull())
            return p;
    }
    return QPixmap(QStringLiteral(":/bmp/Printer.png"));
}

QLabel *Attach(QWidget *panel, const QString &installFolder)
{
    if (!panel)
        return nullptr;
    panel->setFixedSize(kPanel, kPanel);
    if (auto *frame = qobject_cast<QFrame *>(panel))
        frame->setFrameShape(QFrame::NoFrame);
    panel->setEnabled(false);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("PrinterPicture"));
    picture->setGeometry(0, 0, kPicture, kPicture);
    const QPixmap p = Load(installFolder);
    // The aspect ratio is kept: a 64 x 32 picture becomes 38 x 19.
    if (!p.isNull())
        picture->setPixmap(p.scaled(kPicture, kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A child added to a panel already on screen stays hidden until it is shown explicitly.
    picture->show();
    return picture;
}

} // namespace printerpicture
