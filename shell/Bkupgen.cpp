// Generations of the backup at exit.
//
// Two schemes, chosen by the user's generations setting:
//   n >= 1  "QBK_<db>_<yyyymmdd>.<ext>" in the backup folder; at most n kept,
//           the oldest one removed per run.
//   n <= 0  daily files "<db>_<yyyymmdd>.<ext>" in "qMente", weekly ones in
//           "qMente/W", monthly ones in "qMente/M": more than seven daily files
//           move the oldest into W (or drop it when W already holds its week),
//           more than four weekly ones move the oldest into M (or drop it when
//           M already holds its month), more than six monthly ones drop the oldest.
// Only names of exactly that shape are listed, so files of other databases
// and anything else in the folders are never touched. A run moves or removes
// at most one file per level, and only after the new backup is complete.

#include "shell/Bkupproc.h"

#include "base/StdFunc.h"
#include "platform/win/PrivateFolder.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The scheme of a generation path: its folder, the name before the date and the extension.
struct Scheme {
    QString folder;
    QString prefix;
    QString ext;

    explicit Scheme(const QString &path)
    {
        const QFileInfo fi(path);
        folder = fi.absolutePath();
        ext = fi.suffix();
        const QString base = fi.completeBaseName();
        prefix = base.left(qMax(0, base.size() - 8));
    }

    // Names of the scheme in a folder, sorted ascending (case-insensitive).
    QStringList list(const QString &dir) const
    {
        const QRegularExpression shape(QStringLiteral("^%1\\d{8}\\.%2$")
                .arg(QRegularExpression::escape(prefix), QRegularExpression::escape(ext)),
            QRegularExpression::CaseInsensitiveOption);
        QStringList names;
        const QStringList all = QDir(dir).entryList(QDir::Files);
        for (const QString &n : all) {
            if (shape.match(n).hasMatch())
                names << n;
        }
        sortNames(names);
        return names;
    }

    static void sortNames(QStringList &names)
    {
        std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }

    QDate dateOf(const QString &name) const
    {
        return QDate::fromString(name.mid(prefix.size(), 8), QStringLiteral("yyyyMMdd"));
    }
};

bool moveInto(const QString &from, const QString &toFolder, const QString &name)
{
    QDir().mkpath(toFolder);
    const QString target = toFolder + QLatin1Char('/') + name;
    QFile::remove(target);
    return QFile::rename(from, target);
}

} // namespace

void TAutoBackup::MakeFileName(const QString &dbName, QString &fileName, QString &folder, int mode)
{
    fileName.clear();
    TBkupProc proc;
    if (!proc.LoadBackupFolder(folder))
        qCDebug(lcShell) << "automatic backup: no backup folder set";
    const QString ext = NameOf(nameidx::ShortName);
    if (ext.isEmpty())
        return;
    const QString today = dateText(TBkupProc::Now().date());
    QString usable = folder;
    if (mode == 0) {
        fileName = QStringLiteral("%1qMente/%2_%3.%4").arg(TStdFunc::WithSlash(usable), dbName, today, ext);
    } else {
        // A folder that cannot be used falls back to the user folder, once.
        const QString userFolder = NameOf(nameidx::UserFolder);
        bool triedUserFolder = false;
        while (true) {
            if (usable.isEmpty()) {
                if (triedUserFolder || userFolder.isEmpty())
                    return;
                usable = userFolder;
                triedUserFolder = true;
            }
            if (QDir::isAbsolutePath(usable) && (QFileInfo(usable).isDir() || win::EnsurePrivateFolder(usable)))
                break;
            usable.clear();
        }
        fileName = QStringLiteral("%1QBK_%2_%3.%4").arg(TStdFunc::WithSlash(usable), dbName, today, ext);
    }
    TBkupProc saver;
    if (!saver.SaveBackupFolder(usable))
        fileName.clear();
}

void TAutoBackup::MakeDefaultFileName(const QString &dbName, QString &fileName)
{
    fileName.clear();
    const QString data = NameOf(nameidx::DataFolder);
    const QString ext = NameOf(nameidx::ShortName);
    if (data.isEmpty() || ext.isEmpty())
        return;
    fileName = QStringLiteral("%1qMente/%2_%3.%4").arg(TStdFunc::WithSlash(data), dbName, dateText(TBkupProc::Now().date()), ext);
}

int TAutoBackup::RotateDaily(const QString &generationPath, QStringList &weekly)
{
    weekly.clear();
    const Scheme s(generationPath);
    const QStringList daily = s.list(s.folder);
    if (daily.size() <= 7)
        return 0;
    const QString weekFolder = s.folder + QStringLiteral("/W");
    weekly = s.list(weekFolder);
    const QString oldest = daily.first();
    const QDate d0 = s.dateOf(oldest);
    QDate from;
    QDate to;
    if (!weekly.isEmpty()) {
        const QDate dw = s.dateOf(weekly.last());
        const int w = dw.dayOfWeek() % 7 + 1; // Sunday 1 … Saturday 7
        from = dw.addDays(-w - 1);
        to = dw.addDays(-w + 6);
    } else {
        from = d0.addDays(-30);
        to = d0.addDays(-23);
    }
    const QString path = s.folder + QLatin1Char('/') + oldest;
    if (d0.isValid() && from.isValid() && d0 >= from && d0 <= to) {
        QFile::remove(path);
        return 0;
    }
    if (!moveInto(path, weekFolder, oldest))
        qCWarning(lcShell) << "automatic backup: weekly generation not kept";
    weekly << oldest;
    return 1;
}

int TAutoBackup::RotateWeekly(const QString &generationPath, QStringList &weekly, QStringList &monthly)
{
    monthly.clear();
    Scheme::sortNames(weekly);
    if (weekly.size() <= 4)
        return 0;
    const Scheme s(generationPath);
    const QString monthFolder = s.folder + QStringLiteral("/M");
    monthly = s.list(monthFolder);
    const QString oldest = weekly.first();
    const QDate d = s.dateOf(oldest);
    const QString path = s.folder + QStringLiteral("/W/") + oldest;
    if (!monthly.isEmpty()) {
        const QDate m = s.dateOf(monthly.last());
        if (d.isValid() && m.isValid() && d.year() == m.year() && d.month() == m.month()) {
            QFile::remove(path);
            return 0;
        }
    }
    if (!moveInto(path, monthFolder, oldest))
        qCWarning(lcShell) << "automatic backup: monthly generation not kept";
    monthly << oldest;
    return 1;
}

void TAutoBackup::PruneMonthly(const QString &generationPath, QStringList &monthly)
{
    Scheme::sortNames(monthly);
    if (monthly.size() > 6) {
        const Scheme s(generationPath);
        QFile::remove(s.folder + QStringLiteral("/M/") + monthly.first());
    }
}

bool TAutoBackup::PruneGenerations(const QString &generationPath, int generations)
{
    const Scheme s(generationPath);
    const QStringList files = s.list(s.folder);
    if (generations < files.size())
        QFile::remove(s.folder + QLatin1Char('/') + files.first());
    return true;
}
