#pragma once
// Help topics.
//
// A topic of the original help file ("::/D/D040.htm") is the file
// help/D/D040.htm under the install folder, opened with the desktop's
// browser (or the program's built-in copy when it is not installed). A
// topic whose path is not plain (absolute, "..", odd characters,
// not .htm/.html) or whose file is not installed opens nothing.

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

    // 1 when the topic was opened, 0 when not.
    int OpenTopicEx(const QString &topic);

    // The help file of a topic under the install folder; empty when the topic is not plain.
    static QString TopicFile(const QString &installFolder, const QString &topic);
    // A topic not installed is opened from the copy built into the program
    // (resources help/...), written to the user's cache folder; empty when
    // the program has none.
    static QString EmbeddedTopicFile(const QString &topic);

    void SetInstallFolder(const QString &folder) { m_installFolder = folder; }
    QString InstallFolder() const { return m_installFolder; }

    // Test seam: opens the URL instead of QDesktopServices (null = QDesktopServices).
    static void SetOpener(std::function<bool(const QUrl &)> opener);

private:
    THHMgr() = default;

    bool m_initiated = false;
    QString m_installFolder;
};
