/*
 * Reads and writes CP932 text files of separated fields, in two ways that share little state. The
 * handle way runs Open, then ReadLine or Write, then Close, around one descriptor and its read
 * buffers; Split cuts a line the caller holds. The loading way keeps a whole file in memory as raw
 * bytes plus row offsets, and cuts and decodes a row when it is asked for. LoadFile finds the
 * separator itself but takes the quote character from the last CheckFile, so CheckFile has to run
 * first where quotes are to be stripped. System failures on the handle way are answered as Windows
 * error numbers, those of loading as short message codes.
 */
#include "base/CsvMgr.h"

#include "base/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// Windows error numbers that win32Error answers beside the ones TCsvMgr itself declares.
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorWriteProtect = 19;
constexpr int kErrorGenFailure = 31;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorFileExists = 80;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorFilenameTooLong = 206;
constexpr int kErrorFileTooLarge = 223;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorCantResolveFilename = 1921;

// Unit of the large reads: LineSource, the read-ahead behind ReadLine and LoadFile all ask for
// this much at once.
constexpr qsizetype kChunk = 64 * 1024;
// A double-byte character can straddle the end of the probe, so IsTextFile must not judge a lead
// byte that comes last.
constexpr int kTextProbeBytes = 255;

// Wider than its name: also reported when a file exists but cannot be opened, is not a regular
// file, or has no dot in its name.
const QString kFileNotFound = QStringLiteral("FILE_NOT_FOUND");
const QString kFileNoData = QStringLiteral("FILE_NO_DATA");
const QString kOutOfMemory = QStringLiteral("0000E_OUTOFMEMORY");

bool parentIsFolder(const QString &path)
{
    const QFileInfo parent(QFileInfo(path).absolutePath());
    return parent.isDir();
}

// The Windows error a caller would have seen for errno after an operation on path.
int win32Error(int err, const QString &path)
{
    switch (err) {
    // No errno at hand still has to come out as a failure, never as 0.
    case 0:
        return kErrorGenFailure;
    case ENOENT:
        // Windows tells a missing file from a missing folder on the way.
        return (!path.isEmpty() && parentIsFolder(path)) ? TCsvMgr::kErrorFileNotFound
                                                         : TCsvMgr::kErrorPathNotFound;
    case ENOTDIR:
        return TCsvMgr::kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
        // EBADF only comes from reading a handle opened for writing or the
        // reverse, which Windows refuses as access denied.
        return TCsvMgr::kErrorAccessDenied;
    case EROFS:
        return kErrorWriteProtect;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case ENOMEM:
        return TCsvMgr::kErrorNotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case EEXIST:
        return kErrorFileExists;
    case ELOOP:
        return kErrorCantResolveFilename;
    case EFBIG:
        return kErrorFileTooLarge;
    case EINVAL:
        return TCsvMgr::kErrorInvalidParameter;
    case EIO:
        return kErrorIoDevice;
    default:
        return kErrorGenFailure;
    }
}

bool nameIsUsable(const QString &path)
{
    // A NUL inside the name would end the C string early: "a", NUL, "b" would open the file "a".
    return !path.isEmpty() && !path.contains(QChar(0));
}

// 0 when the path names a regular file, else the Windows error for it.
int statRegular(const QString &path)
{
    if (path.isEmpty())
        return TCsvMgr::kErrorPathNotFound;
    if (path.contains(QChar(0)))
        return TCsvMgr::kErrorInvalidName;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes. It needs no read permission
    // on the file, so an open can still fail after this answered 0.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return win32Error(errno, path);
    return S_ISREG(st.st_mode) ? 0 : TCsvMgr::kErrorAccessDenied;
}

// A regular file opened for reading, or -1 with the Windows error in *error.
// O_NONBLOCK keeps a FIFO from blocking the open; it is refused right after.
int openForRead(const QString &path, int *error)
{
    *error = 0;
    if (!nameIsUsable(path)) {
        *error = path.isEmpty() ? TCsvMgr::kErrorPathNotFound : TCsvMgr::kErrorInvalidName;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *error = win32Error(errno, path);
        return -1;
    }
    // Checked on the open descriptor rather than on the path, so the file that was tested is the
    // one that gets read.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = TCsvMgr::kErrorAccessDenied;
        return -1;
    }
    return fd;
}

