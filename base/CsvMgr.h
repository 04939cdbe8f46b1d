#pragma once
// Delimited text files: one manager per file.
//
// The writing and line-reading side opens one file for reading (only when it
// looks like text) or for writing, hands out one line at a time, splits a
// line into fields by a separator while honouring a quote text, and writes
// texts. The reading side loads a whole file into rows of decoded fields and
// detects its kind, separator and quote character.
//
// Lines are CP932 bytes. ReadLine, Write and SplitBytes work on bytes; Split
// and the row members give decoded texts. Results that are error codes are
// the Windows numbers the callers expect: 0 success, 6 no file
// open, 11 not a text file, 38 end of file, 87 bad argument or mode, else the
// system error mapped to its Windows number (2 file not found, 3 path not
// found, 5 access denied, ...).
//
// Byte rules:
// - A double-byte character is a lead byte followed by a trail byte. A lead
//   byte followed by anything else (or by nothing) counts as one byte on its
//   own, so a line feed or a separator after a stray lead byte is still seen.
// - A NUL byte is an ordinary byte: it stays in the line and in its field and
//   counts in the length.
// - Files are opened without sharing on Windows; nothing here locks them.
// - Only regular files are read or written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One loaded row: the fields of one line.
struct TRecData {
    QStringList List;
};

class TCsvMgr
{
public:
    // A row handed out by SeekRow: its fields, decoded when it was sought.
    // Valid until the next SeekRow, LoadFile or ClearRows of the manager.
    class RowPos
    {
    public:
        const TRecData *operator->() const { return m_rec; }
        const TRecData &operator*() const { return *m_rec; }

    private:
        friend class TCsvMgr;
        const TRecData *m_rec = nullptr;
    };

    // Windows result codes of the file members.
    static constexpr int kErrorSuccess = 0;
    static constexpr int kErrorFileNotFound = 2;
    static constexpr int kErrorPathNotFound = 3;
    static constexpr int kErrorAccessDenied = 5;
    static constexpr int kErrorInvalidHandle = 6;
    static constexpr int kErrorNotEnoughMemory = 8;
    static constexpr int kErrorBadFormat = 11;
    static constexpr int kErrorHandleEof = 38;
    static constexpr int kErrorInvalidParameter = 87;
    static constexpr int kErrorInvalidName = 123;

    // Open modes.
    static constexpr int kModeRead = 0;
    static constexpr int kModeWrite = 1;

    // File kinds of CheckFile / GetFileKind.
    static constexpr int kFileUnknown = 0;
    static constexpr int kFileWorkbook = 1;
    static constexpr int kFileText = 2;

    TCsvMgr();
    ~TCsvMgr();
    TCsvMgr(const TCsvMgr &) = delete;
    TCsvMgr &operator=(const TCsvMgr &) = delete;

    // Stores the path and mode, then OpenFile.
    [[nodiscard]] int Open(const QString &path, int mode);
    // Opens the stored path in the stored mode. Mode 0 reads an existing text
    // file (11 when IsTextFile refuses it); mode 1 creates the file anew, or
    // empties it. A file already open is closed first, and reading starts
    // again at the first line.
    [[nodiscard]] int OpenFile();
    // Drops the read buffer and the last line and closes the file; 0 when none is open.
    [[nodiscard]] int Close();

    // Writes the bytes as they are, no line end added: 6 no file open, 87 null text.
    [[nodiscard]] int Write(const char *text);
    [[nodiscard]] int Write(const QByteArray &bytes);
    // The text in CP932 (a character CP932 cannot hold is written as '?').
    [[nodiscard]] int Write(const QString &text);

    // The next line without its line end (a line feed, a carriage return before
    // it removed) and its byte length. Answers 0 with each line; the end of the
    // file is answered (38, empty line) on the call after the one whose read
    // found no more data, so a file ending in a line end first gives one more
    // empty line with 0. 6 no file open, 87 null line or length.
    [[nodiscard]] int ReadLine(QByteArray *line, int *length);

    // Splits a line into fields by the separator, honouring the quote text:
    // a quote outside a quoted field opens one (the text before it in the field
    // is dropped); inside, a quote that ends the line or is followed by the
    // separator closes it; any other quote is kept. A separator that ends the
    // line adds an empty field. Fields are not trimmed. Answers the number of
    // fields (the list is emptied first), -1 without a list. An empty
    // separator never splits.
    [[nodiscard]] int Split(const QByteArray &line, QStringList *fields) const;
    [[nodiscard]] int SplitBytes(const QByteArray &line, QList<QByteArray> *fields) const;

    // The quote text of Split ("'" at first, "" for none) and its separator
    // ("," at first), taken in CP932.
    void SetQuote(const QString &text);
    void SetSeparator(const QString &text);

