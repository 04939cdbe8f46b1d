// Payment-form printing (L040): the settings block shared with the sales
// slip printing, the digit boxes and name lines, the fields of every part,
// and the print dialog over the sample company: lists, states, keys, print
// right, print / preview / PDF / printer settings runs and the tool entry.

#include "tools/L040dlg.h"
#include "tools/L040prn.h"
#include "tools/L040proc.h"
#include "tools/Lpackmain.h"

#include "base/Cp932.h"
#include "platform/managers/PayFormBlock.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/msg/TMsgResponder.h"
#include "platform/print/TPipe.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TYC33DlgFrm.h"
#include "platform/text/CConvYmd.h"
#include "platform/win/WinRecords.h"
#include "tests/support/Patience.h"
#include "tests/support/SampleCompanyEnv.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace
{

// ---------------------------------------------------------------- settings block

struct BlockField {
    // Shown by SCOPED_TRACE, so a failure in the loop names the field it belongs to.
    const char *name;
    // A pointer to member lets one loop write and read each text of the record through
    // rec.*f.field.
    QString StPayFormBlock::*field;
    int offset;
    // Bytes in the block with the closing zero included, so a size of 7 holds 6 bytes of text. The
    // table's fields follow one another without a gap except at 44 to 47 and 161 to 164, where the
    // two numbers of the record lie.
    int size;
};
// clang-format off
const BlockField kBlockFields[] = {
    { "prefecture",   &StPayFormBlock::cTdfknNm,      0,   7 },
    { "account1",     &StPayFormBlock::cKozaNo1,      7,   6 },
    { "account2",     &StPayFormBlock::cKozaNo2,      13,  2 },
    { "account3",     &StPayFormBlock::cKozaNo3,      15,  8 },
    { "approval1",    &StPayFormBlock::cShiseiNo1,    23,  5 },
    { "approval2",    &StPayFormBlock::cShiseiNo2,    28,  7 },
    { "choiceText",   &StPayFormBlock::cKnyshNmIdxNm, 35,  9 },
    { "name1",        &StPayFormBlock::cKnyshNm1,     48,  41 },
    { "name2",        &StPayFormBlock::cKnyshNm2,     89,  21 },
    { "report",       &StPayFormBlock::cReportNmSel,  110, 51 },
};
// clang-format on

TEST(PayFormBlock, EveryTextAtItsOffsetCutToItsField)
{
    for (const BlockField &f : kBlockFields) {
        SCOPED_TRACE(f.name);
        StPayFormBlock rec;
        // A text that fits, then one too long by double-byte characters.
        const QString fits = QString(f.size - 1, QLatin1Char('7'));
        // Fills the field to the last byte before its closing zero; anything lost in the round
        // trip shows at once.
        rec.*f.field = fits;
        QByteArray block = payform::Pack(rec);
        ASSERT_EQ(block.size(), 165);
        EXPECT_EQ(block.mid(f.offset, f.size - 1), fits.toLatin1());
        EXPECT_EQ(block.at(f.offset + f.size - 1), '\0');
        EXPECT_EQ(payform::Unpack(block).*f.field, fits);
        // Every other byte of the block stays zero.
        QByteArray rest = block;
        // Blanks the field just checked and expects 165 zeros in all. This catches a text that
        // spills into its neighbour, and it also needs a fresh record to pack both of its numbers
        // as zero.
        rest.replace(f.offset, f.size, QByteArray(f.size, '\0'));
        EXPECT_EQ(rest, QByteArray(165, '\0'));

        // As many kanji as the field has bytes, so the text needs twice the room and has to be
        // cut.
        rec.*f.field = QString(f.size, QChar(0x6771)); // 東, two bytes each
        block = payform::Pack(rec);
        const QString back = payform::Unpack(block).*f.field;
        // The report name, known here by its offset, is dropped as a whole when it is too long,
        // where the other texts are cut.
        if (f.offset == 110) {
            EXPECT_TRUE(back.isEmpty()) << "a report name longer than its field leaves it zero";
        } else {
            // Whole characters within size - 1 bytes. Size 7 leaves 6 bytes, so three kanji stay;
            // size 8 leaves 7, and the odd byte stays unused; size 2 leaves 1, so nothing of a
            // kanji fits and the text comes back empty.
            EXPECT_EQ(cp932::byteLength(back), ((f.size - 1) / 2) * 2) << "cut by whole characters";
            EXPECT_EQ(block.at(f.offset + f.size - 1), '\0');
        }
    }
}

// The number is what survives an overlong report name: the text field is left zero, yet the number
// behind it is still written, so a stored form can be found again without its name.
TEST(PayFormBlock, NumbersLittleEndianAndALongReportNameStillCarriesItsNumber)
{
    StPayFormBlock rec;
    rec.iKnyshNmIdx = 3;
    rec.iReportNo = 0x01020304;
    // 51 characters are one too many, since the field's 51 bytes include the closing zero; the 50
    // set further down are the longest name that is kept.
    rec.cReportNmSel = QString(51, QLatin1Char('A'));
    const QByteArray block = payform::Pack(rec);
    // The choice number fills the gap between the texts at 35 (9 bytes, up to 43) and at 48,
    // lowest byte first.
    EXPECT_EQ(block.mid(44, 4), QByteArray("\x03\x00\x00\x00", 4));
    EXPECT_EQ(block.mid(161, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(block.mid(110, 51), QByteArray(51, '\0'));
    const StPayFormBlock back = payform::Unpack(block);
    EXPECT_EQ(back.iKnyshNmIdx, 3);
    EXPECT_EQ(back.iReportNo, 0x01020304);
    rec.cReportNmSel = QString(50, QLatin1Char('A'));
    EXPECT_EQ(payform::Unpack(payform::Pack(rec)).cReportNmSel, rec.cReportNmSel);
}

// Reading must not depend on a closing zero or on the full length, because the block comes back
// from storage and may hold anything.
TEST(PayFormBlock, ADamagedOrShortBlockStillReads)
{
    QByteArray block(165, 'X'); // no zero anywhere
    const StPayFormBlock rec = payform::Unpack(block);
    // Without a zero the read stops at the field's own end, so all 7 bytes become text, one more
    // than packing would ever put there.
    EXPECT_EQ(rec.cTdfknNm, QStringLiteral("XXXXXXX"));
    EXPECT_EQ(rec.cKnyshNm1.size(), 41);
    // Two bytes end inside the first field: it takes what is there, and a number lying past the
    // end reads as 0.
    const StPayFormBlock none = payform::Unpack(QByteArray("AB", 2));
    EXPECT_EQ(none.cTdfknNm, QStringLiteral("AB"));
    EXPECT_EQ(none.iReportNo, 0);
}

// ---------------------------------------------------------------- digit boxes and name lines

TEST(L040Proc, AlignRight)
{
    // The text loses its outer blanks, is put in upper case and gets blanks on the left up to the
    // width: " 45 " at width 7 becomes five blanks and 45. A text longer than the width comes back
    // whole, and an empty or all-blank one comes back unchanged, without padding.
    const struct {
        const char *in;
        int width;
        const char *out;
    } cases[] = {
        { "123", 5, "  123" },
        { " 45 ", 7, "     45" },
        { "1234567", 7, "1234567" },
        { "12345678", 7, "12345678" },
        { "ab1", 5, "  AB1" },
        { "", 5, "" },
        { "   ", 5, "   " },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TL040Proc::AlignRight(QString::fromUtf8(c.in), c.width), QString::fromUtf8(c.out)) << c.in;
}

TEST(L040Prn, SubscriberNameLinesOfTheSecondHalf)
{
    // The first line takes up to 21 bytes, counted with two per kanji. Eleven kanji need 22, so
    // the cut falls after the tenth at 20 bytes; with a leading A the same ten end exactly at 21.
    // The remainder goes to the second line.
    const struct {
        const char *name;
        const char *first;
        const char *second;
    } cases[] = {
        { "株式会社フロント販売", "株式会社フロント販売", "" }, // exactly 20 bytes: whole
        { "株式会社フロント販売部", "株式会社フロント販売", "部" }, // 22 bytes: a kanji never split
        { "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU", "" }, // 21 bytes fit 21
        { "ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRSTU", "V" },
        { "A株式会社フロント販売部", "A株式会社フロント販売", "部" },
        { "", "", "" },
    };
    for (const auto &c : cases) {
        QString first, second;
        TL040Prn::SplitName(QString::fromUtf8(c.name), first, second);
        EXPECT_EQ(first, QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(second, QString::fromUtf8(c.second)) << c.name;
    }
}

// ---------------------------------------------------------------- fields of a run

QString fid(int part, int group, int item)
{
    // Builds the key under which PageFields returns a field. The tests vary part, group and item;
    // the two values in between stay at 1 and 0.
    return prtfield::Id(part, 1, 0, group, item);
}

// Runs the form L040A00 as a PDF and collects the fields set for each page. SetUp finds the form
// and hooks the pipe; run lets a test set the printing object's members, starts the job and
// carries it out, during which the pipe's callbacks fill pages and ended.
class L040FieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        // Starts the shared name manager anew so that entry 35 points into this test's own
        // temporary folder. TearDown releases it again, before m_dir removes that folder.
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        QList<tagStREPORTINFO> list;
        long count = 0;
        ASSERT_TRUE(helper.GetReportsInfoList(QStringLiteral("L040"), count, list, -1, 0));
        for (const tagStREPORTINFO &r : list)
            if (r.cYoshikiCd == u"L040A00")
                report = r;
        // The field tests count on two parts, so a form with another number stops here and not in
        // the middle of their checks.
        ASSERT_EQ(report.sPartCount, 2);
        // Takes the place of the page output: the printing object first sets the fields of the
        // page, then a copy is kept. The copy has to come after the request, as the helper holds
        // the fields of the current page.
        pipe.OnRequestNextData = [this](TPipe *, long page) {
            (void)prn.RequestNextData(page);
            pages << helper.PageFields();
        };
        pipe.OnEndOfPrint = [this](TPipe *) { ended = true; };
    }
    void TearDown() override { TNameMgr::Release(); }

    // A PDF run of the settings; the fields of each page requested.
    void run(const std::function<void(TL040Prn &)> &settings)
    {
        // The test's values must be in place before Start and the page requests that follow.
        settings(prn);
        QString err;
        // Has to come before Start, which refuses to run without a print manager (see
        // RefusedStartsNameTheirStep).
        ASSERT_TRUE(prn.InitPrtMgr(&helper, err)) << err.toStdString();
        // Set before Start because the PDF mode, the 3 passed below, fails without a file name.
        prn.cPdfFileName = m_dir.filePath(QStringLiteral("fields.pdf"));
        ASSERT_TRUE(prn.Start(&pipe, &report, err, nullptr, 3, 0)) << err.toStdString();
        EXPECT_EQ(prn.Copies(), 1);
        // Carries out the job that Start set up. The callbacks have run when it returns, which the
        // checks of ended and pages rely on.
        helper.RunPendingJob();
        ASSERT_TRUE(ended);
        ASSERT_EQ(pages.size(), 1) << "one sheet per run";
    }

    QTemporaryDir m_dir;
    // Declared before prn, which is handed its address in run, so it is destroyed after prn.
    TPrtHelper helper;
    TL040Prn prn;
    TPipe pipe;
    tagStREPORTINFO report;
    // One map per requested page. A field that was not set has no key, which contains can tell
    // apart from a field set to an empty text; value cannot.
    QList<QHash<QString, QString>> pages;
    bool ended = false;
};

// The account parts are aligned to the right over 5, 1 and 7 boxes, one character to a box. "123"
// leaves the first two of five boxes empty, and "45" the first five of seven.
TEST_F(L040FieldsTest, ShortAccountPartsFillTheLastBoxesOfBothHalves)
{
    run([](TL040Prn &p) {
        p.cTdfknNm = QStringLiteral("東京");
        p.cShiseiNo1 = QStringLiteral("12");
        p.cShiseiNo2 = QStringLiteral("3456");
        p.cKozaNo1 = QStringLiteral("123");
        p.cKozaNo2 = QStringLiteral("1");
        p.cKozaNo3 = QStringLiteral("45");
        p.cKnyshNm1 = QStringLiteral("株式会社フロント販売");
        p.cKnyshNm2 = QStringLiteral("経理部");
    });
    const QHash<QString, QString> &f = pages.at(0);
    for (int part = 1; part <= 2; ++part) {
        SCOPED_TRACE(part);
        for (int group = 1; group <= 2; ++group) {
            // A blank box gets no field at all, so the check is for a missing key and not for a
            // blank text.
            EXPECT_FALSE(f.contains(fid(part, group, 80453)));
            EXPECT_FALSE(f.contains(fid(part, group, 80454)));
            EXPECT_EQ(f.value(fid(part, group, 80455)), QStringLiteral("1"));
            EXPECT_EQ(f.value(fid(part, group, 80457)), QStringLiteral("3"));
            EXPECT_EQ(f.value(fid(part, group, 80458)), QStringLiteral("1"));
            // Boxes 80459 to 80463 are the five blanks in front of "45"; 80464 and 80465 take the
            // digits.
            for (int item = 80459; item <= 80463; ++item)
                EXPECT_FALSE(f.contains(fid(part, group, item))) << item;
            EXPECT_EQ(f.value(fid(part, group, 80464)), QStringLiteral("4"));
            EXPECT_EQ(f.value(fid(part, group, 80465)), QStringLiteral("5"));
            EXPECT_EQ(f.value(fid(part, group, 80475)), QStringLiteral("経理部"));
        }
        // The approval on the first half only.
        EXPECT_EQ(f.value(fid(part, 1, 80450)), QStringLiteral("東京"));
        EXPECT_EQ(f.value(fid(part, 1, 80451)), QStringLiteral("12"));
        EXPECT_EQ(f.value(fid(part, 1, 80452)), QStringLiteral("3456"));
        EXPECT_FALSE(f.contains(fid(part, 2, 80450)));
        // 20 bytes: whole on both halves, no second line.
        EXPECT_EQ(f.value(fid(part, 1, 80474)), QStringLiteral("株式会社フロント販売"));
        EXPECT_EQ(f.value(fid(part, 2, 80474)), QStringLiteral("株式会社フロント販売"));
        // Group 3 takes what the second half's name line could not hold. The ten kanji are 20
        // bytes and fit within 21, so nothing is left; value gives an empty text whether the field
        // is missing or set empty.
        EXPECT_EQ(f.value(fid(part, 3, 80474)), QString());
    }
    // The form has two parts, so the fields must stop there even though the layout is the same for
    // each part.
    EXPECT_FALSE(f.contains(fid(3, 1, 80474))) << "no part beyond the report's";
}

TEST_F(L040FieldsTest, FullAccountAndALongNameSplitOnTheSecondHalf)
{
    // Both account parts are as long as their boxes, so no padding hides a shift by one, and the
    // small letters show that the boxes get upper case.
    run([](TL040Prn &p) {
        p.cKozaNo1 = QStringLiteral("ab123");
        p.cKozaNo3 = QStringLiteral("1234567");
        p.cKnyshNm1 = QStringLiteral("株式会社フロント販売東京支店");
    });
    const QHash<QString, QString> &f = pages.at(0);
    const QString upper = QStringLiteral("AB123");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.value(fid(1, 2, 80453 + i)), upper.mid(i, 1));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.value(fid(2, 1, 80459 + i)), QString::number(i + 1));
    // The first half has room for all 28 bytes of the name. The second half is cut at 21 bytes,
    // which means after the tenth kanji, and the last four go to group 3.
    EXPECT_EQ(f.value(fid(1, 1, 80474)), QStringLiteral("株式会社フロント販売東京支店"));
    EXPECT_EQ(f.value(fid(1, 2, 80474)), QStringLiteral("株式会社フロント販売"));
    EXPECT_EQ(f.value(fid(1, 3, 80474)), QStringLiteral("東京支店"));
}