// One read, repeated when a signal interrupts it before any data came. It may return fewer bytes
// than asked, 0 at the end of the file, or -1 with errno set; callers loop where they need more.
ssize_t readSome(int fd, char *dst, size_t max)
{
    ssize_t n;
    do {
        n = ::read(fd, dst, max);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Owns a descriptor for one scope, so that every return path and exception closes it. Copying is
// barred because two owners would close the same number twice.
class FdCloser
{
public:
    explicit FdCloser(int fd)
        : m_fd(fd)
    {
    }
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

// Length of the character at p: 2 for a lead byte followed by a trail byte, else 1.
inline qsizetype charLength(const char *data, qsizetype p, qsizetype size)
{
    if (cp932::isLeadByte(static_cast<unsigned char>(data[p])) && p + 1 < size
        && cp932::isTrailByte(static_cast<unsigned char>(data[p + 1])))
        return 2;
    return 1;
}

inline bool startsAt(const char *data, qsizetype size, qsizetype p, const QByteArray &what)
{
    // The length test comes first and keeps memcmp inside the data. An empty `what` matches at
    // every position, so splitInto checks for emptiness before asking.
    return p + what.size() <= size && std::memcmp(data + p, what.constData(), size_t(what.size())) == 0;
}

// CP932 maps 0x00-0x7F to the same code points, so plain ASCII skips the converter.
QString decodeField(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return cp932::decode(QByteArray(data, size));
    }
    return QString::fromLatin1(data, size);
}

QString decodeLine(const QByteArray &bytes)
{
    return decodeField(bytes.constData(), bytes.size());
}

// The lines of an open file, split at every line feed; a carriage return
// before it is dropped, and so is one that ends the file. A file ending in a
// line end gives no empty line after it.
class LineSource
{
public:
    explicit LineSource(int fd)
        : m_fd(fd)
    {
    }

    // False at the end of the file or on a read error (then error() is set).
    bool next(QByteArray *line)
    {
        for (;;) {
            // A plain byte search is enough: 0x0A is never a trail byte in CP932, so a line feed
            // cannot be half of a character.
            const qsizetype lf = m_buf.indexOf('\n', m_scan);
            if (lf >= 0) {
                take(line, lf, lf + 1);
                return true;
            }
            // What is buffered so far holds no line feed. The next search starts behind it, so a
            // long line is not scanned again for every chunk.
            m_scan = m_buf.size();
            if (m_eof) {
                // At the end of the file the remaining bytes form a last line without a line feed.
                // "a\r\nb" gives "a" and "b"; "a\r\n" leaves nothing and ends here.
                if (m_pos >= m_buf.size())
                    return false;
                take(line, m_buf.size(), m_buf.size());
                return true;
            }
            if (m_pos > 0) {
                // Only an unfinished line is left, so moving it to the front is cheap. m_scan must
                // shift by the same amount to keep pointing at the same byte.
                m_buf.remove(0, m_pos);
                m_scan -= m_pos;
                m_pos = 0;
            }
            const qsizetype old = m_buf.size();
            if (m_buf.capacity() < old + kChunk)
                m_buf.reserve(qMax(old + kChunk, 2 * m_buf.capacity()));
            m_buf.resize(old + kChunk);
            const ssize_t n = readSome(m_fd, m_buf.data() + old, size_t(kChunk));
            // Cut back to the bytes really read before anything else, otherwise the unfilled tail
            // of the chunk would count as file content.
            m_buf.resize(old + qMax<ssize_t>(n, 0));
            if (n < 0) {
                m_error = errno;
                m_eof = true;
                return false;
            }
            if (n == 0)
                m_eof = true;
        }
    }

    // An errno value, 0 while nothing failed; callers turn it into a Windows error themselves.
    int error() const { return m_error; }

private:
    // Hands out the bytes from m_pos to `end` and continues at `next`. The two differ by the line
    // feed, and are equal for a last line that has none.
    void take(QByteArray *line, qsizetype end, qsizetype next)
    {
        qsizetype stop = end;
        // The test against m_pos keeps an empty line from looking at the byte before it, which
        // belongs to the previous line.
        if (stop > m_pos && m_buf.at(stop - 1) == '\r')
            --stop;
        *line = m_buf.mid(m_pos, stop - m_pos);
        m_pos = next;
        m_scan = next;
    }

    int m_fd;
    QByteArray m_buf;
    // Start of the line to be handed out next; bytes before it are already used.
    qsizetype m_pos = 0;
    // Where the search for a line feed resumes, at or behind m_pos.
    qsizetype m_scan = 0;
    bool m_eof = false;
    int m_error = 0;
};

// Trims blanks and control characters at both ends.
QStringView trimControls(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Compares code points, so a full-width space (U+3000) is not trimmed.
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A quoted field becomes the text between its first and last quote character.
QStringView stripQuotes(QStringView field, QChar quote)
{
    const QStringView f = trimControls(field);
    const qsizetype first = f.indexOf(quote);
    // Without a quote character, or with just one, the field comes back trimmed but otherwise
    // whole.
    if (first < 0)
        return f;
    const qsizetype last = f.lastIndexOf(quote);
    if (last <= first)
        return f;
    // Text outside the outer pair is dropped and quotes inside it stay: x'it's'y becomes it's.
    return f.mid(first + 1, last - first - 1);
}

// The fields of one loaded line: cut at every separator (none: one field),
// quotes stripped when a quote character is given.
QStringList rowFields(const QString &text, QChar sep, QChar quote)
{
    QStringList fields;
    const QStringView line(text);
    const auto add = [&](QStringView f) {
        fields.append(quote.isNull() ? f.toString() : stripQuotes(f, quote).toString());
    };
    // A null separator means LoadFile found none in the first line, so each line is a single
    // field.
    if (sep.isNull()) {
        add(line);
        return fields;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = line.indexOf(sep, from);
        if (at < 0)
            break;
        add(line.mid(from, at - from));
        from = at + 1;
    }
    // The rest after the last separator is a field even when empty: "a,b," gives "a", "b" and "".
    add(line.mid(from));
    return fields;
}

} // namespace

TCsvMgr::TCsvMgr()
    : m_quote("'")
    , m_separator(",")
    , m_lineEnd("\r\n")
{
}

TCsvMgr::~TCsvMgr()
{
    // A caller that needs the outcome closes first; here it can only be told.
    if (Close() != kErrorSuccess)
        qWarning("TCsvMgr: a file was not closed cleanly");
    ClearRows();
}

// Mode and path are kept in the object because OpenFile works from them, and later Write, ReadLine
// and Close need the path to translate an errno.
int TCsvMgr::Open(const QString &path, int mode)
{
    m_mode = mode;
    m_path = path;
    return OpenFile();
}

// Forgets everything buffered from the previous file. The read-ahead block keeps its memory and is
// merely marked as used up, so the next file can fill it again.
void TCsvMgr::resetRead()
{
    m_endReached = false;
    m_noMoreData = false;
    m_hasBuffer = false;
    m_buffer.clear();
    m_bufferStart = 0;
    m_scanPos = 0;
    m_lastLine.clear();
    m_aheadPos = 0;
    m_aheadLen = 0;
}

int TCsvMgr::OpenFile()
{
    // A second open would leak the handle and read on from the old buffer.
    if (m_fd >= 0) {
        ::close(m_fd);
        // Cleared at once, because the failing paths below return without setting it and would
        // leave a closed number behind.
        m_fd = -1;
    }
    resetRead();

    if (m_mode == kModeRead) {
        // The probe opens and closes the file on its own, so the open below starts at the first
        // byte. It also answers false for a path it cannot open, which therefore comes back as
        // kErrorBadFormat.
        if (!IsTextFile(m_path))
            return kErrorBadFormat;
        int error = 0;
        m_fd = openForRead(m_path, &error);
        return m_fd < 0 ? error : kErrorSuccess;
    }
    if (m_mode != kModeWrite)
        return kErrorInvalidParameter;

    if (!nameIsUsable(m_path))
        return m_path.isEmpty() ? kErrorPathNotFound : kErrorInvalidName;
    // An existing file is emptied here, before the first Write. Mode 0600 applies to a newly
    // created file only; an existing one keeps its permissions.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0)
        return win32Error(errno, m_path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kErrorAccessDenied;
    }
    m_fd = fd;
    return kErrorSuccess;
}

// May be called again at any time: without an open file it only resets the reading state and
// answers success. After writing, the result matters, since some file systems report a failed
// write only at close.
int TCsvMgr::Close()
{
    resetRead();
    if (m_fd < 0)
        return kErrorSuccess;
    const int fd = m_fd;
    // Given up before the close, so that no path can close the same number a second time.
    m_fd = -1;
    // The descriptor is released even when close reports an error.
    if (::close(fd) != 0 && errno != EINTR)
        return win32Error(errno, m_path);
    return kErrorSuccess;
}

int TCsvMgr::Write(const char *text)
{
    if (m_fd < 0)
        return kErrorInvalidHandle;
    if (!text)
        return kErrorInvalidParameter;
    // Wraps the caller's bytes without copying, which is sound because the write is over before
    // this returns. Text ends at its first NUL here, while the byte array overload writes NULs as
    // well.
    return Write(QByteArray::fromRawData(text, qsizetype(std::strlen(text))));
}

int TCsvMgr::Write(const QByteArray &bytes)
{
    if (m_fd < 0)
        return kErrorInvalidHandle;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the data: of 100 bytes it may accept 60, and the next turn
    // offers the other 40. When a later turn fails, the bytes already accepted stay in the file.
    // An empty array succeeds without a write.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return win32Error(errno, m_path);
        }
        p += n;
        left -= n;
    }
    return kErrorSuccess;
}

