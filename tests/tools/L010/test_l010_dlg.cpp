// The conversion dialog: its fields, checks, texts, keys and help, and what
// it says when a run fails.

#include "tests/tools/L010/L010Fixtures.h"

namespace
{

// Puts the real dialog on top of the run fixture: tests set its fields or send it keys, then read
// its widgets, the message codes caught by a TScriptedResponder and the company list. The windows
// are created in the tests themselves, after SetUp has made the application object.
class L010DlgTest : public L010RunTest
{
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is built. It outlives the single
        // test, so later tests get the same one.
        fdktest::EnsureApplication();
        L010RunTest::SetUp();
        // Comes after the base set-up, which is what fills m_user. The folder is stored with its
        // closing slash.
        TNameMgr::Instance()->SetName(35, m_user + QLatin1Char('/'));
    }
    void TearDown() override
    {
        // Dropped before the base tears down, so the manager does not carry this test's folder
        // into the next test.
        TNameMgr::Release();
        L010RunTest::TearDown();
    }
    // The dialog up and active (its access keys work), the source field focused.
    static bool ShowActive(TL010DlgFrm *dlg)
    {
        // Qt matches access keys only in an active window, and activation may arrive late from the
        // window system, hence the wait. The focus is set after it. False means the wait ran out,
        // so callers put the call into ASSERT_TRUE.
        dlg->show();
        QApplication::setActiveWindow(dlg);
        if (!QTest::qWaitForWindowActive(dlg, fdktest::kPatienceMs))
            return false;
        dlg->SrcFileName()->setFocus();
        return true;
    }
};

TEST_F(L010DlgTest, HeaderFillsTheFieldsAndEnablesTheStart)
{
    MakeSource(GoodMembers());
    VolumeSpec reserved;
    reserved.reservedSlips = true;
    reserved.fiscalYear = 2019;
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("reserved.cab")), volumeHeader(reserved)));
    // Shorter than a header, whose year field alone ends at byte 276.
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("short.cab")), QByteArray(100, 'Q')));
    TL010DlgFrm dlg;
    const struct {
        QString file;
        bool valid;
        QString name1;
        QString year;
        bool reservedEnabled;
    } cases[] = {
        { path(QStringLiteral("vol1")), true, QStringLiteral("株式会社テスト商事"), QStringLiteral("2024"),
            false },
        { path(QStringLiteral("reserved.cab")), true, QStringLiteral("株式会社テスト商事"),
            QStringLiteral("2019"), true },
        { path(QStringLiteral("short.cab")), false, QString(), QString(), false },
        { path(QStringLiteral("nothing.cab")), false, QString(), QString(), false },
    };
    // One dialog serves all the cases, and the order matters: the two unreadable files follow two
    // good ones, so their empty fields prove that the earlier names and year are cleared and the
    // start is disabled again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dlg.SrcFileName()->setText(c.file);
        // Setting the text does not move the focus, so the header is read by a direct call.
        dlg.GetHeaderInfo(c.file);
        EXPECT_EQ(dlg.StartButton()->isEnabled(), c.valid);
        EXPECT_EQ(dlg.DbName()->isEnabled(), c.valid);
        EXPECT_EQ(dlg.CompanyName1()->text(), c.name1);
        EXPECT_EQ(dlg.Year()->text(), c.year);
        EXPECT_EQ(dlg.ReservedSlips()->isEnabled(), c.reservedEnabled);
    }
}

