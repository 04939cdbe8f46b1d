/*
 * Pins down how TCsvMgr reads, writes, splits, classifies and loads delimited text in code page
 * 932. Tables of named cases drive the parameterized tests, and single tests cover handles,
 * permissions, very long lines and the row cursor. Tests that need files get a temporary folder of
 * their own from CsvFiles, and LoadedRows adds a manager already filled with twenty rows. Output
 * variables are often filled with junk beforehand, so that a test can tell a value that was
 * written from one that was left alone.
 */
#include "base/CsvMgr.h"

#include "base/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// googletest finds PrintTo through the namespace of the argument type. QString and QByteArray are
// global types, so these two overloads have to stay outside the unnamed namespace below.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Prints bytes readably in a failure message: printable ASCII as it is, the rest as hex, so 0x81
// becomes \x81. The backslash itself is written as \x5C, which keeps it apart from an escape. The
// size follows, because NUL bytes and line ends are easy to miscount.
void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"';
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            *os << c;
        else
            *os << "\\x"
                << "0123456789ABCDEF"[u >> 4] << "0123456789ABCDEF"[u & 15];
    }
    *os << "\" (" << b.size() << " bytes)";
}

namespace
{

// Gives the code page 932 bytes of a UTF-8 literal, so the tables can show readable Japanese while
// the manager gets the encoding it works on.
QByteArray sj(const char *utf8)
{
    return cp932::encode(QString::fromUtf8(utf8));
}

// googletest accepts only letters, digits and underscores in parameter names, so "empty file"
// becomes empty_file. Two names in one table must still differ after this replacement.
std::string caseName(const char *name)
{
    std::string n = name;
    // The cast keeps a negative char away from isalnum, which is defined only for unsigned char
    // values and EOF.
    for (char &c : n) {
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return n;
}

// A generic lambda, so one macro serves every table; it only needs a name field in the case
// struct.
#define NAMED_CASES [](const auto &info) { return caseName(info.param.name); }

// Gives each test a fresh folder that QTemporaryDir removes afterwards, so file names can repeat
// between tests without clashing.
class CsvFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Creates missing parent folders, which a case such as dir.csv/rules relies on, and returns
    // the full path. It uses EXPECT because the ASSERT macros work only in functions returning
    // void. The QFile closes on return, so the bytes are in the file before the caller opens it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return p;
    }