int TCsvMgr::Write(const QString &text)
{
    if (m_fd < 0)
        return kErrorInvalidHandle;
    // Characters CP932 lacks are written as '?', and the result does not tell, since encode's ok
    // flag is not asked for.
    return Write(cp932::encode(text));
}

// Serves ReadLine's small requests from one large read. ReadLine asks for at most 64 bytes, so a
// full chunk of 65536 covers at least 1024 calls. Answers the number of bytes copied, 0 at the end
// of the file, or -1 with errno set.
qint64 TCsvMgr::readBlock(char *dst, qint64 max)
{
    if (m_aheadPos >= m_aheadLen) {
        if (m_readAhead.size() != kChunk)
            m_readAhead.resize(kChunk);
        const ssize_t n = readSome(m_fd, m_readAhead.data(), size_t(kChunk));
        if (n < 0)
            return -1;
        m_aheadPos = 0;
        m_aheadLen = n;
        if (n == 0)
            return 0;
    }
    // Never mixes two chunks: the tail of a chunk may give fewer bytes than asked, and ReadLine
    // simply asks again.
    const qint64 n = qMin<qint64>(max, m_aheadLen - m_aheadPos);
    std::memcpy(dst, m_readAhead.constData() + m_aheadPos, size_t(n));
    m_aheadPos += n;
    return n;
}