TEST_F(L040FieldsTest, EveryPageTheSameAndNoPageZero)
{
    run([](TL040Prn &p) {
        p.cKozaNo1 = QStringLiteral("00120");
        p.cKnyshNm1 = QStringLiteral("フロント");
    });
    const QHash<QString, QString> first = pages.at(0);
    // Asks for the pages directly, after the job has ended. Any page from 1 up gives the same
    // sheet, so the number of sheets is not limited by the data.
    for (long page : { 2L, 3L, 17L }) {
        ASSERT_TRUE(prn.RequestNextData(page));
        EXPECT_EQ(helper.PageFields(), first) << page;
    }
    // Page numbers start at 1; anything below is refused.
    EXPECT_FALSE(prn.RequestNextData(0));
    EXPECT_FALSE(prn.RequestNextData(-1));
}

TEST_F(L040FieldsTest, AReportWithoutPartsGetsNoFields)
{
    // Uses a helper and a printing object of its own, so no field left over from the fixture's
    // pair can show up here.
    TPrtHelper other;
    TL040Prn p;
    p.cKozaNo1 = QStringLiteral("00120");
    QString err;
    ASSERT_TRUE(p.InitPrtMgr(&other, err));
    // A copy, so that the fixture's own form keeps its two parts.
    tagStREPORTINFO none = report;
    none.sPartCount = 0;
    p.cPdfFileName = m_dir.filePath(QStringLiteral("none.pdf"));
    TPipe quiet;
    ASSERT_TRUE(p.Start(&quiet, &none, err, nullptr, 3, 0)) << err.toStdString();
    // Called by hand, since this job is not carried out and the pipe has no callbacks. No parts is
    // not an error: the request succeeds and sets nothing.
    EXPECT_TRUE(p.RequestNextData(1));
    EXPECT_TRUE(other.PageFields().isEmpty());
    // No RunPendingJob call brings this job to its end, and quiet and p are destroyed before
    // other, so the helper is disconnected while both still exist.
    other.DisconnectPrtBase();
}