    static QByteArray readAll(const QString &p)
    {
        QFile f(p);
        // The marker text keeps a file that cannot be opened from passing as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------- ReadLine

struct ReadStep {
    // What one ReadLine call must hand out; at the end of the file this is an empty line together
    // with kEof.
    QByteArray line;
    int result;
};

struct ReadLineCase {
    const char *name;
    QByteArray content;
    std::vector<ReadStep> steps;
};

void PrintTo(const ReadLineCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr int kEof = TCsvMgr::kErrorHandleEof;

// A line ends at a line feed, and a carriage return directly before it, or as the last byte of the
// file, is dropped; elsewhere it stays in the line. A final line end is followed by one more empty
// line with result 0, so "a\r\nb\r\n" gives a, b, an empty line and then kEof. An empty file
// likewise gives one empty line first.
std::vector<ReadLineCase> readLineCases()
{
    const QByteArray x150(150, 'x');
    // With 63 bytes in front, the next byte is the 64th, so the cases place a line feed or the
    // first byte of a double-byte character exactly there.
    const QByteArray a63(63, 'a');
    const QByteArray x300(300, 'x');
    // clang-format off
    return {
        {"final line end gives one more empty line", "a\r\nb\r\n",
         {{"a", 0}, {"b", 0}, {"", 0}, {"", kEof}, {"", kEof}}},
        {"no final line end", "a\r\nb", {{"a", 0}, {"b", 0}, {"", kEof}}},
        {"empty file", "", {{"", 0}, {"", kEof}}},
        {"bare line feeds", "a\nb\r\nc\n", {{"a", 0}, {"b", 0}, {"c", 0}, {"", 0}, {"", kEof}}},
        {"carriage return inside a line stays", "a\rb\r\n", {{"a\rb", 0}, {"", 0}, {"", kEof}}},
        {"only a line end", "\r\n", {{"", 0}, {"", 0}, {"", kEof}}},
        {"empty lines between", "a\n\n\nb", {{"a", 0}, {"", 0}, {"", 0}, {"b", 0}, {"", kEof}}},
        {"carriage return ending the file", "a\r", {{"a", 0}, {"", kEof}}},
        {"line longer than a block", x150 + "\r\ny", {{x150, 0}, {"y", 0}, {"", kEof}}},
        {"line end right at the block end", a63 + "\nb\n", {{a63, 0}, {"b", 0}, {"", 0}, {"", kEof}}},
        {"double-byte character across blocks", a63 + sj("表") + "\r\nz",
         {{a63 + sj("表"), 0}, {"z", 0}, {"", kEof}}},
        {"stray lead byte before line feed", x300 + "\nab\x81\ncd",
         {{x300, 0}, {"ab\x81", 0}, {"cd", 0}, {"", kEof}}},
        {"lead byte as last byte", "ab\x81", {{"ab\x81", 0}, {"", kEof}}},
        {"embedded NUL", QByteArray("a\0b\r\nc", 6), {{QByteArray("a\0b", 3), 0}, {"c", 0}, {"", kEof}}},
        {"shift-jis line", sj("売上,表\\\r\n"), {{sj("売上,表\\"), 0}, {"", 0}, {"", kEof}}},
    };
    // clang-format on
}

class ReadLineTest : public CsvFiles, public ::testing::WithParamInterface<ReadLineCase>
{
};

// Makes one call per expected step on the same handle, so each result also depends on where the
// call before it stopped. Steps that repeat kEof show that reading past the end stays at the end.
TEST_P(ReadLineTest, HandsOutLinesThenEndOfFile)
{
    const ReadLineCase &c = GetParam();
    TCsvMgr mgr;
    ASSERT_EQ(mgr.Open(write("in.csv", c.content), TCsvMgr::kModeRead), 0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i + 1);
        // Junk and -1 prove that ReadLine sets both outputs even when it reports the end of the
        // file.
        QByteArray line("junk");
        int length = -1;
        EXPECT_EQ(mgr.ReadLine(&line, &length), c.steps[i].result);
        EXPECT_EQ(line, c.steps[i].line);
        EXPECT_EQ(length, c.steps[i].line.size());
    }
    EXPECT_EQ(mgr.Close(), 0);
}

INSTANTIATE_TEST_SUITE_P(CsvMgr, ReadLineTest, ::testing::ValuesIn(readLineCases()), NAMED_CASES);

TEST_F(CsvFiles, ReadLineOfATenMegabyteLine)
{
    // Mixed single- and double-byte characters so that blocks end inside characters.
    QByteArray unit = sj("表a売,");
    // The unit has 6 bytes (2+1+2+1), so block borders drift through it: one after 64 bytes falls
    // 4 bytes into a unit, between the two bytes of 売. The finished line is the first multiple of
    // 6 that reaches 10 MB, 10485762 bytes.
    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 16);
    while (big.size() < 10 * 1024 * 1024)
        big += unit;
    TCsvMgr mgr;
    ASSERT_EQ(mgr.Open(write("big.csv", big + "\r\nlast"), TCsvMgr::kModeRead), 0);
    QByteArray line;
    int length = 0;
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(length, big.size());
    // Compared through a bool, because EXPECT_EQ would print both 10 MB values on a failure.
    EXPECT_TRUE(line == big);
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(line, QByteArray("last"));
    EXPECT_EQ(mgr.ReadLine(&line, &length), kEof);
}

// Checks the order of the refusals: a missing handle is reported before null arguments, and a
// handle opened for writing gives access denied.
TEST_F(CsvFiles, ReadLineArgumentsAndHandle)
{
    TCsvMgr mgr;
    QByteArray line;
    int length = 0;
    EXPECT_EQ(mgr.ReadLine(&line, &length), TCsvMgr::kErrorInvalidHandle);
    EXPECT_EQ(mgr.ReadLine(nullptr, nullptr), TCsvMgr::kErrorInvalidHandle); // the handle is checked first

    ASSERT_EQ(mgr.Open(write("in.csv", "a\r\n"), TCsvMgr::kModeRead), 0);
    EXPECT_EQ(mgr.ReadLine(nullptr, &length), TCsvMgr::kErrorInvalidParameter);
    EXPECT_EQ(mgr.ReadLine(&line, nullptr), TCsvMgr::kErrorInvalidParameter);
    // The two refused calls must not have used up the first line.
    EXPECT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(line, QByteArray("a"));

    TCsvMgr writer;
    ASSERT_EQ(writer.Open(path("out.csv"), TCsvMgr::kModeWrite), 0);
    EXPECT_EQ(writer.ReadLine(&line, &length), TCsvMgr::kErrorAccessDenied);
}

// OpenFile takes no path and reuses the one given to Open, whether the file is still open, read to
// its end or already closed.
TEST_F(CsvFiles, OpenFileStartsReadingAgainAtTheFirstLine)
{
    TCsvMgr mgr;
    ASSERT_EQ(mgr.Open(write("in.csv", "one\r\ntwo\r\nthree\r\n"), TCsvMgr::kModeRead), 0);
    QByteArray line;
    int length = 0;
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    ASSERT_EQ(line, QByteArray("two"));

    // Without Close: the old handle and its buffered rest must not survive.
    ASSERT_EQ(mgr.OpenFile(), 0);
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(line, QByteArray("one"));
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(line, QByteArray("two"));

    // After the end of the file, Close and OpenFile read it again.
    while (mgr.ReadLine(&line, &length) == 0) { }
    ASSERT_EQ(mgr.Close(), 0);
    ASSERT_EQ(mgr.OpenFile(), 0);
    ASSERT_EQ(mgr.ReadLine(&line, &length), 0);
    EXPECT_EQ(line, QByteArray("one"));
}

// ---------------------------------------------------------------- Open, Write, Close

TEST_F(CsvFiles, OpenMissingFileForReadingIsNotATextFile)
{
    // A missing file gives the bad format code and not a "not found" code when opened for reading.
    // The failed Open leaves no handle, and Close without one still answers 0.
    TCsvMgr mgr;
    EXPECT_EQ(mgr.Open(path("missing.csv"), TCsvMgr::kModeRead), TCsvMgr::kErrorBadFormat);
    QByteArray line;
    int length = 0;
    EXPECT_EQ(mgr.ReadLine(&line, &length), TCsvMgr::kErrorInvalidHandle);
    EXPECT_EQ(mgr.Close(), 0);
}

// Reading is refused by content or kind, writing by the target's folder or type, and unknown modes
// by the argument alone. Each case uses a new manager, so no handle from an earlier case can hide
// a failure.
TEST_F(CsvFiles, OpenRefusesWhatCannotBeReadOrWritten)
{
    struct Case {
        const char *name;
        QString path;
        int mode;
        int result;
    };
    // The .txt ending does not help this file: its contents begin with the PDF mark, and that
    // decides.
    write("doc.pdf.txt", "%PDF-1.7\n");
    QDir().mkpath(path("folder"));
    const Case cases[] = {
        { "pdf for reading", path("doc.pdf.txt"), TCsvMgr::kModeRead, TCsvMgr::kErrorBadFormat },
        { "folder for reading", path("folder"), TCsvMgr::kModeRead, TCsvMgr::kErrorBadFormat },
        { "writing in a missing folder", path("nofolder/out.csv"), TCsvMgr::kModeWrite,
            TCsvMgr::kErrorPathNotFound },
        { "writing below a file", path("doc.pdf.txt/out.csv"), TCsvMgr::kModeWrite,
            TCsvMgr::kErrorPathNotFound },
        { "writing onto a folder", path("folder"), TCsvMgr::kModeWrite, TCsvMgr::kErrorAccessDenied },
        { "writing to an empty path", QString(), TCsvMgr::kModeWrite, TCsvMgr::kErrorPathNotFound },
        { "unknown mode 2", path("doc.pdf.txt"), 2, TCsvMgr::kErrorInvalidParameter },
        { "unknown mode -1", path("doc.pdf.txt"), -1, TCsvMgr::kErrorInvalidParameter },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCsvMgr mgr;
        EXPECT_EQ(mgr.Open(c.path, c.mode), c.result);
        EXPECT_EQ(mgr.Write("x"), TCsvMgr::kErrorInvalidHandle);
        EXPECT_EQ(mgr.Close(), 0);
    }
    // The refused calls include two with unknown modes on this file, and none of them may have
    // truncated it.
    EXPECT_EQ(readAll(path("doc.pdf.txt")), QByteArray("%PDF-1.7\n"));
}

// Opening a pipe for reading normally waits until a writer appears. If the file type were not
// checked in time, this test would hang rather than fail.
TEST_F(CsvFiles, OpenFifoForReadingDoesNotBlock)
{
    const QString fifo = path("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TCsvMgr mgr;
    EXPECT_FALSE(TCsvMgr::IsTextFile(fifo));
    EXPECT_EQ(mgr.Open(fifo, TCsvMgr::kModeRead), TCsvMgr::kErrorBadFormat);
}

TEST_F(CsvFiles, OpenWithoutPermissionAnswersAccessDenied)
{
    // For root the permission bits set below do not block access, so the expected refusals would
    // not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores file permissions";
    const QString secret = write("secret.csv", "a,b\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
    QDir().mkpath(path("ro"));
    // Mode 0500 allows entering and listing the folder but not creating a file in it.
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro")).constData(), 0500), 0);

    TCsvMgr mgr;
    EXPECT_EQ(mgr.Open(secret, TCsvMgr::kModeRead), TCsvMgr::kErrorBadFormat);
    EXPECT_EQ(mgr.Open(secret, TCsvMgr::kModeWrite), TCsvMgr::kErrorAccessDenied);
    EXPECT_EQ(mgr.Open(path("ro/out.csv"), TCsvMgr::kModeWrite), TCsvMgr::kErrorAccessDenied);

    int fileKind = -99;
    QString err;
    // CheckFile names the missing permission where Open for reading gives only the bad format
    // code. The kind is still reported as text, although the contents cannot be read.
    EXPECT_EQ(mgr.CheckFile(secret, &fileKind, nullptr, nullptr, err), TCsvMgr::kErrorAccessDenied);
    EXPECT_EQ(fileKind, TCsvMgr::kFileText);
    QString line;
    EXPECT_FALSE(TCsvMgr::ReadFirstLine(secret, line, err));
    EXPECT_FALSE(mgr.LoadFile(secret, err));
    ::chmod(QFile::encodeName(path("ro")).constData(), 0700);
}

// Covers the three forms Write accepts: C strings and byte arrays go out unchanged, NUL included,
// while a QString is encoded in code page 932. An empty text succeeds and adds nothing.
TEST_F(CsvFiles, WriteReplacesTheFileAndWritesBytesAsGiven)
{
    const QString out = write("out.csv", "old contents that must go\r\n");
    TCsvMgr mgr;
    EXPECT_EQ(mgr.Write("x"), TCsvMgr::kErrorInvalidHandle);
    ASSERT_EQ(mgr.Open(out, TCsvMgr::kModeWrite), 0);
    // The old contents are gone as soon as the file is opened, before the first Write.
    EXPECT_EQ(readAll(out), QByteArray());

    EXPECT_EQ(mgr.Write(static_cast<const char *>(nullptr)), TCsvMgr::kErrorInvalidParameter);
    EXPECT_EQ(mgr.Write("1,abc"), 0);
    EXPECT_EQ(mgr.Write(QByteArray("\0\x01", 2)), 0);
    EXPECT_EQ(mgr.Write(QStringLiteral(",売上－表\r\n")), 0);
    EXPECT_EQ(mgr.Write(""), 0);
    EXPECT_EQ(mgr.Close(), 0);
    // The first two writes give 5 + 2 = 7 bytes; the explicit length is needed because one of them
    // is NUL.
    EXPECT_EQ(readAll(out), QByteArray("1,abc\0\x01", 7) + sj(",売上－表\r\n"));
    EXPECT_EQ(mgr.Write("late"), TCsvMgr::kErrorInvalidHandle);
}

TEST_F(CsvFiles, NewFileIsPrivateToTheUser)
{
    TCsvMgr mgr;
    ASSERT_EQ(mgr.Open(path("new.csv"), TCsvMgr::kModeWrite), 0);
    ASSERT_EQ(mgr.Close(), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path("new.csv")).constData(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CsvFiles, WriteOnAReadHandleIsRefused)
{
    const QString in = write("in.csv", "a\r\n");
    TCsvMgr mgr;
    ASSERT_EQ(mgr.Open(in, TCsvMgr::kModeRead), 0);
    EXPECT_EQ(mgr.Write("b"), TCsvMgr::kErrorAccessDenied);
    EXPECT_EQ(readAll(in), QByteArray("a\r\n"));
}

// Writes with one manager and reads with another, so only the file links the two. Row 7 is written
// as 7,"山田 太郎",700 and must split into three fields without the quotes.
TEST_F(CsvFiles, WrittenFileReadsBackLineByLine)
{
    const QString p = path("round.csv");
    {
        TCsvMgr w;
        ASSERT_EQ(w.Open(p, TCsvMgr::kModeWrite), 0);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(w.Write(QStringLiteral("%1,\"山田 太郎\",%2\r\n").arg(i).arg(i * 100)), 0);
        // The destructor closes the file.
    }
    TCsvMgr r;
    // The default quote is the apostrophe, so without this call the double quotes would stay in
    // the middle field.
    r.SetQuote(QStringLiteral("\""));
    ASSERT_EQ(r.Open(p, TCsvMgr::kModeRead), 0);
    QByteArray line;
    int length = 0;
    QStringList fields;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(r.ReadLine(&line, &length), 0);
        ASSERT_EQ(r.Split(line, &fields), 3);
        EXPECT_EQ(fields,
            (QStringList { QString::number(i), QStringLiteral("山田 太郎"), QString::number(i * 100) }));
    }
    // The last row ends with a line end, so one empty line comes before the end of the file.
    EXPECT_EQ(r.ReadLine(&line, &length), 0);
    EXPECT_EQ(r.ReadLine(&line, &length), kEof);
}

// ---------------------------------------------------------------- Split

struct SplitCase {
    // In quote and separator, nullptr leaves the manager's default in place, while an empty string
    // is set on purpose and switches quoting or splitting off.
    const char *name;
    const char *quote; // nullptr: the default "'"
    const char *separator; // nullptr: the default ","
    QByteArray line;
    QStringList fields;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

// A quote opens a quoted field and drops the text before it; it closes only before a separator or
// at the end of the line, so 'x'y',z gives x'y and z. A final separator adds an empty field after
// a plain field but not after a quoted one. O'Neil,Tokyo becomes the single field Neil,Tokyo under
// the default quote, since the apostrophe opens a field that is not closed. An empty line has no
// fields.
std::vector<SplitCase> splitCases()
{
    // The replacement character stands for a lead byte without a valid second byte. Several other
    // cases rest on second bytes that look like ASCII: 表 ends in 0x5C, the backslash, and 、 ends
    // in 0x41, the letter A, and neither may match as a separator or quote.
    const QString fffd(QChar(0xFFFD));
    // clang-format off
    return {
        {"quoted separator", nullptr, nullptr, "a,'b,c',d", {"a", "b,c", "d"}},
        {"quote inside a quoted field", nullptr, nullptr, "'x'y',z", {"x'y", "z"}},
        {"separator at the end adds an empty field", nullptr, nullptr, "a,", {"a", ""}},
        {"quoted field before a final separator", nullptr, nullptr, "a,'b',", {"a", "b"}},
        {"text before a quote is dropped", nullptr, nullptr, "a'b,c'", {"b,c"}},
        {"unclosed quote runs to the end", nullptr, nullptr, "a,'b,c", {"a", "b,c"}},
        {"empty line", nullptr, nullptr, "", {}},
        {"only a separator", nullptr, nullptr, ",", {"", ""}},
        {"empty field between", nullptr, nullptr, "a,,b", {"a", "", "b"}},
        {"default quote takes an apostrophe", nullptr, nullptr, "O'Neil,Tokyo", {"Neil,Tokyo"}},
        {"double quote", "\"", nullptr, "\"1\",\"2\",3", {"1", "2", "3"}},
        {"doubled quote stays doubled", "\"", nullptr, "\"a\"\"b\",c", {"a\"\"b", "c"}},
        {"apostrophe is ordinary with double quote", "\"", nullptr, "O'Neil,Tokyo", {"O'Neil", "Tokyo"}},
        {"no quote", "", nullptr, "'a,b'", {"'a", "b'"}},
        {"empty separator never splits", nullptr, "", "a,b", {"a,b"}},
        {"tab", nullptr, "\t", "a\tb,c", {"a", "b,c"}},
        {"two-byte separator", nullptr, "::", "a::b:c", {"a", "b:c"}},
        {"double-byte separator", nullptr, "、", sj("a、b、"), {"a", "b", ""}},
        {"backslash separator and trail byte 0x5C", nullptr, "\\", sj("表\\x"), {"表", "x"}},
        {"separator equal to trail byte 0x41", nullptr, "A", sj("、Ab"), {"、", "b"}},
        {"backslash quote and trail byte 0x5C", "\\", nullptr, sj("\\表,y\\"), {"表,y"}},
        {"shift-jis fields", nullptr, nullptr, sj("売上,'東京,大阪',ｱｲ"), {"売上", "東京,大阪", "ｱｲ"}},
        {"NUL inside a field", nullptr, nullptr, QByteArray("a\0b,c", 5),
         {QString::fromLatin1("a\0b", 3), "c"}},
        {"stray lead byte before separator", nullptr, nullptr, "\x81,b", {fffd, "b"}},
        {"lead byte at the end", nullptr, nullptr, "a,\x81", {"a", fffd}},
    };
    // clang-format on
}

class SplitTest : public ::testing::TestWithParam<SplitCase>
{
};

// Runs each case through Split and SplitBytes. The byte fields are decoded afterwards and must
// equal the text fields, so both methods have to cut at the same places.
TEST_P(SplitTest, CutsAtSeparatorsOutsideQuotes)
{
    const SplitCase &c = GetParam();
    TCsvMgr mgr;
    if (c.quote)
        mgr.SetQuote(QString::fromUtf8(c.quote));
    if (c.separator)
        mgr.SetSeparator(QString::fromUtf8(c.separator));
    // The old entry must disappear: Split replaces the contents of the list, unlike GetRow, which
    // appends.
    QStringList fields { "left over" };
    EXPECT_EQ(mgr.Split(c.line, &fields), c.fields.size());
    EXPECT_EQ(fields, c.fields);

    QList<QByteArray> bytes { "left over" };
    EXPECT_EQ(mgr.SplitBytes(c.line, &bytes), c.fields.size());
    QStringList decoded;
    for (const QByteArray &b : bytes)
        decoded << cp932::decode(b);
    EXPECT_EQ(decoded, c.fields);
}

INSTANTIATE_TEST_SUITE_P(CsvMgr, SplitTest, ::testing::ValuesIn(splitCases()), NAMED_CASES);

// Without a list the answer is -1, distinct from the 0 that an empty line gives.
TEST(CsvMgrSplit, WithoutListAnswersMinusOne)
{
    TCsvMgr mgr;
    EXPECT_EQ(mgr.Split("a,b", static_cast<QStringList *>(nullptr)), -1);
    EXPECT_EQ(mgr.SplitBytes("a,b", nullptr), -1);
}

// SplitBytes hands out the raw byte 0x81, where Split gives the replacement character, so a caller
// that needs the original bytes has to use SplitBytes.
TEST(CsvMgrSplit, BytesKeepAStrayLeadByte)
{
    TCsvMgr mgr;
    QList<QByteArray> bytes;
    ASSERT_EQ(mgr.SplitBytes("\x81,b", &bytes), 2);
    EXPECT_EQ(bytes.at(0), QByteArray("\x81"));
}

// ---------------------------------------------------------------- IsTextFile

struct TextCase {
    const char *name;
    QByteArray bytes;
    bool text;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

// Two things make a file non-text: the four-byte PDF mark at its very start, in upper or lower
// case, and a lead byte followed by an impossible second byte. Only the first 255 bytes count.
// With 254 letters the lead byte is the 255th and its partner is not looked at, so the file
// passes; with 253 letters both bytes are inside and it fails. Control characters and NUL are
// allowed.
std::vector<TextCase> textCases()
{
    // clang-format off
    return {
        {"ascii", "a,b,c\r\n", true},
        {"empty", "", true},
        {"shift-jis", sj("売上,ｱｲ,①－\r\n"), true},
        {"pdf", "%PDF-1.4\n", false},
        {"pdf lower case", "%pdf-1.4\n", false},
        {"pdf mixed case", "%PdF", false},
        {"only three bytes of the pdf mark", "%PD", true},
        {"pdf mark not at the start", " %PDF-1.4", true},
        {"lead byte before a blank", "ab\x81 c", false},
        {"lead byte before a line feed", "ab\x81\n", false},
        {"lead byte before NUL", QByteArray("\x82\0", 2), false},
        {"lead byte as the 255th byte", QByteArray(254, 'a') + "\x81\n", true},
        {"lead byte as the 254th byte before a bad byte", QByteArray(253, 'a') + "\x81\n", false},
        {"bad pair after 255 bytes", QByteArray(300, 'a') + "\x81\n", true},
        {"control characters and NUL", QByteArray("\0\x01\x1b\x7f\x80\xa0\xfd\xff", 8), true},
    };
    // clang-format on
}

class IsTextFileTest : public CsvFiles, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(IsTextFileTest, LooksAtTheFirst255Bytes)
{
    EXPECT_EQ(TCsvMgr::IsTextFile(write("probe.dat", GetParam().bytes)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(CsvMgr, IsTextFileTest, ::testing::ValuesIn(textCases()), NAMED_CASES);

// An empty path, a missing file and a folder give false, while an existing empty file counts as
// text in the table above.
TEST_F(CsvFiles, IsTextFileOfNothingIsFalse)
{
    QDir().mkpath(path("folder"));
    EXPECT_FALSE(TCsvMgr::IsTextFile(QString()));
    EXPECT_FALSE(TCsvMgr::IsTextFile(path("missing.txt")));
    EXPECT_FALSE(TCsvMgr::IsTextFile(path("folder")));
}

// ---------------------------------------------------------------- CheckFile

constexpr int kUntouched = -99;

struct CheckCase {
    const char *name;
    const char *file;
    std::optional<QByteArray> content; // nullopt: no such file
    // The result tells only whether the file could be reached: 2 for a missing file, 3 for a
    // missing folder. An unsuitable or empty file still gives 0 and is described by fileKind and
    // err.
    int result;
    int fileKind;
    int sepKind;
    int quoteKind;
    const char *err;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

// The kind is 1 for the Excel endings, 2 for text and 0 for neither. Excel files are recognized by
// their ending alone, in upper or lower case, and their contents do not matter. For text the first
// line decides: comma (1) goes before tab (2) and tab before blank (3), and an apostrophe (1) goes
// before a double quote (2). For the other kinds the separator and quote outputs stay untouched.
std::vector<CheckCase> checkCases()
{
    constexpr int U = kUntouched;
    // clang-format off
    return {
        {"xls", "book.xls", QByteArray("a,b"), 0, 1, U, U, ""},
        {"xlsx upper case", "BOOK.XLSX", QByteArray("PK\x03\x04\x81\x00", 6), 0, 1, U, U, ""},
        {"comma wins over tab", "data.csv", QByteArray("a\tb,c\r\nx"), 0, 2, 1, 0, ""},
        {"tab", "data.TXT", QByteArray("a\tb c"), 0, 2, 2, 0, ""},
        {"blank", "data.txt", QByteArray("a b"), 0, 2, 3, 0, ""},
        {"no separator", "data.csv", QByteArray("abc\r\nd,e"), 0, 2, 0, 0, ""},
        {"apostrophe wins", "data.csv", QByteArray("O'Neil,\"x\""), 0, 2, 1, 1, ""},
        {"double quote", "data.csv", QByteArray("\"a\",\"b\""), 0, 2, 1, 2, ""},
        {"shift-jis first line", "data.csv", sj("表\t売上"), 0, 2, 2, 0, ""},
        {"empty file", "data.csv", QByteArray(""), 0, 2, 0, 0, "FILE_NO_DATA"},
        {"empty first line", "data.csv", QByteArray("\r\na,b"), 0, 2, 0, 0, "FILE_NO_DATA"},
        {"text under another extension", "MPRule.prg", QByteArray("fpx,1,a\r\n"), 0, 2, 1, 0, ""},
        {"pdf under another extension", "MPRule.prg", QByteArray("%PDF-1.4\n"), 0, 0, U, U, ""},
        {"binary under another extension", "image.bin", QByteArray("\x89\x00\x01", 3), 0, 0, U, U, ""},
        {"no extension", "rules", QByteArray("a,b"), 0, 0, U, U, "FILE_NOT_FOUND"},
        {"dot only in the folder name", "dir.csv/rules", QByteArray("a,b"), 0, 0, U, U, "FILE_NOT_FOUND"},
        {"missing file", "gone.csv", std::nullopt, 2, 0, U, U, "FILE_NOT_FOUND"},
        {"missing folder", "nodir/gone.csv", std::nullopt, 3, 0, U, U, "FILE_NOT_FOUND"},
    };
    // clang-format on
}

class CheckFileTest : public CsvFiles, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(CheckFileTest, TellsKindSeparatorAndQuote)
{
    const CheckCase &c = GetParam();
    // Without content the file is not created, only its path is built; that gives the missing file
    // and missing folder cases.
    const QString p
        = c.content ? write(QString::fromUtf8(c.file), *c.content) : path(QString::fromUtf8(c.file));
    TCsvMgr mgr;
    int fileKind = kUntouched, sepKind = kUntouched, quoteKind = kUntouched;
    QString err;
    EXPECT_EQ(mgr.CheckFile(p, &fileKind, &sepKind, &quoteKind, err), c.result);
    EXPECT_EQ(fileKind, c.fileKind);
    EXPECT_EQ(sepKind, c.sepKind);
    EXPECT_EQ(quoteKind, c.quoteKind);
    EXPECT_EQ(err, QString::fromUtf8(c.err));
    EXPECT_EQ(mgr.FileKind(), c.fileKind);
    // The manager remembers the quote kind for a later LoadFile and holds -1 when the check did
    // not get as far as the quotes.
    EXPECT_EQ(mgr.QuoteKind(), c.quoteKind == kUntouched ? -1 : c.quoteKind);

    QString kindErr;
    EXPECT_EQ(TCsvMgr::GetFileKind(p, kindErr), c.fileKind);
}

INSTANTIATE_TEST_SUITE_P(CsvMgr, CheckFileTest, ::testing::ValuesIn(checkCases()), NAMED_CASES);

// Checks a quoted text file and then an Excel file with the same manager. The quote kind of the
// first must not remain, because LoadFile uses it to decide whether to strip quotes. The null
// pointers show that the separator and quote outputs are optional.
TEST_F(CsvFiles, CheckFileResetsTheQuoteKindOfAnEarlierFile)
{
    TCsvMgr mgr;
    QString err;
    int kind = 0;
    ASSERT_EQ(mgr.CheckFile(write("a.csv", "'x',y"), &kind, nullptr, nullptr, err), 0);
    ASSERT_EQ(mgr.QuoteKind(), 1);
    ASSERT_EQ(mgr.CheckFile(write("b.xls", "'x',y"), &kind, nullptr, nullptr, err), 0);
    EXPECT_EQ(mgr.QuoteKind(), -1);
    EXPECT_EQ(mgr.FileKind(), 1);
}

TEST(CsvMgrKinds, SeparatorAndQuoteOfALine)
{
    struct Case {
        const char *line;
        int sep;
        int quote;
    };
    const Case cases[] = {
        { "a,b\tc d", 1, 0 },
        { "a\tb c", 2, 0 },
        { "a b", 3, 0 },
        { "ab", 0, 0 },
        { "'a\",b", 1, 1 },
        { "\"a\"", 0, 2 },
        { "表\\売", 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The error text is only set for an empty line; for other lines it keeps what the caller
        // had in it, even when no separator or quote is found.
        QString err = QStringLiteral("kept");
        EXPECT_EQ(TCsvMgr::GetSeparatorKind(QString::fromUtf8(c.line), err), c.sep);
        EXPECT_EQ(TCsvMgr::GetQuoteKind(QString::fromUtf8(c.line), err), c.quote);
        EXPECT_EQ(err, QStringLiteral("kept"));
    }
    QString err;
    EXPECT_EQ(TCsvMgr::GetSeparatorKind(QString(), err), 0);
    EXPECT_EQ(err, QStringLiteral("FILE_NO_DATA"));
    err.clear();
    EXPECT_EQ(TCsvMgr::GetQuoteKind(QString(), err), 0);
    EXPECT_EQ(err, QStringLiteral("FILE_NO_DATA"));
}

// An empty file and an empty first line both succeed with an empty text and no error here, while
// CheckFile reports FILE_NO_DATA for the same contents.
TEST_F(CsvFiles, ReadFirstLine)
{
    struct Case {
        const char *name;
        QByteArray content;
        QString line;
    };
    const Case cases[] = {
        { "crlf", "abc\r\ndef", "abc" },
        { "bare lf", "abc\ndef", "abc" },
        { "no line end", "abc", "abc" },
        { "empty file", "", "" },
        { "empty first line", "\nx", "" },
        { "shift-jis", sj("売上,表\\\r\nx"), QStringLiteral("売上,表\\") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString line = QStringLiteral("junk");
        QString err;
        EXPECT_TRUE(TCsvMgr::ReadFirstLine(write("first.csv", c.content), line, err));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(err, QString());
    }
    QString line, err;
    EXPECT_FALSE(TCsvMgr::ReadFirstLine(path("missing.csv"), line, err));
    EXPECT_EQ(err, QStringLiteral("FILE_NOT_FOUND"));
}

// ---------------------------------------------------------------- LoadFile and rows

struct LoadCase {
    const char *name;
    QByteArray content;
    // LoadFile strips quotes and trims blanks only if CheckFile found a quote kind on the same
    // manager before; without that call the fields come out as they stand in the file.
    bool checkFirst; // CheckFile before LoadFile (quote stripping)
    std::vector<QStringList> rows;
    const char *err;
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

// The first line fixes the separator for all rows, so after "abc" the line "d,e" remains one
// field. A final line end adds no row, unlike in ReadLine. An empty first line still loads, with
// FILE_NO_DATA as a note. After a check that found quotes, each field is trimmed and closed quotes
// are removed, while an unclosed quote such as "q stays.
std::vector<LoadCase> loadCases()
{
    // clang-format off
    return {
        {"comma fields", "a,b,,c,\r\n", false, {{"a", "b", "", "c", ""}}, ""},
        {"comma wins over tab", "a,b\tc\r\nd\te,f", false, {{"a", "b\tc"}, {"d\te", "f"}}, ""},
        {"tab", "a\tb\r\nc\t\td", false, {{"a", "b"}, {"c", "", "d"}}, ""},
        {"blank", "a b\r\nc  d", false, {{"a", "b"}, {"c", "", "d"}}, ""},
        {"no separator", "abc\r\nd,e", false, {{"abc"}, {"d,e"}}, ""},
        {"empty line in the middle", "a,b\r\n\r\nc", false, {{"a", "b"}, {}, {"c"}}, ""},
        {"final line end adds no row", "a\nb\n", false, {{"a"}, {"b"}}, ""},
        {"carriage return at the end of the file", "a,b\nc,d\r", false, {{"a", "b"}, {"c", "d"}}, ""},
        {"empty file", "", false, {}, "FILE_NO_DATA"},
        {"empty first line", "\r\na,b", false, {{}, {"a,b"}}, "FILE_NO_DATA"},
        {"shift-jis", sj("売上,表\\\r\nｱ,①"), false, {{"売上", "表\\"}, {"ｱ", "①"}}, ""},
        {"NUL inside a field", QByteArray("a\0b,c", 5), false, {{QString::fromLatin1("a\0b", 3), "c"}}, ""},
        {"quotes stay without CheckFile", "\"a\", \"b\"", false, {{"\"a\"", " \"b\""}}, ""},
        {"double quote kind strips and trims", "\"k\", \"abc\" ,\"ab\"\"c\"\r\n ' ,x\r\n \"q \r\nx\"ab\"y",
         true, {{"k", "abc", "ab\"\"c"}, {"'", "x"}, {"\"q"}, {"ab"}}, ""},
        {"apostrophe kind trims every field", "O'Neil ,\tTokyo \r\n'a' , b\x01", true,
         {{"O'Neil", "Tokyo"}, {"a", "b"}}, ""},
        {"no quote kind keeps blanks", " a , b ", true, {{" a ", " b "}}, ""},
    };
    // clang-format on
}

class LoadFileTest : public CsvFiles, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadFileTest, LoadsEveryLineAsARow)
{
    const LoadCase &c = GetParam();
    const QString p = write("rows.csv", c.content);
    TCsvMgr mgr;
    QString err;
    if (c.checkFirst) {
        int kind = 0;
        ASSERT_EQ(mgr.CheckFile(p, &kind, nullptr, nullptr, err), 0);
    }
    // LoadFile succeeds for each of these cases, including the empty file, so err has to be
    // checked separately from the return value.
    ASSERT_TRUE(mgr.LoadFile(p, err));
    EXPECT_EQ(err, QString::fromUtf8(c.err));
    ASSERT_EQ(mgr.GetRowCount(), int(c.rows.size()));
    for (int i = 0; i < mgr.GetRowCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        // A new list for every row, because GetRow appends to what is already in it.
        QStringList fields;
        ASSERT_TRUE(mgr.GetRow(i, &fields));
        EXPECT_EQ(fields, c.rows[size_t(i)]);
    }
}

INSTANTIATE_TEST_SUITE_P(CsvMgr, LoadFileTest, ::testing::ValuesIn(loadCases()), NAMED_CASES);

TEST_F(CsvFiles, LoadFileOfAMissingFileFails)
{
    TCsvMgr mgr;
    QString err;
    EXPECT_FALSE(mgr.LoadFile(path("missing.csv"), err));
    EXPECT_EQ(err, QStringLiteral("FILE_NOT_FOUND"));
    EXPECT_EQ(mgr.GetRowCount(), 0);
}

// Moves the cursor to row 2 of three before loading a file with a single row. The old position
// must not survive the reload, and index 2 must be refused afterwards.
TEST_F(CsvFiles, LoadFileReplacesTheRows)
{
    TCsvMgr mgr;
    QString err;
    ASSERT_TRUE(mgr.LoadFile(write("a.csv", "1\r\n2\r\n3\r\n"), err));
    QStringList fields;
    ASSERT_TRUE(mgr.GetRow(2, &fields));
    ASSERT_TRUE(mgr.LoadFile(write("b.csv", "x,y\r\n"), err));
    EXPECT_EQ(mgr.GetRowCount(), 1);
    fields.clear();
    ASSERT_TRUE(mgr.GetRow(0, &fields));
    EXPECT_EQ(fields, (QStringList { "x", "y" }));
    EXPECT_FALSE(mgr.GetRow(2, &fields));
}

// The line holds no separator, so it has to arrive as one field; with one byte per character, the
// text length equals the byte count.
TEST_F(CsvFiles, LoadFileOfATenMegabyteLine)
{
    const QByteArray big(10 * 1024 * 1024, 'q');
    TCsvMgr mgr;
    QString err;
    ASSERT_TRUE(mgr.LoadFile(write("big.txt", big + "\r\na"), err));
    ASSERT_EQ(mgr.GetRowCount(), 2);
    QStringList fields;
    ASSERT_TRUE(mgr.GetRow(0, &fields));
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.at(0).size(), big.size());
}

TEST_F(CsvFiles, LoadFileOfNonShiftJisTextDoesNotFail)
{
    TCsvMgr mgr;
    QString err;
    // UTF-8 bytes: fields come out garbled but whole.
    ASSERT_TRUE(mgr.LoadFile(write("utf8.csv", QByteArray("売上,x\r\n\xff\xfe,y")), err));
    // The second line starts with 0xFF 0xFE, which are not lead bytes, so the comma after them
    // still separates two fields.
    ASSERT_EQ(mgr.GetRowCount(), 2);
    QStringList fields;
    ASSERT_TRUE(mgr.GetRow(1, &fields));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.at(1), QStringLiteral("y"));
}

// Loads twenty rows of the form r7,70, where both fields follow from the index, so a row fetched
// from the wrong place shows up at once. Each test gets its own manager and may move its cursor
// freely.
class LoadedRows : public CsvFiles
{
protected:
    void SetUp() override
    {
        CsvFiles::SetUp();
        QByteArray content;
        for (int i = 0; i < kRows; ++i)
            content += "r" + QByteArray::number(i) + "," + QByteArray::number(i * 10) + "\r\n";
        QString err;
        ASSERT_TRUE(mgr.LoadFile(write("rows.csv", content), err));
        ASSERT_EQ(mgr.GetRowCount(), kRows);
    }

    static QStringList row(int i) { return { QStringLiteral("r%1").arg(i), QString::number(i * 10) }; }

    static constexpr int kRows = 20;
    TCsvMgr mgr;
};

// The manager keeps a current row, so the result must not depend on where the previous call left
// it. The orders cover a run to the end with a return to row 0, a backward run, and jumps in both
// directions with row 1 asked for twice. SeekRow must reach the same row as GetRow.
TEST_F(LoadedRows, GetRowGivesTheRowOfEveryIndexInAnyOrder)
{
    struct Case {
        const char *name;
        std::vector<int> order;
    };
    std::vector<int> forward, backward;
    for (int i = 0; i < kRows; ++i) {
        forward.push_back(i);
        backward.push_back(kRows - 1 - i);
    }
    std::vector<int> forwardThenFirst = forward;
    forwardThenFirst.push_back(0);
    const Case cases[] = {
        { "in order, then row 0 again", forwardThenFirst },
        { "backwards", backward },
        { "jumps", { 5, 3, 17, 1, 1, 18, 0, 12, 11, 19, 2, 16, 9, 10 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i : c.order) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            QStringList fields;
            ASSERT_TRUE(mgr.GetRow(i, &fields));
            EXPECT_EQ(fields, row(i));
            EXPECT_EQ(mgr.CurRow(), i);
            TCsvMgr::RowPos pos;
            ASSERT_TRUE(mgr.SeekRow(i, pos));
            EXPECT_EQ(pos->List, row(i));
        }
    }
}

// The caller's list is extended and not replaced, so reading row 3 twice gives its fields twice
// after the existing entry.
TEST_F(LoadedRows, GetRowAppendsToTheList)
{
    QStringList fields { "before" };
    ASSERT_TRUE(mgr.GetRow(3, &fields));
    ASSERT_TRUE(mgr.GetRow(3, &fields));
    EXPECT_EQ(fields, (QStringList { "before" } + row(3) + row(3)));
}

// Refused indexes include -1, the first one past the end (20) and both int limits. Each must leave
// the list and the cursor at row 7 as they were, and a normal read must still work afterwards.
TEST_F(LoadedRows, IndexOutsideTheRowsIsRefused)
{
    QStringList fields;
    ASSERT_TRUE(mgr.GetRow(7, &fields));
    for (int index : { -1, kRows, kRows + 5, INT_MAX, INT_MIN }) {
        SCOPED_TRACE(index);
        QStringList untouched { "keep" };
        EXPECT_FALSE(mgr.GetRow(index, &untouched));
        EXPECT_EQ(untouched, QStringList { "keep" });
        TCsvMgr::RowPos pos;
        EXPECT_FALSE(mgr.SeekRow(index, pos));
        EXPECT_EQ(mgr.CurRow(), 7);
    }
    EXPECT_FALSE(mgr.GetRow(0, nullptr));
    fields.clear();
    ASSERT_TRUE(mgr.GetRow(8, &fields));
    EXPECT_EQ(fields, row(8));
}

// Clearing puts the cursor back to 0 along with removing the rows, and clearing an already empty
// manager is allowed.
TEST_F(LoadedRows, ClearRowsEmptiesAndResetsTheCursor)
{
    QStringList fields;
    ASSERT_TRUE(mgr.GetRow(12, &fields));
    mgr.ClearRows();
    EXPECT_EQ(mgr.GetRowCount(), 0);
    EXPECT_EQ(mgr.CurRow(), 0);
    EXPECT_FALSE(mgr.GetRow(0, &fields));
    mgr.ClearRows(); // nothing to do
    EXPECT_EQ(mgr.GetRowCount(), 0);
}

} // namespace
