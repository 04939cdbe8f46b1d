// The saved print-condition blob: layout, round trip, defaults of the later
// keys, and refusal of corrupt or truncated blobs.
#include "daily/D040/D040prnjkn.h"
#include "platform/managers/PrintJknBlob.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace
{

// ninniTky and dataId have the 15 and 2 characters that the overlong test cuts to, so a cut one
// character early breaks the round trip. Pairs such as jshNm1 and jshNm2 get different characters,
// so a swap shows too.
StD040PrntJkn fullRecord()
{
    StD040PrntJkn r;
    r.genzaiGamen = 1;
    r.jknNm = QString(25, QChar(u'あ'));
    r.bikouIndex = -1;
    r.ninniSkyDay = 20240415;
    r.ninniTky = QString(15, QChar(u'摘'));
    r.jshNm1 = QString(20, QChar(u'自'));
    r.jshNm2 = QString(20, QChar(u'社'));
    r.kanyushaNm1Sel = QString(20, QChar(u'加'));
    r.kanyushaNm2Sel = QString(10, QChar(u'入'));
    r.kanyushaNm1Free = QString(20, QChar(u'任'));
    r.kanyushaNm2Free = QString(10, QChar(u'意'));
    r.todofuken = QStringLiteral("東京都");
    r.kouzaNo1 = QStringLiteral("00120");
    r.kouzaNo2 = QStringLiteral("3");
    r.kouzaNo3 = QStringLiteral("1234567");
    r.shiseiNo1 = QStringLiteral("12");
    r.shiseiNo2 = QStringLiteral("345678");
    for (auto &t : r.tsushin)
        t = QString(30, QChar(u'通'));
    r.kaishaCd = QStringLiteral("12345");
    r.printerMaker = QString(20, QChar(u'メ'));
    r.printerModel = QString(20, QChar(u'機'));
    // This and the two module values differ from the 31500, 16 and 0 that missing keys give, so a
    // reset can be told from a leftover.
    r.inshiKijun = 50000;
    r.moduleWidth = 19;
    r.moduleAdj = 2;
    r.kaizoudo = QString(10, QChar(u'解'));
    r.kyushi = QString(3, QChar(u'縦'));
    r.toner = QString(10, QChar(u'濃'));
    r.dataId = QStringLiteral("07");
    r.address1 = QString(20, QChar(u'住'));
    r.address2 = QString(20, QChar(u'所'));
    return r;
}

TEST(PrntJknBlob, SizesOfEmptyAndFullRecords)
{
    EXPECT_EQ(d040jkn::Pack(StD040PrntJkn(), 0).size(), 2202);
    // The 940 bytes more are text alone: an empty text still writes its key, type, length and NUL,
    // and a number takes four bytes whatever its value.
    EXPECT_EQ(d040jkn::Pack(fullRecord(), 0).size(), 3142);
}

TEST(PrntJknBlob, FirstItemsAsBytes)
{
    StD040PrntJkn r;
    r.genzaiGamen = 1;
    const QByteArray b = d040jkn::Pack(r, 0);
    // A number item is a little-endian key length that counts the NUL, the key, a type and the
    // value: 4 + 14 + 4 + 4 = 26 bytes.
    EXPECT_EQ(b.left(26).toHex(' '),
        QByteArray("0e 00 00 00 8c bb 8d dd 89 e6 96 ca 43 68 42 6f 78 00 02 00 00 00 01 00 00 00"));
    // A text has its own length in front, NUL included, so an empty one has length 1 and its item
    // takes 4 + 9 + 4 + 4 + 1 = 22 bytes.
    EXPECT_EQ(b.mid(26, 22).toHex(' '),
        QByteArray("09 00 00 00 8f f0 8c 8f 96 bc 8f cc 00 01 00 00 00 01 00 00 00 00"));
    EXPECT_EQ(b.right(8), QByteArray(8, '\0'));
}

TEST(PrntJknBlob, RoundTripKeepsRecordAndFormNumber)
{
    const StD040PrntJkn r = fullRecord();
    StD040PrntJkn back;
    int32_t formNo = 0;
    QString err;
    ASSERT_TRUE(d040jkn::Unpack(d040jkn::Pack(r, 401409), back, formNo, err)) << err.toStdString();
    EXPECT_EQ(back, r);
    EXPECT_EQ(formNo, 401409);
    EXPECT_EQ(back.bikouIndex, -1);
}

TEST(PrntJknBlob, MissingLaterKeysTakeDefaultsAndUnknownKeysAreIgnored)
{
    prtjkn::Writer w;
    w.addText(QStringLiteral("摘要"), QStringLiteral("似た名前"));
    w.addInt(QStringLiteral("別機能のキーIndex"), 5);
    w.addInt(QStringLiteral("摘要Index"), 2);
    w.addInt(QStringLiteral("現在画面ChBox"), 7);
    // Starting from a full record, a field that Unpack failed to reset would keep its old value
    // and be caught below.
    StD040PrntJkn r = fullRecord();
    int32_t formNo = 3;
    QString err;
    ASSERT_TRUE(d040jkn::Unpack(w.finish(), r, formNo, err));
    EXPECT_EQ(r.inshiKijun, 31500);
    EXPECT_EQ(r.moduleWidth, 16);
    EXPECT_EQ(r.moduleAdj, 0);
    EXPECT_EQ(r.shrKigenDay, 99999999);
    EXPECT_EQ(r.ninniTky, QString()); // "摘要" is not "任意摘要"
    EXPECT_EQ(r.tkyIndex, 2);
    EXPECT_EQ(r.genzaiGamen, 1);
    EXPECT_EQ(r.jknNm, QString());
    EXPECT_EQ(formNo, 3);
}

TEST(PrntJknBlob, OverlongStoredTextIsCutToItsField)
{
    prtjkn::Writer w;
    w.addText(QStringLiteral("データID"), QStringLiteral("12345"));
    w.addText(QStringLiteral("任意摘要"), QString(40, QChar(u'長')));
    StD040PrntJkn r;
    int32_t formNo = 0;
    QString err;
    ASSERT_TRUE(d040jkn::Unpack(w.finish(), r, formNo, err));
    EXPECT_EQ(r.dataId, QStringLiteral("12"));
    EXPECT_EQ(r.ninniTky, QString(15, QChar(u'長')));
}

TEST(PrntJknBlob, CorruptOrShortBlobsAreRefused)
{
    const QByteArray good = d040jkn::Pack(fullRecord(), 1);
    QByteArray lengthPastEnd = good;
    // The length is little-endian, so its two low bytes make it 65535, far more than the blob
    // holds.
    lengthPastEnd[0] = char(0xFF);
    lengthPastEnd[1] = char(0xFF);
    QByteArray badType = good;
    badType[18] = 9; // type of the first item
    QByteArray textPastEnd = good;
    // The first item's 26 bytes, then the second's key length, key with NUL and type, put this
    // length at offset 43.
    textPastEnd[26 + 4 + 9 + 4] = char(0x70); // length of 条件名称
    QByteArray notTerminated = good;
    // The first key takes bytes 4 to 17, so this overwrites its closing NUL.
    notTerminated[17] = 'x';
    const struct {
        const char *name;
        QByteArray blob;
    } cases[] = {
        { "empty", QByteArray() },
        { "cut in the middle", good.left(good.size() / 2) },
        { "no end mark", good.left(good.size() - 8) },
        { "key length past the end", lengthPastEnd },
        { "unknown type", badType },
        { "text length past the end", textPastEnd },
        { "key not terminated", notTerminated },
        { "too large", QByteArray(8000, '\0') },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StD040PrntJkn r = fullRecord();
        // The good blob carries form number 1, so a 9 left standing shows that none was stored
        // before the refusal.
        int32_t formNo = 9;
        QString err;
        EXPECT_FALSE(d040jkn::Unpack(c.blob, r, formNo, err));
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(r, fullRecord()); // nothing taken over
        EXPECT_EQ(formNo, 9);
    }
}

} // namespace