// Position of the next line feed in the buffer, or -1. Walks whole characters
// so a double-byte character is never split; a lead byte at the very end waits
// for the next block.
qsizetype TCsvMgr::findTerminator()
{
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    // Resumes where the last search stopped, so bytes already known to hold no line end are not
    // walked again.
    qsizetype p = qMax(m_scanPos, m_bufferStart);
    while (p < size) {
        const auto c = static_cast<unsigned char>(data[p]);
        if (c == '\n') {
            m_scanPos = p;
            return p;
        }
        if (cp932::isLeadByte(c)) {
            // Leaves m_scanPos on the lead byte, so the pair is judged as a whole once its second
            // byte has arrived.
            if (p + 1 >= size)
                break;
            if (cp932::isTrailByte(static_cast<unsigned char>(data[p + 1]))) {
                p += 2;
                continue;
            }
        }
        // A lead byte without a valid trail byte counts as one byte, so 0x81 followed by a line
        // feed still ends the line.
        ++p;
    }
    m_scanPos = p;
    return -1;
}

// Hands out the next line without its line feed. The end is reported by a call of its own: "a\nb"
// gives "a", "b", then kErrorHandleEof with an empty line. Unlike in LineSource, what follows a
// final line feed counts as a line: "a\n" gives "a", "", then kErrorHandleEof.
int TCsvMgr::ReadLine(QByteArray *line, int *length)
{
    if (m_fd < 0)
        return kErrorInvalidHandle;
    if (!line || !length)
        return kErrorInvalidParameter;
    m_lastLine.clear();

    try {
        bool readNothing = false;
        // Position of the line feed that ends this line, or -1 when the file ended first and the
        // rest of the buffer is the line.
        qsizetype cut = -1;
        for (;;) {
            if (m_hasBuffer) {
                cut = findTerminator();
                if (cut >= 0)
                    break;
            } else {
                m_hasBuffer = true;
                m_buffer.clear();
                m_bufferStart = 0;
                m_scanPos = 0;
            }
            // Drop the handed-out front once it is the larger part, so the
            // buffer stays near one line long without copying on every block.
            if (m_bufferStart > 0 && m_bufferStart >= m_buffer.size() - m_bufferStart) {
                m_buffer.remove(0, m_bufferStart);
                // Moves with the bytes, so the search goes on at the same character.
                m_scanPos -= m_bufferStart;
                m_bufferStart = 0;
            }
            if (m_buffer.size() - m_bufferStart > qsizetype(INT_MAX) - m_blockSize)
                return kErrorNotEnoughMemory; // the length is 32-bit
            char block[64];
            const qint64 n = readBlock(block, qMin<qint64>(m_blockSize, qint64(sizeof block)));
            if (n < 0)
                return win32Error(errno, m_path);
            if (n == 0) {
                readNothing = true;
                break;
            }
            // Doubling keeps a long line linear; fresh memory is what it costs.
            if (m_buffer.capacity() < m_buffer.size() + n)
                m_buffer.reserve(qMax(m_buffer.size() + n, 2 * m_buffer.capacity()));
            m_buffer.append(block, qsizetype(n));
        }

        const qsizetype end = cut >= 0 ? cut : m_buffer.size();
        // First byte after the line feed, where the next line starts.
        const qsizetype rest = cut >= 0 ? cut + 1 : m_buffer.size();
        const bool restEmpty = rest >= m_buffer.size();
        if (restEmpty && m_bufferStart == 0) {
            // The whole buffer is the line: hand it over instead of copying it.
            m_lastLine = std::move(m_buffer);
            // Takes off the line feed that was moved along with the line.
            m_lastLine.truncate(end);
        } else {
            m_lastLine = m_buffer.mid(m_bufferStart, end - m_bufferStart);
        }
        if (m_lastLine.isNull())
            m_lastLine = QByteArray("");

        int result = kErrorSuccess;
        if (restEmpty) {
            // Nothing is left over, so the next call starts with an empty buffer and reads before
            // it searches.
            m_hasBuffer = false;
            m_buffer.clear();
            m_bufferStart = 0;
            m_scanPos = 0;
            // Tests what an earlier call found, which is why the flag is set only further down:
            // the call that meets the end still delivers its line with success, and the next one
            // reports the end.
            if (m_noMoreData) {
                m_endReached = true;
                result = kErrorHandleEof;
            }
        } else {
            // More lines are already buffered; the next call searches from here and may not need
            // to read at all.
            m_bufferStart = rest;
            m_scanPos = rest;
        }
        if (readNothing)
            m_noMoreData = true;

        // Drops a single carriage return, and only while the configured line end is CR LF:
        // "a\r\r\n" comes out as "a\r".
        if (m_lineEnd.compare("\r\n", Qt::CaseInsensitive) == 0 && m_lastLine.endsWith('\r'))
            m_lastLine.chop(1);

        *line = m_lastLine;
        *length = int(m_lastLine.size());
        return result;
    } catch (const std::bad_alloc &) {
        resetRead();
        return kErrorNotEnoughMemory;
    }
}