TEST_F(L010DlgTest, ChecksRefuseWithTheirMessageBeforeAnythingIsMade)
{
    MakeSource(GoodMembers());
    const struct {
        QString file;
        QString dbName;
        QString code;
    } cases[] = {
        { QString(), QStringLiteral("CONV01"), QStringLiteral("L010E_NON_FILENAME") },
        { path(QStringLiteral("nothing")), QStringLiteral("CONV01"),
            QStringLiteral("L010E_INVALID_FILENAME") },
        { path(QStringLiteral("vol1")), QString(), QStringLiteral("L010E_NON_BASENAME") },
        { path(QStringLiteral("vol1")), QStringLiteral("CONV_01"),
            QStringLiteral("L010E_INVALID_CHARACTER") },
        { path(QStringLiteral("vol1")), QStringLiteral("変換"), QStringLiteral("L010E_INVALID_CHARACTER") },
        { path(QStringLiteral("vol1")), QStringLiteral("TAKEN1"), QStringLiteral("L010E_USER_BASENAME") },
    };
    // Made before the list is taken, so that the database of the last case is not mistaken for
    // something the dialog did.
    CreateDatabase(QStringLiteral("TAKEN1"));
    const QStringList before = CompanyList();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TL010DlgFrm dlg;
        // A valid header first, so that the start is enabled, then the entries of the case.
        dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
        // Replaces the name without reading a header again, so the start stays enabled and the
        // check inside the click has to find the bad name.
        dlg.SrcFileName()->setText(c.file);
        dlg.DbName()->setText(c.dbName);
        TScriptedResponder answers;
        // A refused check returns 0, while a run that fails returns a negative number, as the test
        // of failed runs expects.
        EXPECT_EQ(dlg.Btn_StartClick(), 0);
        // The whole list is compared, so a second message after the first one would fail the case
        // as well.
        EXPECT_EQ(answers.Codes(), QStringList { c.code });
        EXPECT_EQ(CompanyList(), before);
    }
}

TEST_F(L010DlgTest, F12ConvertsAndRegistersTheCompany)
{
    MakeSource(GoodMembers());
    TL010DlgFrm dlg;
    dlg.show();
    dlg.SrcFileName()->setText(path(QStringLiteral("vol1")));
    dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
    dlg.DbName()->setText(QStringLiteral("CONV09"));
    TScriptedResponder answers;
    QTest::keyClick(&dlg, Qt::Key_F12);
    EXPECT_EQ(dlg.LastResult(), TL010Proc::Converted);
    EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L010N_NORMAL") });
    // The name is made of the two names in the volume header joined by a blank, not of the name
    // inside COMPANY.BTI.
    EXPECT_TRUE(CompanyList().contains(QStringLiteral("2|株式会社テスト商事 本店|CONV09")));
    // A run that converted everything must also remove its work folder, which lies outside the
    // database and would otherwise go unnoticed.
    EXPECT_FALSE(QDir(dlg.Proc().WorkFolder()).exists());
}

