// Source volumes, cabinet expansion and the record-file reader.

#include "platform/files/TUtyCab.h"
#include "tests/tools/L010/BtiWriter.h"
#include "tools/L010/L010bti.h"
#include "tools/L010/L010vol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace l010;
using namespace l010test;

namespace
{

// Fixture for the tests that touch the disk. Google Test builds a new fixture object for each
// test, so each one starts with an empty directory, which QTemporaryDir removes again when the
// fixture goes away. Tests can therefore reuse names such as CHARGE.BTI without seeing each
// other's files. The tag, volume header and name table tests need no files and use plain TEST.
class L010FilesTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(m_tmp.path()).filePath(name); }
    // A file that cannot be opened gives the same empty array as a file with no bytes, so callers
    // check the result of the call that wrote the file before they compare contents.
    static QByteArray readAll(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_tmp;
};

// --- Record files ---

// A CHARGE-like layout: code i16 at 0, name 30 bytes at 2, amount i32 at 40, rate f64 at 48.
BtiWriter chargeFile()
{
    // Records are 64 bytes, so the fields leave gaps at 32 to 39 and 56 to 63. The three records
    // put the 16-bit and 32-bit fields at their limits. The smallest 32-bit value is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    BtiWriter w("CHAR", 64);
    w.add().i16(0, 1).text(2, 30, QStringLiteral("山田太郎")).i32(40, -2147483647 - 1).f64(48, 8.0);
    // Mixes one-byte and two-byte characters: in Shift-JIS the half-width katakana and the tilde
    // take one byte each, the full-width backslash and yen sign two, so this name uses 9 of its 30
    // bytes.
    w.add().i16(0, -32768).text(2, 30, QStringLiteral("ﾔﾏﾀﾞ＼￥~")).i32(40, 2147483647).f64(48, -0.25);
    // A name filling the whole field: no terminator inside it.
    w.add()
        .i16(0, 32767)
        .text(2, 30, QStringLiteral("あいうえおかきくけこさしすせそ"))
        .i32(40, 0)
        .f64(48, 1e300);
    return w;
}

