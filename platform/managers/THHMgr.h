#pragma once
// Help topics.
//
// A topic of the original help file ("::/D/D040.htm") is the file
// help/D/D040.htm under the install folder, opened with the desktop's
// browser. A topic that is not installed opens the page bundled with the
// program (copied from ":/help/D/D040.htm" into the cache folder), when there
// is one. A topic whose path is not plain (absolute, "..", odd characters, not
// .htm/.html) or that has no page opens nothing and says so ("0000N_NO_HELP"),
// never silently.

#include <QString>
#include <QUrl>

#include <functional>

class THHMgr
{
public:
    static THHMgr *Instance();
    static void Release();

    // Takes the install folder from the edition's settings (name-table index 5,
    // value InstallFolder), else the program's folder.
    bool Initiate();
    void Terminate();

    // 1 when the topic was opened, 0 when not (a message then says why).
    int OpenTopicEx(const QString &topic);

    // The help file of a topic under the install folder; empty when the topic is not plain.
    static QString TopicFile(const QString &installFolder, const QString &topic);
    // A topic not installed is opened from the copy built into the program
    // (resources help/...), written to the user's cache folder; empty when
    // the program has none.
    static QString EmbeddedTopicFile(const QString &topic);

    void SetInstallFolder(const QString &folder) { m_installFolder = folder; }
    QString InstallFolder() const { return m_installFolder; }

    // Shows a page (a file: or qrc: URL); the program sets its help window here,
    // tests a recorder. Null: installed files go to the desktop's browser and
    // bundled pages open nothing.
    static void SetOpener(std::function<bool(const QUrl &)> opener);

private:
    THHMgr() = default;

    bool m_initiated = false;
    QString m_installFolder;
};