// Walks the bytes once and calls `add` for each field, answering how many there were. A quote
// closes a field only right before a separator or at the end of the line, so with the default
// settings 'a,b',c gives "a,b" and "c", and 'it's',b gives "it's" and "b". An empty line has no
// fields.
template <typename Add> int TCsvMgr::splitInto(const QByteArray &line, Add add) const
{
    const char *data = line.constData();
    const qsizetype size = line.size();
    const QByteArray &quote = m_quote;
    const QByteArray &sep = m_separator;
    const bool hasQuote = !quote.isEmpty();
    // An empty separator would match everywhere without moving on.
    const bool hasSep = !sep.isEmpty();
    int count = 0;
    qsizetype p = 0;
    // Start of the current field; p runs ahead of it.
    qsizetype s = 0;
    bool quoted = false;
    while (p < size) {
        if (!quoted) {
            if (hasQuote && startsAt(data, size, p, quote)) {
                quoted = true;
                p += quote.size();
                // The field starts anew after the opening quote, so whatever stood between the
                // separator and the quote is left out.
                s = p;
            } else if (hasSep && startsAt(data, size, p, sep)) {
                add(data + s, p - s);
                ++count;
                p += sep.size();
                s = p;
                // The loop ends here with nothing after s, so the empty last field is added now:
                // "a," gives "a" and "".
                if (p >= size) {
                    add(data + p, 0);
                    ++count;
                }
            } else {
                // Steps over whole characters, because a trail byte can equal an ASCII separator:
                // with "|" (0x7C) the pair 0x83 0x7C must not be cut.
                p += charLength(data, p, size);
            }
        } else if (startsAt(data, size, p, quote) && p + quote.size() == size) {
            add(data + s, p - s);
            ++count;
            p += quote.size();
            s = p;
            quoted = false;
        } else if (startsAt(data, size, p, quote) && hasSep && startsAt(data, size, p + quote.size(), sep)) {
            add(data + s, p - s);
            ++count;
            p += quote.size() + sep.size();
            s = p;
            quoted = false;
        } else {
            p += charLength(data, p, size);
        }
    }
    // The last unquoted field, or a quoted one that was never closed, runs to the end of the line.
    if (p > s) {
        add(data + s, size - s);
        ++count;
    }
    return count;
}