TEST_F(L010FilesTest, ReadsEveryFieldOfEveryRecordInLittleEndian)
{
    ASSERT_TRUE(chargeFile().write(m_tmp.path(), QStringLiteral("CHARGE.BTI")));
    BtiFile f;
    QString error;
    ASSERT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error))
        << error.toStdString();
    EXPECT_EQ(f.count(), 3);

    struct Want {
        qint16 code;
        QString name;
        qint32 amount;
        double rate;
    };
    // Must stay in step with chargeFile(), record by record. Its third name is 15 characters of
    // two bytes, exactly 30, so the reader has to stop at the field width and not search for a
    // terminator.
    const Want want[] = {
        { 1, QStringLiteral("山田太郎"), -2147483647 - 1, 8.0 },
        { -32768, QStringLiteral("ﾔﾏﾀﾞ＼￥~"), 2147483647, -0.25 },
        { 32767, QStringLiteral("あいうえおかきくけこさしすせそ"), 0, 1e300 },
    };
    BtiRecord r;
    for (const Want &w : want) {
        SCOPED_TRACE(w.code);
        ASSERT_TRUE(f.next(&r, &error)) << error.toStdString();
        EXPECT_EQ(r.i16(0), w.code);
        QString name;
        EXPECT_TRUE(r.text(2, 30, &name));
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(name.toStdString(), w.name.toStdString());
        EXPECT_EQ(r.i32(40), w.amount);
        // Exact comparison is right here: the eight bytes are stored and loaded without
        // arithmetic, so even 1e300, which has no exact binary form, must come back as the same
        // double.
        EXPECT_EQ(r.f64(48), w.rate);
    }
    // next() returns false both at the end and on failure; only the error text tells them apart.
    // After the third record it must be empty, which means a normal end.
    EXPECT_FALSE(f.next(&r, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(L010FilesTest, EmptyFileOfCountZeroReadsNothing)
{
    ASSERT_TRUE(BtiWriter("CHAR", 64).write(m_tmp.path(), QStringLiteral("CHARGE.BTI")));
    BtiFile f;
    QString error;
    ASSERT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error));
    BtiRecord r;
    EXPECT_FALSE(f.next(&r, &error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(L010FilesTest, FileNameIsFoundWithoutRegardToCase)
{
    // The name on disk is in lower case while open() is given upper case. On a case-sensitive file
    // system this works only if the directory is searched for a matching name.
    ASSERT_TRUE(chargeFile().write(m_tmp.path(), QStringLiteral("charge.bti")));
    BtiFile f;
    QString error;
    EXPECT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error))
        << error.toStdString();
    EXPECT_EQ(f.count(), 3);
}

TEST_F(L010FilesTest, TextThatIsNotShiftJisIsReported)
{
    BtiWriter w("CHAR", 64);
    // 0x82 opens a two-byte character, but 0x20 cannot be its second byte, since those start at
    // 0x40. The length 4 is passed explicitly so the array does not depend on a terminator.
    w.add().bytes(2, 30, QByteArray("\x82\x20\xff\xfe", 4));
    ASSERT_TRUE(w.write(m_tmp.path(), QStringLiteral("CHARGE.BTI")));
    BtiFile f;
    QString error;
    ASSERT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error));
    BtiRecord r;
    // Reading the record succeeds although its text is bad: decoding happens only when text() is
    // called, and text() reports failure through its return value. The caller then uses where() to
    // name the place, with records counted from 1.
    ASSERT_TRUE(f.next(&r, &error));
    QString name;
    EXPECT_FALSE(r.text(2, 30, &name));
    EXPECT_EQ(f.where(), QStringLiteral("CHARGE.BTI (CHAR) レコード 1"));
}

// Files that must stop their step before any record: each error names the file and its tag.
struct BadFile {
    const char *name;
    // A null array means that no file is created at all, which differs from an empty file.
    QByteArray bytes;
};

TEST_F(L010FilesTest, DamagedRecordFilesAreRefusedWithTheirTag)
{
    // The intact file is a 16-byte header and three records of 64 bytes, 208 bytes in all. The
    // cases below are cut or extended from that size.
    const QByteArray good = chargeFile().bytes();
    // The size must match the count exactly, in both directions. A count of 4 needs 272 bytes but
    // only 208 are there; 64 extra bytes make 272 while the count still says 3. The huge count
    // needs about 137 billion bytes, which overflows a 32-bit product, so the size check has to be
    // done in a wider type.
    const BadFile cases[] = {
        { "missing file", QByteArray() },
        { "shorter than its header", good.left(10) },
        { "another tag", BtiWriter("CHAX", 64).bytes() },
        { "negative count", chargeFile().bytes(-1) },
        { "truncated in the last record", good.left(good.size() - 1) },
        { "count above the records held", chargeFile().bytes(4) },
        { "bytes after the last record", good + QByteArray(64, 'x') },
        { "huge count", chargeFile().bytes(0x7fffffff) },
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("CHARGE.BTI"));
        // Clears the file of the previous case, so that the missing-file case holds wherever it
        // stands in the list.
        QFile::remove(file);
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(BtiWriter::writeFile(file, c.bytes));
        }
        BtiFile f;
        QString error;
        EXPECT_FALSE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("CHARGE.BTI (CHAR): "))) << error.toStdString();
        // A reader whose open() failed must hand out nothing, even if the caller goes on to call
        // next().
        BtiRecord r;
        EXPECT_FALSE(f.next(&r, &error));
    }
}