// Start checks in a fixed order: the print manager, the pipe, the form, then the PDF file name.
// Each call here mends the cause of the one before, so the next check in line is the one that
// answers, each with its own code.
TEST(L040Prn, RefusedStartsNameTheirStep)
{
    fdktest::EnsureApplication();
    tagStREPORTINFO report;
    report.cYoshikiCd = QStringLiteral("L040A00");
    report.lYoshikiNo = 999999; // no such form
    report.sPartCount = 1;
    TPrtHelper helper;
    TPipe pipe;
    QString err;
    {
        TL040Prn p;
        EXPECT_FALSE(p.Start(&pipe, &report, err, nullptr, 1, 0));
        EXPECT_EQ(err, QStringLiteral("0000E_OUTOFMEMORY")) << "no print manager";
    }
    TL040Prn p;
    ASSERT_TRUE(p.InitPrtMgr(&helper, err));
    EXPECT_FALSE(p.Start(nullptr, &report, err, nullptr, 1, 0));
    EXPECT_EQ(err, QStringLiteral("[INTERNAL]ERR_PRT_001"));
    EXPECT_FALSE(p.Start(&pipe, &report, err, nullptr, 1, 0));
    EXPECT_EQ(err, QStringLiteral("[INTERNAL]ERR_PRT_004"));
    // A form number that exists, which lets Start get past the form check to the missing file
    // name.
    report.lYoshikiNo = 140100;
    p.cPdfFileName.clear();
    EXPECT_FALSE(p.Start(&pipe, &report, err, nullptr, 3, 0));
    EXPECT_EQ(err, QStringLiteral("[INTERNAL]ERR_PRT_005")) << "a PDF without a file name";
    EXPECT_FALSE(TL040Prn().InitPrtMgr(nullptr, err));
}

