/*
 * Turns the engine's PDF into finished output files, either whole (Finish) or by page ranges
 * (Split). Both fill a NamelessFile made by For and end with Publish, the step that puts the
 * result under its target name. Bytes reach a file through its QFile or through a qpdf stream on
 * the same descriptor, so Flush has to close the QFile before such a stream is used. Finish and
 * Split turn exceptions into an error text and false.
 */
#include "platform/print/PdfPost.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

// Our code holds qpdf objects in std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdfpost
{
namespace
{

QString hiddenBeside(const QString &dest)
{
    const QFileInfo info(dest);
    return info.dir().filePath(QStringLiteral(".%1.part%2")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
}

// A nameless file in the folder, or -1 where the file system has none.
int openNameless(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

// A stdio stream of its own over the file (qpdf's reads and writes), from its start.
FILE *streamOf(int fd, const char *mode)
{
    // The duplicate lets the stream be closed without closing the NamelessFile's handle. Both
    // share one file position, so the rewind below is needed after earlier writing or reading.
    const int own = ::dup(fd);
    if (own < 0)
        throw std::runtime_error("cannot reach the file");
    FILE *f = ::fdopen(own, mode);
    if (!f) {
        ::close(own);
        throw std::runtime_error("cannot reach the file");
    }
    std::rewind(f);
    return f;
}

void writeTo(QPDF &pdf, NamelessFile &out, const QString &password)
{
    // QPDFWriter keeps the passwords as pointers until write().
    const QByteArray user = password.toUtf8();
    // The owner password is random: nobody can lift the restrictions.
    const QByteArray owner = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    QPDFWriter w(pdf, "output", streamOf(out.Handle(), "wb"), true);
    w.setStaticID(false);
    if (!password.isEmpty()) {
        w.setR6EncryptionParameters(
            user.constData(), owner.constData(), true, true, true, true, true, true, qpdf_r3p_full, true);
    }
    w.write();
}

void readFrom(QPDF &pdf, NamelessFile &src)
{
    // Bytes still buffered in the QFile would be missing from what qpdf reads through the handle.
    if (!src.Flush())
        throw std::runtime_error("cannot read the engine's output");
    pdf.processFile("job", streamOf(src.Handle(), "rb"), true);
}

} // namespace

std::unique_ptr<NamelessFile> NamelessFile::Scratch(QString &error)
{
    std::unique_ptr<NamelessFile> f(new NamelessFile);
    const QString folder = QDir::tempPath();
    f->m_fd = openNameless(folder);
    if (f->m_fd < 0) {
        // No nameless files here: a named one, unlinked before anything is in it.
        QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("fdk-job.XXXXXX")));
        // mkostemp replaces the X's in name with the name it chose, and unlink needs that result.
        f->m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (f->m_fd >= 0)
            ::unlink(name.constData());
    }
    // DontCloseHandle leaves the descriptor to the destructor, so it stays usable after Flush
    // closes the QFile.
    if (f->m_fd < 0 || !f->m_file.open(f->m_fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
        error = QStringLiteral("cannot write in the temporary folder");
        return nullptr;
    }
    return f;
}

std::unique_ptr<NamelessFile> NamelessFile::For(const QString &dest, QString &error)
{
    std::unique_ptr<NamelessFile> f(new NamelessFile);
    f->m_dest = dest;
    const QString folder = QFileInfo(dest).absolutePath();
    f->m_fd = QFileInfo(folder).isDir() ? openNameless(folder) : -1;
    if (f->m_fd < 0 && QFileInfo(folder).isDir()) {
        f->m_named = hiddenBeside(dest);
        // O_EXCL fails on an existing name, so another file is not opened or overwritten here.
        f->m_fd = ::open(QFile::encodeName(f->m_named).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC,
            S_IRUSR | S_IWUSR);
        // Without this the destructor would unlink a name that this object did not create.
        if (f->m_fd < 0)
            f->m_named.clear();
    }
    if (f->m_fd < 0 || !f->m_file.open(f->m_fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
        error = QStringLiteral("cannot write %1").arg(QFileInfo(dest).fileName());
        return nullptr;
    }
    return f;
}

NamelessFile::~NamelessFile()
{
    // Closing the QFile first lets it write its buffer while the descriptor is still open.
    m_file.close();
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_named.isEmpty())
        ::unlink(QFile::encodeName(m_named).constData());
}

bool NamelessFile::Flush()
{
    // The device is not opened again after this. A second call, such as the one Publish makes,
    // then checks the handle alone.
    if (m_file.isOpen()) {
        const bool ok = m_file.flush();
        m_file.close();
        if (!ok)
            return false;
    }
    return m_fd >= 0;
}

bool NamelessFile::Publish(QString &error)
{
    // The error is set in advance and cleared at the end, so the early returns already carry it.
    // The fsync comes before any naming, so that the target name does not appear for content that
    // has not reached the disk.
    error = QStringLiteral("cannot write %1").arg(QFileInfo(m_dest).fileName());
    if (m_dest.isEmpty() || !Flush() || ::fsync(m_fd) != 0)
        return false;
    if (m_named.isEmpty()) {
        // A name beside the target first (a link cannot replace a file), then the target's.
        const QString named = hiddenBeside(m_dest);
        const QByteArray to = QFile::encodeName(named);
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
        // The first form needs a privilege on Linux; the second goes through /proc and works
        // without it.
        if (::linkat(m_fd, "", AT_FDCWD, to.constData(), AT_EMPTY_PATH) != 0
            && ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
        // From here the destructor removes the link if the rename fails.
        m_named = named;
    }
    if (::rename(QFile::encodeName(m_named).constData(), QFile::encodeName(m_dest).constData()) != 0)
        return false; // the destructor removes the hidden name
    m_named.clear();
    error.clear();
    return true;
}

bool Finish(NamelessFile &src, const QString &dest, const QString &password, QString &error)
{
    try {
        std::unique_ptr<NamelessFile> out = NamelessFile::For(dest, error);
        if (!out)
            return false;
        if (password.isEmpty()) {
            // Nothing to add: the file goes in as written.
            if (!src.Flush() || ::lseek(src.Handle(), 0, SEEK_SET) != 0) {
                error = QStringLiteral("cannot read the engine's output");
                return false;
            }
            QFile in;
            if (!in.open(src.Handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                error = QStringLiteral("cannot read the engine's output");
                return false;
            }
            // Copies in pieces of up to 65536 bytes: 150000 bytes take two full ones and one of
            // 18928. An empty piece before the end means a failed read and ends the loop with an
            // error.
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 16);
                if (chunk.isEmpty() || out->Device()->write(chunk) != chunk.size()) {
                    error = QStringLiteral("cannot write %1").arg(QFileInfo(dest).fileName());
                    return false;
                }
            }
        } else {
            QPDF pdf;
            readFrom(pdf, src);
            (void)out->Flush();
            writeTo(pdf, *out, password);
        }
        return out->Publish(error);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
}

bool Split(NamelessFile &src, const QList<Range> &ranges, const QString &password, QString &error)
{
    try {
        // The pages added to the outputs still draw on this object, so it must outlive the writeTo
        // calls below.
        QPDF in;
        readFrom(in, src);
        const auto pages = QPDFPageDocumentHelper(in).getAllPages();
        // In a document of 5 pages, 3-6 is refused, and so are 0-2 and 4-3.
        for (const Range &r : ranges) {
            if (r.file.isEmpty() || r.first < 1 || r.last < r.first || r.last > int(pages.size())) {
                error = QStringLiteral("page range %1-%2 outside the document").arg(r.first).arg(r.last);
                return false;
            }
        }
        for (const Range &r : ranges) {
            QPDF out;
            out.emptyPDF();
            QPDFPageDocumentHelper helper(out);
            // Ranges count from 1 and the vector from 0. The false appends each page at the end,
            // which keeps the page order.
            for (int i = r.first; i <= r.last; ++i)
                helper.addPage(pages.at(size_t(i - 1)), false);
            std::unique_ptr<NamelessFile> file = NamelessFile::For(r.file, error);
            if (!file)
                return false;
            (void)file->Flush();
            writeTo(out, *file, password);
            // Files of earlier ranges are already in place when a later one fails.
            if (!file->Publish(error))
                return false;
        }
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

int PageCount(const QString &file, const QString &password)
{
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(file).constData(), password.isEmpty() ? nullptr : password.toUtf8().constData());
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (...) {
        return 0;
    }
}

} // namespace pdfpost