TEST_F(L010FilesTest, FileCutWhileReadingStopsAtTheShortRecord)
{
    const QString file = path(QStringLiteral("CHARGE.BTI"));
    ASSERT_TRUE(chargeFile().write(m_tmp.path(), QStringLiteral("CHARGE.BTI")));
    BtiFile f;
    QString error;
    ASSERT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error));
    BtiRecord r;
    ASSERT_TRUE(f.next(&r, &error));
    // Leaves the header, record 1 and 20 bytes of record 2. The file passed the size check in
    // open(), so the loss can only be noticed while reading. A reader that kept all three records
    // in memory after the first next() would miss it.
    ASSERT_TRUE(QFile::resize(file, 16 + 64 + 20));
    EXPECT_FALSE(f.next(&r, &error));
    EXPECT_EQ(error,
        QStringLiteral("CHARGE.BTI (CHAR): レコード 2 の読み込みが途中で終わりました (20 / 64 バイト)。"));
    // The record already read is not handed out again.
    EXPECT_FALSE(f.next(&r, &error));
}

// Large files are read in runs of many records: every record comes in
// order, and a cut inside a later run still hands out the whole records
// before it and names the record it cut.
TEST_F(L010FilesTest, ALargeFileReadsInOrderAndACutFarOnIsNamed)
{
    const QString file = path(QStringLiteral("CHARGE.BTI"));
    BtiWriter w("CHAR", 64);
    // Each record carries its own index in both the amount and the name, so a record that is
    // skipped, repeated or taken from the wrong place in a run shows up at once.
    for (int i = 0; i < 3000; ++i)
        w.add().i32(40, i).text(2, 30, QStringLiteral("担当%1").arg(i));
    ASSERT_TRUE(w.write(m_tmp.path(), QStringLiteral("CHARGE.BTI")));
    BtiFile f;
    QString error;
    ASSERT_TRUE(f.open(m_tmp.path(), QStringLiteral("CHARGE.BTI"), QStringLiteral("CHAR"), 64, &error));
    BtiRecord r;
    int read = 0;
    for (; read < 1000; ++read) {
        ASSERT_TRUE(f.next(&r, &error)) << error.toStdString();
        ASSERT_EQ(r.i32(40), read);
    }
    // Cuts the file while reading is under way, at record 1000. What remains is 2500 whole records
    // and 10 bytes, so the loop below must go on to index 2499 and then fail on record 2501,
    // counted from 1.
    ASSERT_TRUE(QFile::resize(file, 16 + 64 * 2500 + 10));
    while (f.next(&r, &error)) {
        ASSERT_EQ(r.i32(40), read);
        QString name;
        ASSERT_TRUE(r.text(2, 30, &name));
        ASSERT_EQ(name, QStringLiteral("担当%1").arg(read));
        ++read;
    }
    EXPECT_EQ(read, 2500);
    EXPECT_EQ(error,
        QStringLiteral("CHARGE.BTI (CHAR): レコード 2501 の読み込みが途中で終わりました (10 / 64 バイト)。"));
    EXPECT_FALSE(f.next(&r, &error));
}

TEST(L010Kinds, EveryRecordFileHasItsTagAndSize)
{
    // The list's order and spelling matter beyond this test: the cabinet tests pass it as the
    // wanted members, and expanded files take their names from it.
    EXPECT_EQ(recordFileNames().size(), 38);
    EXPECT_EQ(recordFileNames().first(), QStringLiteral("COMPANY.BTI"));
    EXPECT_EQ(recordFileNames().last(), QStringLiteral("LAYSUM.BTI"));
    // Looked up in lower case, while the list holds upper-case names; an unknown name gives a null
    // pointer, so callers must check before using the result.
    const BtiKind *k = findKind(QStringLiteral("s_sliphd.bti"));
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->tag, "SSHD");
    EXPECT_EQ(k->recordSize, 212);
    EXPECT_EQ(findKind(QStringLiteral("OTHER.BTI")), nullptr);
}

// --- Volume header ---