// The texts and checks of the conversion as the format gives them.
TEST_F(L010DlgTest, ConversionTexts)
{
    // Each case is a function of its own returning void, so a failed ASSERT_ ends just that case
    // and the loop goes on to the next.
    const struct {
        const char *name;
        std::function<void()> check;
    } cases[] = {
        { "a later volume is the continuation whatever its signature",
            [this] {
                // The first header says that more follows; the second keeps the default, which
                // marks it as the last. Its signature is wrong on purpose, and its number is the
                // one asked for.
                VolumeSpec first;
                first.last = false;
                VolumeSpec second;
                second.volumeNo = 2;
                second.signature = "XXXX";
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("j1")), volumeHeader(first) + "abc"));
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("j2")), volumeHeader(second) + "def"));
                QString error;
                EXPECT_EQ(JoinVolumes(
                              path(QStringLiteral("j1")), path(QStringLiteral("j.cab")),
                              [this](int n, QString *p) {
                                  *p = path(QStringLiteral("j%1").arg(n));
                                  // Hands out volume 2 and nothing else, so a join that asked for
                                  // another volume would not succeed.
                                  return n == 2;
                              },
                              {}, &error),
                    JoinResult::Joined);
                QFile cab(path(QStringLiteral("j.cab")));
                ASSERT_TRUE(cab.open(QIODevice::ReadOnly));
                // Both headers must be gone, leaving the two payloads joined without a gap.
                EXPECT_EQ(cab.readAll(), QByteArray("abcdef"));
            } },
        { "a header of another signature shows its names and year, then is refused",
            [this] {
                VolumeSpec other;
                other.signature = "QSCX";
                other.fiscalYear = 2021;
                other.reservedSlips = true;
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("other.cab")), volumeHeader(other) + "x"));
                TL010DlgFrm dlg;
                dlg.SrcFileName()->setText(path(QStringLiteral("other.cab")));
                dlg.GetHeaderInfo(path(QStringLiteral("other.cab")));
                // The names and the year are filled in although the signature is wrong, so the
                // user can see which file was picked, while the start stays disabled.
                EXPECT_EQ(dlg.CompanyName1()->text(), QStringLiteral("株式会社テスト商事"));
                EXPECT_EQ(dlg.CompanyName2()->text(), QStringLiteral("本店"));
                EXPECT_EQ(dlg.Year()->text(), QStringLiteral("2021"));
                EXPECT_FALSE(dlg.StartButton()->isEnabled());
                TScriptedResponder answers;
                // Called directly, because the disabled start button gives no other way to this
                // check.
                EXPECT_FALSE(dlg.CheckView());
                EXPECT_EQ(answers.Codes(), QStringList { QStringLiteral("L010E_INVALID_CONVERTFILE") });
            } },
        { "the error log's header time has its seconds",
            [] {
                // Minute and second have one digit each, so the check also covers the leading
                // zeros: 05 and 07.
                const QDateTime at(QDate(2024, 7, 1), QTime(9, 5, 7));
                // The short formats differ between the locales, so the expected beginning is built
                // from each locale instead of being written out.
                for (const QLocale &locale : { QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c() }) {
                    SCOPED_TRACE(locale.name().toStdString());
                    const QString stamp = TL010Log::Stamp(at, locale);
                    EXPECT_TRUE(stamp.startsWith(locale.toString(at.date(), QLocale::ShortFormat) + u' '))
                        << stamp.toStdString();
                    // The seconds, where the short time format has none.
                    EXPECT_TRUE(stamp.contains(QStringLiteral("05")) && stamp.contains(QStringLiteral("07")))
                        << stamp.toStdString();
                }
            } },
        { "an empty company name 2 keeps the blank that separates it",
            [this] {
                VolumeSpec spec;
                spec.name2.clear();
                QString error;
                const QString cab = path(QStringLiteral("blank.cab"));
                ASSERT_EQ(TUtyCab::MakeCabFile(cab, GoodMembers(), &error), 0) << error.toStdString();
                QFile f(cab);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // Built by hand, as MakeSource takes no header values and would put in the default
                // second name.
                ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("blank1")), volumeHeader(spec) + f.readAll()));
                TL010DlgFrm dlg;
                dlg.show();
                dlg.SrcFileName()->setText(path(QStringLiteral("blank1")));
                dlg.GetHeaderInfo(path(QStringLiteral("blank1")));
                dlg.DbName()->setText(QStringLiteral("BLANK1"));
                TScriptedResponder answers;
                QTest::keyClick(&dlg, Qt::Key_F12);
                ASSERT_EQ(dlg.LastResult(), TL010Proc::Converted);
                // The expected name ends in a blank, since the separator stays even with nothing
                // behind it. The code is asked from the run instead of fixed, so the case does not
                // depend on how many companies exist already.
                EXPECT_TRUE(CompanyList().contains(QStringLiteral("%1|株式会社テスト商事 |BLANK1")
                                                       .arg(dlg.Proc().RegisteredCode())))
                    << CompanyList().join(u',').toStdString();
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace

namespace
{

// The source field reads the header when it loses the focus, which it also
// does while the dialog goes away.
TEST_F(L010DlgTest, ClosingWhileTheSourceFieldHasTheFocus)
{
    MakeSource(GoodMembers());
    auto dlg = std::make_unique<TL010DlgFrm>();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    dlg->SrcFileName()->setFocus();
    dlg->SrcFileName()->setText(path(QStringLiteral("vol1")));
    dlg->GetHeaderInfo(path(QStringLiteral("vol1")));
    // A field in an inactive window has no real focus and would send no focus event when the
    // dialog goes away; without the wait the test would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), fdktest::kPatienceMs));
    // Destroys the dialog while the field still has the focus. There is nothing to compare
    // afterwards: the test passes if the handler run during destruction does not crash.
    dlg.reset();
    SUCCEED();
}

// A source that cannot be converted leaves the start disabled; leaving its
// field says why, once for each name typed.
TEST_F(L010DlgTest, LeavingTheSourceFieldSaysWhyItCannotBeConverted)
{
    MakeSource(GoodMembers());
    VolumeSpec other;
    other.signature = "QSCX";
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("other.cab")), volumeHeader(other) + "x"));
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("short.cab")), QByteArray(100, 'Q')));
    // A folder exists under its name but is no file, so it must get the same message as a missing
    // one.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.cab"))));
    const struct {
        const char *name;
        QString file;
        QStringList codes;
    } cases[] = {
        { "missing", path(QStringLiteral("nothing.cab")), { QStringLiteral("L010E_INVALID_FILENAME") } },
        { "a folder", path(QStringLiteral("folder.cab")), { QStringLiteral("L010E_INVALID_FILENAME") } },
        { "shorter than a header", path(QStringLiteral("short.cab")),
            { QStringLiteral("L010E_INVALID_CONVERTFILE") } },
        { "another signature", path(QStringLiteral("other.cab")),
            { QStringLiteral("L010E_INVALID_CONVERTFILE") } },
        { "a conversion source", path(QStringLiteral("vol1")), {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, because it remembers which name it has already complained
        // about.
        TL010DlgFrm dlg;
        ASSERT_TRUE(ShowActive(&dlg));
        TScriptedResponder answers;
        // Typed key by key as a user would, where the other tests set the text from the program.
        QTest::keyClicks(dlg.SrcFileName(), c.file);
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Tab);
        EXPECT_FALSE(dlg.SrcFileName()->hasFocus());
        EXPECT_EQ(answers.Codes(), c.codes);
        // An empty list of codes marks the one good source, so it serves as the expected state of
        // the start button too.
        EXPECT_EQ(dlg.StartButton()->isEnabled(), c.codes.isEmpty());
        // Back into the field and out again: the same name is not told twice.
        QTest::keyClick(&dlg, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(dlg.SrcFileName()->hasFocus());
        // Return and then Tab give the field two more chances to check its name. The responder has
        // collected codes since the start of the case, so an unchanged list means no further
        // message.
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Return);
        QTest::keyClick(dlg.SrcFileName(), Qt::Key_Tab);
        EXPECT_EQ(answers.Codes(), c.codes);
    }
}

// Access keys show as underlined letters, and lead to their fields.
TEST_F(L010DlgTest, AccessKeysOfTheLabelsLeadToTheirFields)
{
    VolumeSpec reserved;
    // The header must have this flag, because it is what enables the reserved slips box, and a
    // disabled widget cannot take the focus.
    reserved.reservedSlips = true;
    ASSERT_TRUE(BtiWriter::writeFile(path(QStringLiteral("reserved.cab")), volumeHeader(reserved)));
    TL010DlgFrm dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.SrcFileName()->setText(path(QStringLiteral("reserved.cab")));
    dlg.GetHeaderInfo(path(QStringLiteral("reserved.cab")));

    // A label shows its "&" as text unless it has a buddy.
    const QList<QLabel *> labels = dlg.findChildren<QLabel *>();
    // With no labels found, the loop below would pass without checking anything.
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel *label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(!label->text().contains(QLatin1Char('&')) || label->buddy());
    }

    const struct {
        Qt::Key key;
        QWidget *field;
    } keys[] = {
        { Qt::Key_P, dlg.DbName() },
        { Qt::Key_S, dlg.SrcFileName() },
        { Qt::Key_T, dlg.ReservedSlips() },
    };
    // Starts away from the three fields, so that the first key has to move the focus. The order P,
    // S, T then makes each further key leave the field before it.
    dlg.StartButton()->setFocus();
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        // The key goes to whichever widget has the focus at that moment, as real typing would, and
        // not to the target field.
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.field);
    }
}