// ---------------------------------------------------------------- the dialog

const QString kCompany = QStringLiteral("FDK_SAMPLE01");

// Delivers what is queued until nothing should be left. Deferred deletes are asked for by type
// because processEvents does not deliver them by itself, and several rounds are made because
// handling one event can post another.
void drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Runs the event loop until the condition holds or the time is up. The condition is looked at
// before the deadline, so a result that arrives in the last pass still counts, and one that
// already holds returns without handling any event.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = fdktest::kPatienceMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The main window as the dialog sees it: an MDI area for function windows;
// records the messages and the modal phases.
class ModalMain : public QWidget, public TWinMsgReceiver
{
public:
    ModalMain()
    {
        // The handle is what SetUp names as the main form, so the dialog's messages arrive in
        // Dispatch.
        handle = win::RegisterWindow(this);
        auto *layout = new QVBoxLayout(this);
        area = new QMdiArea(this);
        layout->addWidget(area);
        resize(1024, 768);
    }
    // Each message is recorded, whatever its kind. For a modal state it also plays the shell's
    // part, since the dialog relies on the named window being disabled and enabled for it.
    void Dispatch(TMessage &m) override
    {
        codes << m.Msg;
        if (m.Msg == WM_MODAL_STATE) {
            const auto *info = reinterpret_cast<const StMODALINFO *>(m.LParam);
            // The lowest bit marks a begin. The begins seen in these tests are 1, 17 and 33, all
            // odd, and disable the window; the end is 2, which enables it again.
            flags << info->Flags;
            windows << info->hWnd;
            // As the shell does: the window named disabled at the begin, enabled at the end.
            if (auto *w = qobject_cast<QWidget *>(win::ObjectOf(info->hWnd)))
                w->setEnabled((info->Flags & 1) == 0);
        }
        m.Result = 0;
    }
    HWND handle = 0;
    QMdiArea *area = nullptr;
    QList<UINT> codes;
    // Grows over a whole test. A test that runs twice must clear it in between, or waitEnd finds
    // the 2 of the first run.
    QList<quint32> flags;
    QList<HWND> windows;
};

// Drives the real dialog over the sample company. withDialog shows it modally and runs the test's
// steps from a timer inside that loop; key, choose and type act as the operator; main records the
// begin and end of each run, which waitEnd waits for; storedBlock shows what was saved.
class L040DlgTest : public SampleCompanyEnv
{
protected:
    void SetUp() override
    {
        fdktest::EnsureApplication();
        SampleCompanyEnv::SetUp();
        UseDataFolder();
        MakeSampleCompany();
        // A fatal failure in the calls above only leaves those functions, so it is asked for here
        // before anything uses the company.
        ASSERT_FALSE(HasFatalFailure());
        fdktest::LogIn(kCompany, 1, QStringLiteral("admin"));
        // The two name pairs behind the first two subscriber name choices. The company manager is
        // reloaded right after, so that it does not answer with the names from before the update.
        ASSERT_TRUE(fdktest::ExpectSql(OpenDb(kCompany),
            QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '株式会社フロント', cKshNm1Ge = '経理部', "
                           "cKshNm2Jo = 'フロント販売', cKshNm2Ge = '本店'")));
        (void)TCmpMgr::Instance()->ReLoad();
        TMsgMgr::Release();
        TNameMgr::Release();
        ASSERT_TRUE(TNameMgr::Instance()->SetName(35, m_dir.path() + QLatin1Char('/')));
        ASSERT_TRUE(TNameMgr::Instance()->SetName(8, QStringLiteral("LocalEnv.fdk")));
        printed = path(QStringLiteral("printed.pdf"));
        TPrtHelper h;
        // Both forms print to a file in the test's folder, so F12 works on a machine without a
        // printer.
        for (long form : { 140100L, 140200L }) {
            h.SetPrinterForForm(form, QStringLiteral("PDF"));
            h.SetPrintFileForForm(form, printed);
        }
        win::SetMainForm(main.handle);
        (void)THHMgr::Instance()->Initiate();
        // Keeps the address and reports success, so F1 opens no browser. The function holds this
        // fixture's address, and TearDown therefore replaces it.
        THHMgr::SetOpener([this](const QUrl &url) {
            helpOpened << url;
            return true;
        });
    }
    void TearDown() override
    {
        THHMgr::SetOpener({});
        THHMgr::Release();
        win::SetMainForm(0);
        // Set by one test alone, but removed here so that it goes away even when a failed ASSERT
        // leaves that test early.
        qunsetenv("FDK_FORMS_DIR");
        TNameMgr::Release();
        SampleCompanyEnv::TearDown();
    }

    // Shows a dialog modally, runs act once it is up, closes it if still open.
    void withDialog(
        const std::function<void(TL040DlgFrm *)> &act, const std::function<void(TL040DlgFrm *)> &before = {})
    {
        // The dialog may be freed while it closes. The guarded pointer turns null then, which
        // makes the checks in the timer and the final delete harmless.
        QPointer<TL040DlgFrm> dlg = new TL040DlgFrm;
        if (before)
            before(dlg);
        // ShowModal does not return until the dialog closes, so the steps have to be queued first;
        // the timer fires inside the modal loop. With dlg as its context it is dropped if the
        // dialog goes first.
        QTimer::singleShot(0, dlg, [dlg, act] {
            QApplication::setActiveWindow(dlg);
            QApplication::processEvents();
            if (dlg->Shown())
                act(dlg);
            // Closing is what lets ShowModal return, also after a failed ASSERT has ended the
            // steps early.
            if (dlg && dlg->isVisible())
                dlg->close();
        });
        (void)dlg->ShowModal();
        // Lets a pending deferred delete happen first, so that the delete below does not meet an
        // object still queued for one.
        drain();
        delete dlg.data();
    }

    static void key(TL040DlgFrm *d, int k)
    {
        // A key goes to the widget with the focus, as it would from the keyboard, and to the
        // dialog itself if none has it.
        QWidget *w = d->focusWidget() ? d->focusWidget() : d;
        QTest::keyClick(w, Qt::Key(k));
    }
    static void choose(TL040DlgFrm *d, long part, long item, int index)
    {
        auto *c = qobject_cast<QComboBox *>(d->Ctrl(part, item));
        ASSERT_NE(c, nullptr);
        // Setting the index in code does not emit activated, which Qt keeps for the user's choice,
        // so the signal is sent by hand.
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }
    static void type(TL040DlgFrm *d, long item, const QString &text)
    {
        auto *e = qobject_cast<QLineEdit *>(d->Ctrl(TL040DlgFrm::kContent, item));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        // setText emits no textEdited, so the signal the dialog would get from real typing follows
        // by hand.
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
    static void fill(TL040DlgFrm *d)
    {
        type(d, 70056, QStringLiteral("00120"));
        type(d, 70057, QStringLiteral("3"));
        type(d, 70058, QStringLiteral("45678"));
        type(d, 70055, QStringLiteral("東京"));
        type(d, 70059, QStringLiteral("12"));
        type(d, 70060, QStringLiteral("3456"));
    }
    // False when nothing has been stored, which the preview, PDF and refusal tests use as their
    // proof.
    static bool storedBlock(StPayFormBlock &rec)
    {
        QByteArray block;
        if (!payform::Load(block))
            return false;
        rec = payform::Unpack(block);
        return true;
    }
    bool waitEnd(TL040DlgFrm *d)
    {
        // Waits for the end flag and for the dialog to be visible, because preview and PDF hide it
        // during the run.
        return spinUntil([&] { return main.flags.contains(2u) && d->isVisible(); }, fdktest::kPatienceMs);
    }

    // Members are built before SetUp runs, and ModalMain is a widget, which needs the application
    // to exist. This member stands before main and creates it in time.
    struct AppFirst {
        AppFirst() { fdktest::EnsureApplication(); }
    } m_app;
    ModalMain main;
    QString printed;
    QList<QUrl> helpOpened;
};