// Cuts the bytes first and decodes each field afterwards. Replaces what the list held and answers
// the number of fields; for a null list or lack of memory it answers -1, leaving no half-filled
// list.
int TCsvMgr::Split(const QByteArray &line, QStringList *fields) const
{
    if (!fields)
        return -1;
    try {
        fields->clear();
        return splitInto(line, [fields](const char *p, qsizetype n) { fields->append(decodeField(p, n)); });
    } catch (const std::bad_alloc &) {
        fields->clear();
        return -1;
    }
}

int TCsvMgr::SplitBytes(const QByteArray &line, QList<QByteArray> *fields) const
{
    if (!fields)
        return -1;
    try {
        fields->clear();
        // Copies each field's bytes, so the list does not depend on the line staying alive.
        return splitInto(line, [fields](const char *p, qsizetype n) { fields->append(QByteArray(p, n)); });
    } catch (const std::bad_alloc &) {
        fields->clear();
        return -1;
    }
}

void TCsvMgr::SetQuote(const QString &text)
{
    // Kept as CP932 bytes because splitInto compares bytes. An empty text turns quoting off. Rows
    // from LoadFile are not affected; they use m_rowQuote.
    m_quote = cp932::encode(text);
}

void TCsvMgr::SetSeparator(const QString &text)
{
    // An empty text means no separator. As with the quote, this is for Split and SplitBytes, not
    // for loaded rows.
    m_separator = cp932::encode(text);
}

// Judges by the first 255 bytes only: a PDF signature, or a lead byte without a valid trail byte,
// makes it false. An empty file passes as text; one that cannot be opened or read does not.
bool TCsvMgr::IsTextFile(const QString &path)
{
    int error = 0;
    const int fd = openForRead(path, &error);
    if (fd < 0)
        return false;
    FdCloser closer(fd);

    unsigned char buf[kTextProbeBytes];
    qsizetype got = 0;
    // A single read may return less than asked, so it goes on until the probe is full or the file
    // ends.
    while (got < kTextProbeBytes) {
        const ssize_t n = readSome(fd, reinterpret_cast<char *>(buf) + got, size_t(kTextProbeBytes - got));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }

    if (got > 3 && buf[0] == '%' && (buf[1] == 'P' || buf[1] == 'p') && (buf[2] == 'D' || buf[2] == 'd')
        && (buf[3] == 'F' || buf[3] == 'f'))
        return false;

    for (qsizetype i = 0; i < got; ++i) {
        if (!cp932::isLeadByte(buf[i]))
            continue;
        // The partner of this lead byte may lie beyond the probe, so the pair is left unjudged.
        if (i + 1 >= got)
            break;
        if (!cp932::isTrailByte(buf[i + 1]))
            return false;
        // Skips the trail byte, which could itself look like a lead byte: 0x81 is in both ranges.
        ++i;
    }
    return true;
}

void TCsvMgr::ClearRows()
{
    m_rows = QByteArray();
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<quint32>().swap(m_rowStarts);
    // A RowPos from SeekRow points at this record, so it shows an empty row from now on.
    m_current = TRecData();
    iCurRow = 0;
}

// --- Reading side ---

