#pragma once
// Work on the PDF that the engine wrote: a password, and a split into one
// file per page range (qpdf).
//
// Nothing unfinished is left behind, however a run ends: the engine writes
// into a file without a name (NamelessFile::Scratch), which the system frees
// when the process ends, killed or not; an output file is written nameless in
// its target's folder too and gets its name only once complete. So a PDF that
// gets a password is never reachable by a path unencrypted.

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace pdfpost
{

struct Range {
    QString file;
    int first = 0; // 1-based, inclusive
    int last = 0;
};

// A file (0600) that has no name while it is written (O_TMPFILE). Where the
// file system has no such files, a scratch file is unlinked at once and an
// output is written under a hidden name beside its target and removed unless
// it was given the target's name.
class NamelessFile
{
public:
    // In the temporary folder; it never gets a name.
    [[nodiscard]] static std::unique_ptr<NamelessFile> Scratch(QString &error);
    // In dest's folder; Publish() gives it dest's name (replacing a file there).
    [[nodiscard]] static std::unique_ptr<NamelessFile> For(const QString &dest, QString &error);
    ~NamelessFile();
    NamelessFile(const NamelessFile &) = delete;
    NamelessFile &operator=(const NamelessFile &) = delete;

    // The file to write to (open for reading and writing).
    QFile *Device() { return &m_file; }
    // Writes out what the device holds; the handle is then the file's.
    [[nodiscard]] bool Flush();
    int Handle() const { return m_fd; }
    [[nodiscard]] bool Publish(QString &error);

private:
    NamelessFile() = default;
    int m_fd = -1;
    QString m_dest;
    QString m_named; // the hidden name where the file system has no nameless files
    QFile m_file;
};

// Writes src (as the engine wrote it) to dest, encrypted (AES-256) with the password when one is given.
[[nodiscard]] bool Finish(NamelessFile &src, const QString &dest, const QString &password, QString &error);
// One file per range; ranges outside the document are refused before anything is written.
[[nodiscard]] bool Split(NamelessFile &src, const QList<Range> &ranges, const QString &password, QString &error);
// Pages of a PDF (0 when it cannot be read); for tests and checks.
int PageCount(const QString &file, const QString &password = QString());

} // namespace pdfpost