TEST(L010VolumeHeader, ReadsTheFieldsOfTheFormat)
{
    VolumeSpec s;
    s.volumeNo = 3;
    s.last = true;
    // Not passed through as it stands: a header built with 7 is reported as product type 2 below.
    s.productType = 7;
    s.reservedSlips = true;
    // A negative year shows that the field is read as signed.
    s.fiscalYear = -2;
    s.name2 = QString(102, QChar(0x3042)); // 204 bytes
    CnvVolumeHeader h;
    QString error;
    ASSERT_TRUE(parseVolumeHeader(volumeHeader(s), &h, &error)) << error.toStdString();
    EXPECT_EQ(h.volumeNo, 3);
    EXPECT_TRUE(h.last);
    EXPECT_EQ(h.companyName1, s.name1);
    EXPECT_EQ(h.companyName2, s.name2);
    EXPECT_EQ(h.productType, 2);
    EXPECT_TRUE(h.reservedSlips);
    EXPECT_EQ(h.fiscalYear, -2);
}

TEST(L010VolumeHeader, RefusesWhatIsNotTheFormat)
{
    VolumeSpec other;
    other.signature = "QSCX";
    QByteArray badName = volumeHeader(VolumeSpec());
    // Overwrites two bytes inside a name field. 0x81 opens a two-byte character, and 0x7F is the
    // one value left out between the two ranges allowed for the second byte.
    badName[32] = char(0x81);
    badName[33] = char(0x00 + 0x7f); // 0x81 0x7F is no CP932 character
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "empty", QByteArray() },
        { "short", volumeHeader(VolumeSpec()).left(287) },
        { "signature", volumeHeader(other) },
        { "name not CP932", badName },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CnvVolumeHeader h;
        QString error;
        EXPECT_FALSE(parseVolumeHeader(c.bytes, &h, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// --- Joining volumes ---

TEST_F(L010FilesTest, VolumesAreJoinedInOrderWhateverOrderTheyComeIn)
{
    QByteArray cabinet;
    // Keeps the low byte of i * 7, for example 259 becomes 3 at i = 37. The pattern repeats only
    // every 256 bytes, so swapped, lost or doubled pieces change the result.
    for (int i = 0; i < 5000; ++i)
        cabinet += char(i * 7);
    const QList<QByteArray> vols = cutVolumes(cabinet, 3);
    // The operator offers volume 2 first, then 1, 3 (wrong), 2, 3.
    const QList<int> offered { 2, 1, 3, 2, 3 };
    const QString source = path(QStringLiteral("A_DRIVE.DAT"));
    int next = 0;
    QList<int> asked;
    // Overwrites the same source path, as changing the disk in one drive would. Volume numbers
    // start at 1, list positions at 0.
    auto insert = [&](int n) { return BtiWriter::writeFile(source, vols.at(n - 1)); };
    ASSERT_TRUE(insert(offered.at(next++)));
    // Returns true once another volume is in place and false when none is left, which counts as
    // declining. The path argument is left alone, so the joiner reads the same source again.
    const MediaRequest request = [&](int n, QString *) {
        asked << n;
        return next < offered.size() && insert(offered.at(next++));
    };
    QString error;
    EXPECT_EQ(
        JoinVolumes(source, path(QStringLiteral("___TEMP.CAB")), request, {}, &error), JoinResult::Joined);
    EXPECT_EQ(readAll(path(QStringLiteral("___TEMP.CAB"))), cabinet);
    // Volume 2 is in place at the start, so 1 is asked for. Then 2 is asked for and 3 arrives, so
    // 2 is asked for again; after it comes 3. A wrong volume repeats the request and adds nothing
    // to the cabinet.
    EXPECT_EQ(asked, (QList<int> { 1, 2, 2, 3 }));
}

TEST_F(L010FilesTest, OneVolumeAndEmptyPayloadsNeedNoRequest)
{
    const QString source = path(QStringLiteral("one.dat"));
    for (const QByteArray &payload : { QByteArray("cab"), QByteArray() }) {
        SCOPED_TRACE(payload.size());
        ASSERT_TRUE(BtiWriter::writeFile(source, volumeHeader(VolumeSpec()) + payload));
        int requests = 0;
        QString error;
        // The callback counts its calls and always declines, because a count that has just been
        // raised is never below 0. A needless request would thus fail both the result and the
        // count.
        EXPECT_EQ(JoinVolumes(
                      source, path(QStringLiteral("x.cab")), [&](int, QString *) { return ++requests < 0; },
                      {}, &error),
            JoinResult::Joined);
        EXPECT_EQ(requests, 0);
        // The second pass finds the 3-byte cabinet of the first one at the same path, so an empty
        // result also shows that old content is replaced.
        EXPECT_EQ(readAll(path(QStringLiteral("x.cab"))), payload);
    }
}

TEST_F(L010FilesTest, VolumesInFilesOfTheirOwnArePickedByTheOperator)
{
    const QList<QByteArray> vols = cutVolumes(QByteArray("0123456789"), 2);
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("v1")), vols.at(0)));
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("v2")), vols.at(1)));
    QString error;
    EXPECT_EQ(JoinVolumes(
                  path(QStringLiteral("v1")), path(QStringLiteral("x.cab")),
                  [&](int n, QString *p) {
                      *p = path(QStringLiteral("v%1").arg(n));
                      // The callback names another file through its pointer, and the joiner must
                      // read the next volume from there and not from the path it started with.
                      return true;
                  },
                  {}, &error),
        JoinResult::Joined);
    EXPECT_EQ(readAll(path(QStringLiteral("x.cab"))), QByteArray("0123456789"));
}