TEST_F(L040DlgTest, OpensWithTheFormsTheCompanyNameAndThePrinter)
{
    withDialog([](TL040DlgFrm *d) {
        ASSERT_GE(d->ReportList().size(), 2);
        auto *reports = qobject_cast<QComboBox *>(d->Ctrl(TL040DlgFrm::kReport, 1175));
        ASSERT_NE(reports, nullptr);
        EXPECT_EQ(reports->itemText(0), QStringLiteral("払込取扱票(A4 2枚)"));
        EXPECT_EQ(reports->currentIndex(), 0);
        EXPECT_EQ(d->CurrentReport().cYoshikiCd, QStringLiteral("L040A00"));
        EXPECT_EQ(d->Text(TL040DlgFrm::kReport, 1179), QStringLiteral("PDF"));
        auto *names = qobject_cast<QComboBox *>(d->Ctrl(TL040DlgFrm::kContent, 70061));
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->count(), 3) << "values 1, 2 and 3";
        // Nothing is stored yet, so the dialog starts with the first choice and its name pair from
        // the company data.
        EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70062), QStringLiteral("株式会社フロント"));
        EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70063), QStringLiteral("経理部"));
        for (long item : { 99001L, 99002L, 99003L, 99005L, 99006L, 99007L })
            EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kButtons, item, 0)) << item;
        // The inputs stop at their widths (bytes of the settings block).
        const struct {
            // Each width is the block's field size less the closing zero. 神奈川県 takes 8 bytes where
            // 6 fit, so three kanji stay; seven digits for a field of 6 bytes stop at 5.
            long item;
            const char *typed;
            const char *kept;
        } widths[] = { { 70056, "1234567", "12345" }, { 70057, "12", "1" }, { 70058, "123456789", "1234567" },
            { 70055, "神奈川県", "神奈川" }, { 70059, "123456", "1234" } };
        for (const auto &w : widths) {
            QWidget *e = d->Ctrl(TL040DlgFrm::kContent, w.item);
            ASSERT_NE(e, nullptr);
            e->setFocus();
            const QString typed = QString::fromUtf8(w.typed);
            // keyClicks can send plain characters only. Kanji arrive as an input method's commit,
            // which must meet the same limit.
            if (typed.at(0).unicode() < 0x80) {
                QTest::keyClicks(e, typed);
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(typed);
                QApplication::sendEvent(e, &commit);
            }
            EXPECT_EQ(d->Text(TL040DlgFrm::kContent, w.item), QString::fromUtf8(w.kept)) << w.item;
        }
    });
}

TEST_F(L040DlgTest, SubscriberNameChoiceSetsTheLinesAndTheirState)
{
    const struct {
        // Position in the list, one less than the value the block stores. The order 1, 2, 0 makes
        // each step a real change from the opening state, and own input is still empty when it is
        // first reached.
        int index;
        const char *line1;
        const char *line2;
        bool editable;
    } cases[] = {
        { 1, "フロント販売", "本店", false },
        { 2, "", "", true },
        { 0, "株式会社フロント", "経理部", false },
    };
    withDialog([&](TL040DlgFrm *d) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.index);
            choose(d, TL040DlgFrm::kContent, 70061, c.index);
            EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70062), QString::fromUtf8(c.line1));
            EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70063), QString::fromUtf8(c.line2));
            for (long index : { 0L, 1L }) {
                EXPECT_EQ(d->IsEnabled(TL040DlgFrm::kContent, 70062, index), c.editable);
                EXPECT_EQ(d->IsEnabled(TL040DlgFrm::kContent, 70063, index), c.editable);
            }
        }
        // Own input typed, another choice, own input again: what was typed comes back.
        choose(d, TL040DlgFrm::kContent, 70061, 2);
        type(d, 70062, QStringLiteral("山田商店"));
        choose(d, TL040DlgFrm::kContent, 70061, 0);
        choose(d, TL040DlgFrm::kContent, 70061, 2);
        EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70062), QStringLiteral("山田商店"));
    });
}