int TCsvMgr::CheckFile(const QString &path, int *fileKind, int *sepKind, int *quoteKind, QString &err)
{
    // Reset first, so a check that fails does not leave an earlier file's quote kind for LoadFile
    // to use.
    iFileKind = -1;
    iQuoteKind = -1;
    iSepKind = -1;
    int result = kErrorSuccess;

    const int missing = statRegular(path);
    if (missing != 0) {
        err = kFileNotFound;
        result = missing;
    }

    // Runs for a missing file too, so that *fileKind is filled in every case. The separator and
    // quote results are written only for a text file whose first line could be read.
    const int kind = GetFileKind(path, err);
    iFileKind = kind;
    if (fileKind)
        *fileKind = kind;

    if (kind == kFileText) {
        QString line;
        int error = 0;
        bool read = false;
        {
            const int fd = openForRead(path, &error);
            if (fd >= 0) {
                FdCloser closer(fd);
                LineSource lines(fd);
                QByteArray bytes;
                // An empty file is not a read error. Its line stays empty, both kinds become 0 and
                // err says FILE_NO_DATA, while the result is still success.
                if (!lines.next(&bytes) && lines.error() != 0)
                    error = win32Error(lines.error(), path);
                else
                    read = true;
                line = decodeLine(bytes);
            }
        }
        if (!read) {
            err = kFileNotFound;
            return error != 0 ? error : kErrorGenFailure;
        }
        const int sk = GetSeparatorKind(line, err);
        const int qk = GetQuoteKind(line, err);
        iSepKind = sk;
        iQuoteKind = qk;
        if (sepKind)
            *sepKind = sk;
        if (quoteKind)
            *quoteKind = qk;
    }
    return result;
}

int TCsvMgr::GetFileKind(const QString &path, QString &err)
{
    if (statRegular(path) != 0) {
        err = kFileNotFound;
        return kFileUnknown;
    }
    // Only the file name: a dot in a folder name is not an extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        err = kFileNotFound;
        return kFileUnknown;
    }
    // A known extension decides without a look at the content, in any case of letters: "A.CSV" is
    // text. Other extensions go through the IsTextFile probe.
    const QString ext = name.mid(dot + 1).toLower();
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"))
        return kFileWorkbook;
    if (ext == QLatin1String("csv") || ext == QLatin1String("txt"))
        return kFileText;
    return IsTextFile(path) ? kFileText : kFileUnknown;
}

bool TCsvMgr::ReadFirstLine(const QString &path, QString &line, QString &err)
{
    if (statRegular(path) != 0) {
        err = kFileNotFound;
        return false;
    }
    int error = 0;
    const int fd = openForRead(path, &error);
    if (fd < 0) {
        err = kFileNotFound;
        return false;
    }
    FdCloser closer(fd);
    LineSource lines(fd);
    QByteArray bytes;
    // False with no error means an empty file, which succeeds with an empty line.
    if (!lines.next(&bytes) && lines.error() != 0) {
        err = kFileNotFound;
        return false;
    }
    line = decodeLine(bytes);
    return true;
}

// Answers 1 for comma, 2 for tab, 3 for space, 0 for none; LoadFile's switch relies on these
// numbers. The order is the priority: "a b,c" is comma-separated although the space comes first.
int TCsvMgr::GetSeparatorKind(const QString &line, QString &err)
{
    if (line.isEmpty()) {
        err = kFileNoData;
        return 0;
    }
    // Decoded text: the second byte of a double-byte character is part of its
    // character here and can never match.
    if (line.contains(QLatin1Char(',')))
        return 1;
    if (line.contains(QLatin1Char('\t')))
        return 2;
    if (line.contains(QLatin1Char(' ')))
        return 3;
    return 0;
}

// Answers 1 for a single quote, 2 for a double quote, 0 for none, as LoadFile reads them from
// iQuoteKind. The single quote wins, so "it's" in double quotes answers 1.
int TCsvMgr::GetQuoteKind(const QString &line, QString &err)
{
    if (line.isEmpty()) {
        err = kFileNoData;
        return 0;
    }
    if (line.contains(QLatin1Char('\'')))
        return 1;
    if (line.contains(QLatin1Char('"')))
        return 2;
    return 0;
}