TEST_F(L010FilesTest, DecliningOrCancellingLeavesNoCabinet)
{
    // The payload is large so that copying takes more than one step and the cancel poll is called
    // more than once.
    const QList<QByteArray> vols = cutVolumes(QByteArray(3000000, 'c'), 2);
    VolumeSpec third;
    third.volumeNo = 3;
    const QString source = path(QStringLiteral("src"));
    const QString cab = path(QStringLiteral("x.cab"));
    struct Case {
        const char *name;
        QByteArray second; // what stands in for volume 2
        bool cancelDuringCopy;
    };
    const Case cases[] = {
        { "declined", vols.at(1), false },
        { "header with another number", volumeHeader(third) + "zz", false },
        { "cancel while copying", vols.at(1), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(BtiWriter::writeFile(source, vols.at(0)));
        int requests = 0;
        const MediaRequest request = [&](int, QString *) {
            // The first request brings the stand-in; the next is declined.
            if (requests++ > 0)
                return false;
            return BtiWriter::writeFile(source, c.second);
        };
        int polls = 0;
        // The first poll lets the copy begin and the second stops it. In the other cases the left
        // side is false, so polls is not counted and nothing is cancelled here.
        const CancelPoll cancel = [&] { return c.cancelDuringCopy && ++polls > 1; };
        const bool declinedFirst = std::string(c.name) == "declined";
        QString error;
        const JoinResult r = JoinVolumes(source, cab,
            declinedFirst ? MediaRequest([](int, QString *) { return false; }) : request, cancel, &error);
        EXPECT_EQ(r, JoinResult::Cancelled);
        // Whatever was already copied must be removed, so that a partial cabinet is never left for
        // the expansion step.
        EXPECT_FALSE(QFileInfo::exists(cab));
    }
}

TEST_F(L010FilesTest, UnreadableSourceIsAskedForAgain)
{
    int requests = 0;
    QString error;
    EXPECT_EQ(JoinVolumes(
                  path(QStringLiteral("nothing")), path(QStringLiteral("x.cab")),
                  [&](int n, QString *) {
                      EXPECT_EQ(n, 1);
                      // Answers true twice without creating the file, so the source stays
                      // unreadable and volume 1 is asked for each time; the third answer declines
                      // and ends the loop.
                      return ++requests < 3;
                  },
                  {}, &error),
        JoinResult::Cancelled);
    EXPECT_EQ(requests, 3);
}

// --- Cabinet expansion ---

TEST_F(L010FilesTest, ExpandsOnlyTheWantedMembersUnderTheirOwnSpelling)
{
    const QByteArray company = chargeFile().bytes();
    QString error;
    // Only two members match the wanted list, one of them in another case. The others carry a
    // parent path, an absolute path or an unlisted name and must be left out. The 100000-byte
    // member spans several cabinet data blocks, which hold at most 32768 bytes each.
    ASSERT_EQ(TUtyCab::MakeCabFile(path(QStringLiteral("a.cab")),
                  { { QStringLiteral("company.bti"), company }, { QStringLiteral("../evil.bti"), "x" },
                      { QStringLiteral("/tmp/abs.bti"), "x" }, { QStringLiteral("README.TXT"), "x" },
                      { QStringLiteral("S_SLIP.BTI"), QByteArray(100000, 's') } },
                  &error),
        0)
        << error.toStdString();
    // A subdirectory, so that a member written through its parent path would land in the fixture's
    // own directory, where the last check looks for it.
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList written;
    ASSERT_EQ(
        TUtyCab::ExpandCabFaile(path(QStringLiteral("a.cab")), out, recordFileNames(), &written, &error), 0)
        << error.toStdString();
    EXPECT_EQ(written, (QStringList { QStringLiteral("COMPANY.BTI"), QStringLiteral("S_SLIP.BTI") }));
    // The directory listing is sorted by name, which here matches the order of the written list.
    // Comparing them shows that no unlisted file was created in the output directory.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), written);
    EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("COMPANY.BTI"))), company);
    EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("S_SLIP.BTI"))), QByteArray(100000, 's'));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("evil.bti"))));
}