TEST_F(L040DlgTest, PrintStoresTheSettingsAndTheNextOpeningShowsThem)
{
    // The printed text can only be read back with this tool, so the test is skipped where it is
    // missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    withDialog([this](TL040DlgFrm *d) {
        fill(d);
        choose(d, TL040DlgFrm::kContent, 70061, 2);
        type(d, 70062, QStringLiteral("株式会社フロント販売東京支店"));
        type(d, 70063, QStringLiteral("経理課"));
        key(d, Qt::Key_F12);
        ASSERT_TRUE(waitEnd(d));
        // 17 begins the print run and 2 ends it. The window named is the main window, not the
        // dialog, unlike in the printer settings run.
        EXPECT_EQ(main.flags, (QList<quint32> { 17, 2 }));
        EXPECT_EQ(main.windows.value(0), main.handle);
        EXPECT_TRUE(d->FocusTimer()->isActive()) << "the dialog asks for the focus after the run";
    });
    // The printed sheet: both parts, both halves.
    QProcess text;
    // The last argument sends the text to standard output, where it is read below.
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), printed, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so one of them means one page.
    EXPECT_EQ(all.count(QLatin1Char('\f')), 1) << "one sheet";
    // The whole name stands on the first half of each of the two parts; the second half has it
    // split and does not match.
    EXPECT_EQ(all.count(QStringLiteral("株式会社フロント販売東京支店")), 2);
    // Two matches lie inside the whole names, and two more come from the second halves, where 東京支店
    // is a line of its own.
    EXPECT_EQ(all.count(QStringLiteral("東京支店")), 4) << "the second half's second line too";
    EXPECT_EQ(all.count(QStringLiteral("経理課")), 4);
    EXPECT_EQ(all.count(QStringLiteral("振替払込請求書兼受領証")), 2);
    EXPECT_TRUE(all.contains(QStringLiteral("東京")));
    EXPECT_TRUE(all.contains(QStringLiteral("3456")));

    StPayFormBlock rec;
    ASSERT_TRUE(storedBlock(rec));
    // The block keeps the text as typed; the alignment to the boxes is made for the sheet only.
    EXPECT_EQ(rec.cKozaNo1, QStringLiteral("00120"));
    EXPECT_EQ(rec.cKozaNo3, QStringLiteral("45678"));
    // The value 3 belongs to list position 2.
    EXPECT_EQ(rec.iKnyshNmIdx, 3);
    EXPECT_EQ(rec.cKnyshNmIdxNm, QStringLiteral("直接入力"));
    EXPECT_EQ(rec.cKnyshNm1, QStringLiteral("株式会社フロント販売東京支店"));
    EXPECT_EQ(rec.iReportNo, 140100);
    EXPECT_EQ(rec.cReportNmSel, QStringLiteral("払込取扱票(A4 2枚)"));

    withDialog([](TL040DlgFrm *d) {
        EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70058), QStringLiteral("45678"));
        EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70062), QStringLiteral("株式会社フロント販売東京支店"));
        EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kContent, 70062));
        EXPECT_EQ(d->OwnInput(2), QStringLiteral("経理課"));
    });
}

// The operation log holds a print only when the sheet reached its output.
TEST_F(L040DlgTest, APrintIsLoggedOnlyWhenItReachedItsOutput)
{
    // The second case fails at the file alone: settings, keys and run are the same, so only the
    // written file can make the difference in the log.
    const struct {
        const char *what;
        QString file;
        bool written;
    } cases[] = {
        { "a print file in a folder that exists", path(QStringLiteral("sheet.pdf")), true },
        { "a print file in a missing folder", path(QStringLiteral("gone/sheet.pdf")), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fdktest::ExpectSql(OpenDb(kCompany), QStringLiteral("DELETE FROM OpeLog")));
        TPrtHelper().SetPrintFileForForm(140100, c.file);
        // Without this the second pass would find the first one's end flag and not wait for its
        // own.
        main.flags.clear();
        withDialog([&](TL040DlgFrm *d) {
            fill(d);
            key(d, Qt::Key_F12);
            ASSERT_TRUE(waitEnd(d));
            // Begin and end are reported also when the file could not be written, so the main
            // window does not stay disabled.
            EXPECT_EQ(main.flags, (QList<quint32> { 17, 2 }));
        });
        EXPECT_EQ(QFile::exists(c.file), c.written);
        QSqlQuery q(OpenDb(kCompany));
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT COUNT(*) FROM OpeLog WHERE cSyoriCd = 'L040' AND iOpeKb = 1")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.written ? 1 : 0);
    }
}

TEST_F(L040DlgTest, StoredReportChosenByNumberAndAMissingOneFallsBackToTheFirst)
{
    // 140200 is the second form, so it gives position 1; no form has 999999, so the list falls
    // back to position 0.
    for (const auto &[number, index] : { std::pair { 140200, 1 }, std::pair { 999999, 0 } }) {
        SCOPED_TRACE(number);
        StPayFormBlock rec;
        // Only 1 to 3 are valid. The dialog takes 1 and shows the company's first name pair, not
        // an empty or unknown choice.
        rec.iKnyshNmIdx = 7; // damaged: the default choice
        rec.iReportNo = number;
        ASSERT_TRUE(payform::Save(payform::Pack(rec)));
        withDialog([&](TL040DlgFrm *d) {
            auto *reports = qobject_cast<QComboBox *>(d->Ctrl(TL040DlgFrm::kReport, 1175));
            EXPECT_EQ(reports->currentIndex(), index);
            EXPECT_EQ(d->iKnyshNmIdx, 1);
            EXPECT_EQ(d->Text(TL040DlgFrm::kContent, 70062), QStringLiteral("株式会社フロント"));
        });
    }
}

TEST_F(L040DlgTest, PreviewHidesTheDialogAndStoresNothing)
{
    withDialog([this](TL040DlgFrm *d) {
        fill(d);
        key(d, Qt::Key_F7);
        // Holds as soon as the key returns, before the preview window exists; the window only
        // appears while events are handled, hence the wait below.
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(main.flags, QList<quint32> { 33 });
        ASSERT_TRUE(spinUntil([&] { return d->PrintHelper()->PreviewWindow() != nullptr; }));
        // Closing the preview ends the run: it brings the 2 and shows the dialog again.
        d->PrintHelper()->PreviewWindow()->close();
        ASSERT_TRUE(waitEnd(d));
        EXPECT_EQ(main.flags, (QList<quint32> { 33, 2 }));
    });
    StPayFormBlock rec;
    EXPECT_FALSE(storedBlock(rec)) << "only printing stores the settings";
}