    // True when the first 255 bytes look like CP932 text: not beginning with
    // "%PDF" in any letter case, and every lead byte followed by a trail byte
    // (a lead byte as the last byte read is accepted). An empty file is text;
    // a missing, unreadable or non-regular file is not.
    [[nodiscard]] static bool IsTextFile(const QString &path);

    // Frees the loaded rows and puts the row cursor back on the first row.
    void ClearRows();

    // --- Reading side: whole files as rows ---

    // Kinds of the file: *fileKind always; for a text file (kind 2) also the
    // separator kind (1 ",", 2 tab, 3 blank, 0 none) and quote kind (1 "'",
    // 2 "\"", 0 none) of its first line, the quote kind kept for LoadFile.
    // Answers 0, or the Windows error when the file is missing or cannot be
    // read ("FILE_NOT_FOUND" in err for a missing one). Null outputs are skipped.
    [[nodiscard]] int CheckFile(
        const QString &path, int *fileKind, int *sepKind, int *quoteKind, QString &err);
    // 1 for "xls"/"xlsx", 2 for "csv"/"txt" or another extension of a text
    // file, 0 otherwise. Missing file or no extension: 0 and "FILE_NOT_FOUND".
    [[nodiscard]] static int GetFileKind(const QString &path, QString &err);
    // The first line without its line end, decoded; an empty file gives an
    // empty line. False with "FILE_NOT_FOUND" when the file is missing or
    // cannot be opened.
    [[nodiscard]] static bool ReadFirstLine(const QString &path, QString &line, QString &err);
    // An empty line: 0 and "FILE_NO_DATA".
    [[nodiscard]] static int GetSeparatorKind(const QString &line, QString &err);
    [[nodiscard]] static int GetQuoteKind(const QString &line, QString &err);
    // Replaces the rows with the lines of the file, split at the separator
    // detected from the first line (no quote rules: two separators give an
    // empty field, an empty line gives a row without fields). When the last
    // CheckFile found a quote character, every field is trimmed of blanks and
    // control characters and, when it holds the quote character twice or more,
    // becomes the text between the first and the last of them. An empty first
    // line leaves "FILE_NO_DATA" in err and the load goes on. The rows keep
    // the file's bytes and are split when asked for (a file of 4 GiB or more
    // is refused with "0000E_OUTOFMEMORY").
    [[nodiscard]] bool LoadFile(const QString &path, QString &err);
    // Moves the row cursor to the row (0 .. GetRowCount() - 1) and gives its
    // position; false for another index, the cursor unchanged.
    [[nodiscard]] bool SeekRow(int index, RowPos &pos);
    // Appends the fields of the row to the list, which is not emptied first.
    [[nodiscard]] bool GetRow(int index, QStringList *list);
    int GetRowCount() const { return int(m_rowStarts.size()); }

    int FileKind() const { return iFileKind; }
    int SepKind() const { return iSepKind; }
    int QuoteKind() const { return iQuoteKind; }
    int CurRow() const { return iCurRow; }

private:
    void resetRead();
    [[nodiscard]] qint64 readBlock(char *dst, qint64 max);
    [[nodiscard]] qsizetype findTerminator();
    template <typename Add> int splitInto(const QByteArray &line, Add add) const;
    QStringList rowAt(int index) const;

    int m_fd = -1;
    int m_mode = kModeRead;
    QString m_path;
    QByteArray m_quote;
    QByteArray m_separator;
    const QByteArray m_lineEnd; // never changed; its line feed ends a line
    bool m_endReached = false;
    bool m_noMoreData = false;

    // Bytes read but not handed out: m_buffer[m_bufferStart..]; the line-end
    // search goes on from m_scanPos so that a long line is scanned once.
    bool m_hasBuffer = false;
    QByteArray m_buffer;
    qsizetype m_bufferStart = 0;
    qsizetype m_scanPos = 0;
    const int m_blockSize = 64;
    QByteArray m_lastLine;

    // The file is read ahead in large chunks; lines are still taken in blocks
    // of m_blockSize from it.
    QByteArray m_readAhead;
    qsizetype m_aheadPos = 0;
    qsizetype m_aheadLen = 0;

    // Loaded rows: the file's bytes as they are, and where each line starts.
    // A row is decoded and split when it is asked for, so a loaded file takes
    // little more than its own size (four bytes a line beside it).
    QByteArray m_rows;
    std::vector<quint32> m_rowStarts;
    QChar m_rowSep;
    QChar m_rowQuote;
    TRecData m_current; // the row SeekRow handed out last
    int iCurRow = 0;
    int iFileKind = -1;
    int iSepKind = -1;
    int iQuoteKind = -1;
};