bool TCsvMgr::LoadFile(const QString &path, QString &err)
{
    QString first;
    if (!ReadFirstLine(path, first, err))
        return false;

    // Stays null when the first line has no separator, which makes rowFields keep each line whole.
    QChar sep;
    switch (GetSeparatorKind(first, err)) {
    case 1:
        sep = QLatin1Char(',');
        break;
    case 2:
        sep = QLatin1Char('\t');
        break;
    case 3:
        sep = QLatin1Char(' ');
        break;
    default:
        break;
    }
    // Earlier rows survive a file whose first line cannot be read, but from here on a failure
    // leaves no rows loaded.
    ClearRows();

    int error = 0;
    const int fd = openForRead(path, &error);
    if (fd < 0) {
        err = kFileNotFound;
        return false;
    }
    FdCloser closer(fd);

    QChar quote;
    // Set by CheckFile, not worked out from this path; any other value means quotes are left in
    // the fields.
    if (iQuoteKind == 1)
        quote = QLatin1Char('\'');
    else if (iQuoteKind == 2)
        quote = QLatin1Char('"');

    try {
        // The whole file in one buffer; offsets are 32-bit.
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_size >= qint64(UINT32_MAX)) {
            err = kOutOfMemory;
            return false;
        }
        m_rows.reserve(qsizetype(st.st_size) + 1);
        for (;;) {
            const qsizetype old = m_rows.size();
            // Each pass needs a whole free chunk, even the last one that reads nothing. Above 256
            // KB the quarter is the larger step, which keeps the number of reallocations low for a
            // file that grows.
            if (m_rows.capacity() - old < kChunk)
                m_rows.reserve(qMax(old + kChunk, old + old / 4));
            m_rows.resize(old + kChunk);
            const ssize_t n = readSome(fd, m_rows.data() + old, size_t(kChunk));
            m_rows.resize(old + qMax<ssize_t>(n, 0));
            if (n < 0) {
                // A file that broke off while reading is not loaded halfway.
                err = kFileNoData;
                ClearRows();
                return false;
            }
            if (n == 0)
                break;
            // The file may have grown since fstat, so the limit is checked again on what was
            // really read.
            if (m_rows.size() >= qsizetype(UINT32_MAX)) {
                err = kOutOfMemory;
                ClearRows();
                return false;
            }
        }
        m_rows.squeeze();
        // A line starts at the file's start and after every line feed; a file
        // ending in a line feed has no empty line after it.
        const char *data = m_rows.constData();
        const qsizetype size = m_rows.size();
        if (size > 0)
            m_rowStarts.push_back(0);
        // For "a\nb\n" the starts are 0 and 2; the position after the last line feed equals the
        // size and is not stored.
        for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(data + size - p))));) {
            ++p;
            if (p < data + size)
                m_rowStarts.push_back(quint32(p - data));
        }
        m_rowStarts.shrink_to_fit();
    } catch (const std::bad_alloc &) {
        err = kOutOfMemory;
        ClearRows();
        return false;
    }
    // Kept for rowAt, which cuts the rows only on request. Set after the load succeeded, so they
    // belong to the rows in memory.
    m_rowSep = sep;
    m_rowQuote = quote;
    iCurRow = 0;
    return true;
}

// The fields of a loaded row: the line without its line end (a carriage
// return before the line feed, or one that ends the file, dropped).
QStringList TCsvMgr::rowAt(int index) const
{
    // Does not check the index; SeekRow and GetRow do that before calling.
    const qsizetype size = m_rows.size();
    const qsizetype begin = m_rowStarts[size_t(index)];
    // The line feed sits just before the next row's start. For "a\r\nb\n" with starts 0 and 3, row
    // 0 ends at 2, then at 1 without the carriage return, and row 1 ends at 4, before the final
    // line feed.
    qsizetype end = size_t(index) + 1 < m_rowStarts.size() ? qsizetype(m_rowStarts[size_t(index) + 1]) - 1
        : (size > 0 && m_rows.at(size - 1) == '\n')           ? size - 1
                                                                 : size;
    if (end > begin && m_rows.at(end - 1) == '\r')
        --end;
    // A blank line gives an empty list, not a list with one empty field.
    if (end == begin)
        return {};
    return rowFields(decodeField(m_rows.constData() + begin, end - begin), m_rowSep, m_rowQuote);
}

// Cuts the row into the manager's single current record and points pos at it. The next successful
// SeekRow therefore changes what every earlier RowPos shows. A bad index leaves pos and the
// current row as they were.
bool TCsvMgr::SeekRow(int index, RowPos &pos)
{
    const int count = GetRowCount();
    if (count == 0 || index < 0 || index >= count)
        return false;
    m_current.List = rowAt(index);
    iCurRow = index;
    pos.m_rec = &m_current;
    return true;
}

bool TCsvMgr::GetRow(int index, QStringList *list)
{
    if (!list)
        return false;
    const int count = GetRowCount();
    if (count == 0 || index < 0 || index >= count)
        return false;
    iCurRow = index;
    // Adds to what the list already holds; a caller that reuses a list clears it first. m_current
    // is not touched, so a RowPos keeps its row although iCurRow moves.
    list->append(rowAt(index));
    return true;
}