TEST_F(L040DlgTest, PdfThroughTheOptionsTellsItIsDoneAndStoresNothing)
{
    TScriptedResponder answers;
    const QString file = path(QStringLiteral("own.pdf"));
    withDialog([&](TL040DlgFrm *d) {
        fill(d);
        QString proposed;
        // Queued before F8 because the options dialog holds the call until it is answered; the
        // timer fires in its loop and fills it in.
        QTimer::singleShot(0, [&] {
            TYC33DlgFrm *o = d->PdfOptions();
            ASSERT_NE(o, nullptr);
            proposed = o->FileEdit()->text();
            EXPECT_FALSE(d->isVisible()) << "hidden behind the PDF options";
            o->FileEdit()->setText(file);
            QTest::keyClick(o->FileEdit(), Qt::Key_F12);
        });
        key(d, Qt::Key_F8);
        ASSERT_TRUE(waitEnd(d));
        // The proposal is built from the company name, a hyphen, the form's name and the date in
        // brackets.
        EXPECT_TRUE(proposed.contains(QStringLiteral("株式会社フロント-払込取扱票(A4 2枚)(")));
        EXPECT_EQ(main.flags, (QList<quint32> { 17, 2 }));
    });
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_FALSE(answers.Shown().isEmpty());
    EXPECT_EQ(answers.Shown().last().text, QStringLiteral("電子帳票(PDF)の出力が完了しました。"));
    StPayFormBlock rec;
    EXPECT_FALSE(storedBlock(rec));
}

TEST_F(L040DlgTest, WithoutThePrintRightNothingRunsButPrinterSettingsStayAvailable)
{
    // Takes the print right away. SetUp has already logged in, so the change must count for a
    // dialog opened after the login.
    ASSERT_TRUE(fdktest::ExpectSql(OpenDb(kCompany), QStringLiteral("UPDATE Visitor SET iVisitorNInt1 = 3")));
    TScriptedResponder answers;
    withDialog([&](TL040DlgFrm *d) {
        for (int k : { Qt::Key_F12, Qt::Key_F7, Qt::Key_F8 })
            key(d, k);
        // One refusal per key: print, preview and PDF each ask for the right, and none of them
        // reaches a begin message.
        EXPECT_EQ(answers.Codes(), QStringList(3, QStringLiteral("1000E_PRINT_KENGEN")));
        EXPECT_TRUE(main.flags.isEmpty()) << "no run started";
        EXPECT_TRUE(d->isVisible());
        // Printer settings: the dialog disabled by the shell, the settings dialog cancelled.
        QTimer::singleShot(50, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                if (auto *dialog = qobject_cast<QDialog *>(m))
                    dialog->reject();
        });
        // Puts the focus on a known field before F6, to compare with after the run.
        QWidget *account = d->Ctrl(TL040DlgFrm::kContent, 70058);
        account->setFocus();
        key(d, Qt::Key_F6);
        // The key returns with only the begin reported, so the state during the settings can be
        // checked here; waitEnd then handles the events up to the end.
        EXPECT_EQ(main.flags, QList<quint32> { 1 });
        EXPECT_EQ(main.windows.value(0), win::HandleOf(d));
        EXPECT_FALSE(d->isEnabled()) << "disabled during the printer settings";
        ASSERT_TRUE(waitEnd(d));
        EXPECT_TRUE(d->isEnabled());
        // Calls the timer's step directly instead of waiting for it; the step gives the focus back
        // to the field remembered from before the run.
        d->Tmr_OnTimer();
        EXPECT_EQ(d->focusWidget(), account) << "the focus goes back where it was";
        // A second time connects again (the end of a run left no stale connection).
        main.flags.clear();
        QTimer::singleShot(50, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                if (auto *dialog = qobject_cast<QDialog *>(m))
                    dialog->reject();
        });
        key(d, Qt::Key_F6);
        ASSERT_TRUE(waitEnd(d));
        EXPECT_EQ(main.flags, (QList<quint32> { 1, 2 }));
    });
    StPayFormBlock rec;
    EXPECT_FALSE(storedBlock(rec));
}

TEST_F(L040DlgTest, WithoutAPrinterPrintSaysHowToSetOneUpAndPreviewStillRuns)
{
    // With a real printer present the dialog could have one to fall back on, so the refusal could
    // not be relied on.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // Undoes what SetUp set for this form, so neither a printer nor a print file is left.
    TPrtHelper().SetPrinterForForm(140100, QString());
    TPrtHelper().SetPrintFileForForm(140100, QString());
    TScriptedResponder answers;
    withDialog([&](TL040DlgFrm *d) {
        EXPECT_TRUE(d->Text(TL040DlgFrm::kReport, 1179).isEmpty());
        // The buttons stay usable without a printer; the refusal comes only when F12 is pressed,
        // with a message that tells what to do.
        EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kButtons, 99001, 0));
        EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kButtons, 99002, 0));
        key(d, Qt::Key_F12);
        EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("0000E_SELECT_PRINTER") });
        EXPECT_TRUE(main.flags.isEmpty()) << "no print run without a printer";
        EXPECT_TRUE(d->isVisible());
        StPayFormBlock rec;
        EXPECT_FALSE(storedBlock(rec)) << "a refused print stores nothing";
        key(d, Qt::Key_F7);
        EXPECT_EQ(main.flags, QList<quint32> { 33 }) << "the preview needs no printer";
        ASSERT_TRUE(spinUntil([&] { return d->PrintHelper()->PreviewWindow() != nullptr; }));
        d->PrintHelper()->PreviewWindow()->close();
        ASSERT_TRUE(waitEnd(d));
    });
}