TEST_F(L010FilesTest, DamagedCabinetsAreErrors)
{
    QString error;
    QByteArray data;
    // A varied pattern keeps the data from shrinking to almost nothing, so that the middle of the
    // cabinet lies in its compressed data and not in its headers.
    for (int i = 0; i < 200000; ++i)
        data += char((i * 31) ^ (i >> 5));
    ASSERT_EQ(TUtyCab::MakeCabFile(
                  path(QStringLiteral("good.cab")), { { QStringLiteral("COMPANY.BTI"), data } }, &error),
        0);
    const QByteArray good = readAll(path(QStringLiteral("good.cab")));
    QByteArray flipped = good;
    // XOR with a nonzero value always changes the byte, whatever it was, while the file size stays
    // the same.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
    // The two names differ only in case, so both match COMPANY.BTI and would be written to the
    // same file; this must be an error, not a silent overwrite.
    ASSERT_EQ(TUtyCab::MakeCabFile(path(QStringLiteral("twice.cab")),
                  { { QStringLiteral("COMPANY.BTI"), "a" }, { QStringLiteral("company.bti"), "b" } }, &error),
        0);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "truncated", good.left(good.size() / 2) },
        { "header only", good.left(36) },
        { "not a cabinet", QByteArray("MSCF but not really") },
        { "damaged data", flipped },
        { "member twice", readAll(path(QStringLiteral("twice.cab"))) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cab = path(QStringLiteral("bad.cab"));
        ASSERT_TRUE(BtiWriter::writeFile(cab, c.bytes));
        // Each case gets a directory of its own, so files left by one failed expansion cannot
        // affect the next.
        const QString out = path(QStringLiteral("bad_%1").arg(QString::fromLatin1(c.name).replace(' ', '_')));
        ASSERT_TRUE(QDir().mkpath(out));
        QStringList written;
        EXPECT_EQ(TUtyCab::ExpandCabFaile(cab, out, recordFileNames(), &written, &error), -1);
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