// F1 and the help button open the conversion's page, which tells the dialog as it is.
TEST_F(L010DlgTest, HelpOpensThePageOfTheConversion)
{
    // The bundled page is copied into the cache folder: this test's own.
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    // qgetenv gives an empty value both for an unset variable and for an empty one, so the
    // difference is kept for restoring it.
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
    QList<QUrl> opened;
    ASSERT_TRUE(THHMgr::Instance()->Initiate());
    // Records the address instead of starting a browser, and answers true as if the page had
    // opened.
    THHMgr::SetOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Also runs when an ASSERT_ below leaves the test early. It is declared after the list the
    // opener writes to, so the opener is removed before that list is destroyed.
    const auto restore = qScopeGuard([&] {
        THHMgr::SetOpener({});
        THHMgr::Release();
        if (hadCache)
            qputenv("XDG_CACHE_HOME", cacheBefore);
        else
            qunsetenv("XDG_CACHE_HOME");
    });

    TL010DlgFrm dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    TScriptedResponder answers;
    QTest::keyClick(dlg.SrcFileName(), Qt::Key_F1);
    QPushButton *help = nullptr;
    // The button is found by its caption, so a changed caption ends the test at the check for null
    // below.
    for (QPushButton *b : dlg.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("ヘルプ(F1)"))
            help = b;
    }
    ASSERT_NE(help, nullptr);
    help->setFocus();
    QTest::keyClick(help, Qt::Key_Space);
    EXPECT_TRUE(answers.Codes().isEmpty()) << answers.Codes().join(u',').toStdString();
    // One page from F1 and one from the button. The exact count also shows that a single key press
    // does not open the page twice.
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &url : opened)
        EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/help/L/L010.htm"))) << url.toString().toStdString();
    EXPECT_TRUE(dlg.isVisible());

    QFile page(opened.first().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Turns the page into plain text, so that tags inside a caption do not hide it from the
    // search.
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(page.readAll()));
    const QString text = doc.toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("準備中")));
    // Every caption of the dialog, as the clerk reads it.
    QStringList captions;
    for (const QLabel *l : dlg.findChildren<QLabel *>()) {
        // Labels with a buddy name a field; the others are left out of the comparison.
        if (l->buddy())
            captions << l->text();
    }
    for (const QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
        captions << b->text();
    for (const QGroupBox *g : dlg.findChildren<QGroupBox *>()) {
        if (!g->title().isEmpty())
            captions << g->title();
    }
    // Removes a bracketed access key whole, then a lone "&", then dots at the end: "X(&B)..."
    // becomes "X", and "&Y" becomes "Y". The bracketed form stands first, because otherwise its
    // "&" would go alone and the brackets would stay.
    static const QRegularExpression markup(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$"));
    // Taken by value, since remove changes the string.
    for (QString caption : captions) {
        caption.remove(markup);
        SCOPED_TRACE(caption.toStdString());
        EXPECT_TRUE(text.contains(caption));
    }
}

} // namespace

namespace
{

// Tells two failures apart by their message: a cabinet that cannot be unpacked, and one that
// unpacks well but holds a broken record file.
TEST_F(L010DlgTest, FailedRunsSayWhetherTheMediaOrTheConversionFailed)
{
    BtiWriter company("COMP", 3634);
    // One record makes the file 16 + 3634 = 3650 bytes long. Cut to 200 bytes, it still says in
    // its header that one record follows.
    company.add();
    const struct {
        const char *name;
        QList<QPair<QString, QByteArray>> members;
        bool damageCabinet;
        QString code;
    } cases[] = {
        { "damaged cabinet", GoodMembers(), true, QStringLiteral("L010E_READ_MEDIA") },
        { "truncated record file", Members(company.bytes().left(200)), false,
            QStringLiteral("L010E_CONVERT_FAILED") },
    };
    const QStringList before = CompanyList();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes vol1 anew in each round, so the damage done in one case does not reach the next.
        MakeSource(c.members);
        if (c.damageCabinet) {
            QFile f(path(QStringLiteral("vol1")));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Half the size plus 150 leaves the header's fields, which end at byte 276, and cuts
            // into the cabinet behind them: a file of 4000 bytes keeps 2150. The dialog can
            // therefore still read the header, and the fault comes to light only during the run.
            ASSERT_TRUE(f.resize(f.size() / 2 + 150));
        }
        TL010DlgFrm dlg;
        dlg.SrcFileName()->setText(path(QStringLiteral("vol1")));
        dlg.GetHeaderInfo(path(QStringLiteral("vol1")));
        dlg.DbName()->setText(QStringLiteral("CONV08"));
        TScriptedResponder answers;
        EXPECT_LT(dlg.Btn_StartClick(), 0);
        EXPECT_EQ(answers.Codes(), QStringList { c.code });
        EXPECT_EQ(CompanyList(), before);
        // Nothing may remain under the new name after a failure. Both cases use CONV08, so a
        // database left by the first would also get in the way of the second.
        EXPECT_FALSE(TDbRegistry::instance().databaseExists(QStringLiteral("CONV08")));
    }
}

} // namespace