TEST_F(L040DlgTest, CollectionSlipFormsAreNeverWrittenAsPdf)
{
    // A form folder of the user with a collection-agency slip listed for L040.
    const QString forms = path(QStringLiteral("forms"));
    ASSERT_TRUE(QDir().mkpath(forms));
    QFile in(QStringLiteral(":/forms/L040B00.json"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray json = in.readAll();
    // Turns a copy of an existing form into another one with its own code and number, so both can
    // stand in the list side by side.
    json.replace("\"L040B00\"", "\"D040N08\"").replace("140200", "140300");
    // What makes it a collection-agency slip is its own file's payment kind.
    QJsonObject form = QJsonDocument::fromJson(json).object();
    form.insert(QStringLiteral("slip"), QJsonObject { { QStringLiteral("payment"), QStringLiteral("agency") } });
    json = QJsonDocument(form).toJson();
    QFile out(QDir(forms).filePath(QStringLiteral("D040N08.json")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(json);
    out.close();
    // Read when the dialog lists its forms, so it has to be set before withDialog. The built-in
    // forms stay in the list, as the choice of position 0 below shows.
    qputenv("FDK_FORMS_DIR", forms.toLocal8Bit());
    TPrtHelper().SetPrinterForForm(140300, QStringLiteral("PDF"));
    TScriptedResponder answers;
    withDialog([&](TL040DlgFrm *d) {
        int at = -1;
        for (int i = 0; i < d->ReportList().size(); ++i)
            if (d->ReportList().at(i).cYoshikiCd == u"D040N08")
                at = i;
        ASSERT_GE(at, 0);
        choose(d, TL040DlgFrm::kReport, 1175, at);
        EXPECT_FALSE(d->IsEnabled(TL040DlgFrm::kButtons, 99007, 0));
        EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kButtons, 99001, 0));
        // F8 bypasses the disabled button, so the key has to be refused on its own: no options
        // dialog, no message, and the dialog stays up.
        key(d, Qt::Key_F8);
        EXPECT_EQ(d->PdfOptions(), nullptr);
        EXPECT_TRUE(d->isVisible());
        // The state follows the chosen form, so going back to a normal one must enable the PDF
        // button again.
        choose(d, TL040DlgFrm::kReport, 1175, 0);
        EXPECT_TRUE(d->IsEnabled(TL040DlgFrm::kButtons, 99007, 0));
    });
    EXPECT_TRUE(answers.Shown().isEmpty());
}

TEST_F(L040DlgTest, NoFormsSaysSoAndCloses)
{
    TScriptedResponder answers;
    bool ran = false;
    // No form is listed under L04X. The code is set through the second function, before the dialog
    // is shown, and ran stays false because withDialog runs its steps only once the dialog reports
    // itself shown.
    withDialog([&](TL040DlgFrm *) { ran = true; },
        [](TL040DlgFrm *d) { d->SetFunctionCode(QStringLiteral("L04X")); });
    EXPECT_FALSE(ran);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L040E_NO_YOSHIKI") });
}

TEST_F(L040DlgTest, EscClosesUnlessAListIsOpenAndF1OpensItsHelp)
{
    // Outlives the pointer passed in: after Esc the dialog may be gone, and d must not be touched
    // then.
    QPointer<TL040DlgFrm> seen;
    withDialog([&](TL040DlgFrm *d) {
        seen = d;
        key(d, Qt::Key_F1);
        ASSERT_EQ(helpOpened.size(), 1);
        EXPECT_TRUE(helpOpened.at(0).toString().contains(QStringLiteral("L040")));
        // Shift, Ctrl or Alt held: no key of the dialog.
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape, Qt::ShiftModifier);
        drain();
        EXPECT_TRUE(d->isVisible());
        auto *reports = qobject_cast<QComboBox *>(d->Ctrl(TL040DlgFrm::kReport, 1175));
        reports->showPopup();
        // With the list open, this call may close the list at most; the same key afterwards, with
        // the list shut, closes the dialog.
        d->Esc_Proc();
        drain();
        reports->hidePopup();
        EXPECT_TRUE(seen && seen->isVisible()) << "Esc only closes the open list";
        key(d, Qt::Key_Escape);
        // The dialog may be freed once it closes: ask through the guarded pointer.
        ASSERT_TRUE(spinUntil([&] { return !seen || !seen->isVisible(); }));
    });
}

TEST_F(L040DlgTest, AfterARunTheDialogAsksFourTimesForTheFocus)
{
    withDialog([](TL040DlgFrm *d) {
        // Stands in for the end of a run, so no print is needed to start the timer.
        d->EndOfPrintProc(0);
        EXPECT_TRUE(d->FocusTimer()->isActive());
        EXPECT_EQ(d->FocusTimer()->interval(), 300);
        // Six steps by hand, with no events handled in between. The fourth stops the timer, and
        // the two after it must leave the count at 4.
        for (int i = 0; i < 6; ++i)
            d->Tmr_OnTimer();
        EXPECT_EQ(d->FocusCount(), 4);
        EXPECT_FALSE(d->FocusTimer()->isActive());
    });
}

TEST_F(L040DlgTest, ProposedPdfNameIsAFileNameNeverAPath)
{
    ASSERT_TRUE(
        fdktest::ExpectSql(OpenDb(kCompany), QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = '../A/B:社*'")));
    (void)TCmpMgr::Instance()->ReLoad();
    // Fixes the program's date so that the end of the name can be compared; the guard sets it back
    // to 0 however the test is left.
    CConvYmd::SetNowDate(20240315);
    const auto clock = qScopeGuard([] { CConvYmd::SetNowDate(0); });
    withDialog([](TL040DlgFrm *d) {
        const QString name = d->DefaultPdfName();
        // From '../A/B:社*' the leading dots go, and each of / : and * becomes an underscore, which
        // gives _A_B_社_ before the hyphen.
        EXPECT_TRUE(name.startsWith(QStringLiteral("_A_B_社_-"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        // The program's date, not the clock's.
        EXPECT_TRUE(name.endsWith(QStringLiteral("(20240315)"))) << name.toStdString();
    });
    ASSERT_TRUE(fdktest::ExpectSql(OpenDb(kCompany), QStringLiteral("UPDATE JshInfo SET cKshNm1Jo = ''")));
    (void)TCmpMgr::Instance()->ReLoad();
    // Without a company name no name is proposed at all, rather than one that starts with the
    // hyphen.
    withDialog([](TL040DlgFrm *d) { EXPECT_TRUE(d->DefaultPdfName().isEmpty()); });
}

TEST_F(L040DlgTest, TheToolEntryOpensTheDialogAndEscClosesBoth)
{
    QString code = QStringLiteral("L040"), caption = QStringLiteral("払込票印刷");
    // The host frees itself when the tool closes, so it is held by a guarded pointer, which the
    // wait below uses as its signal.
    QPointer<QWidget> host = StartFunctionToolMenu(code, caption);
    ASSERT_NE(host, nullptr);
    // The dialog runs modally inside the host's tool: the operator's key comes from a timer.
    bool seen = false;
    // Once the dialog is up, its modal loop holds the event handling of spinUntil, so the key has
    // to come from a timer that fires inside that loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = host ? host->findChild<TL040DlgFrm *>() : nullptr;
        if (!d || !d->Shown() || !d->isVisible())
            return;
        seen = true;
        // Stopped before the key is sent, so that a later tick cannot press Esc a second time.
        poll.stop();
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    poll.start();
    main.show();
    main.area->addSubWindow(host)->show();
    ASSERT_TRUE(spinUntil([&] { return !host; }, fdktest::kPatienceMs));
    drain();
    EXPECT_TRUE(seen);
    // Closing saves the window's placement first and reports the function closed last. No modal
    // state is among them, since nothing was run.
    EXPECT_EQ(main.codes, (QList<UINT> { WM_SAVE_PLACEMENT, WM_FUNCTION_CLOSED }));
}

} // namespace
