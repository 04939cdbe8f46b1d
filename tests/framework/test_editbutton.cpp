// The edit-with-button control: what its main button may open, the picture
// check, the composite's events.

#include "FrameworkTest.h"

#include "framework/LEdit.h"
#include "framework/ZelControls.h"
#include "framework/ZelEditButton.h"
#include "framework/ZelForm.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace
{

using Check = TZelEditButton::Check;

// Any short write counts as failure: open must succeed first, and write returns -1 on error, which
// never equals the data size. The default permissions leave out the execute bit, because that bit
// alone is a reason for the check to refuse a file.
bool writeFile(const QString &path, const QByteArray &data,
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    // Closing flushes the buffered data to disk before the permissions change.
    f.close();
    return f.setPermissions(perms);
}

// Files of every kind in a temporary folder, which is the current folder
// while a test runs (relative names are looked up there).
class FileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fwtest::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        // Read before the switch below; afterwards it would name the temporary folder, and
        // TearDown could not lead back to the old one.
        saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ASSERT_TRUE(writeFile(at("doc.txt"), "hello\n"));
        // No "#!" line and no execute bit, so the ScriptByName row can only be refused for the
        // file's name.
        ASSERT_TRUE(writeFile(at("run.sh"), "echo hi\n"));
        // The bytes pass through a C string, which ends at the zero, so the file is three bytes
        // long.
        ASSERT_TRUE(writeFile(at("virus.exe"), "MZ\x90\x00", QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(writeFile(at("app.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n"));
        // The counterpart of run.sh: no suffix and plain content, so the execute bit is all that
        // can get this file refused.
        ASSERT_TRUE(writeFile(at("tool"), "data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A plain text suffix and no execute bit, so a refusal has to come from reading the "#!"
        // at the start of the content.
        ASSERT_TRUE(writeFile(at("script.txt"), "#!/bin/sh\necho hi\n"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(at("good.png"), "PNG"));
        ASSERT_TRUE(img.save(at("other.png"), "PNG"));
        // The format is passed explicitly because Qt cannot derive one from the suffix .TMP. The
        // result is a real picture under a name that does not look like one.
        ASSERT_TRUE(img.save(at("scan.TMP"), "PNG"));
        // The opposite of scan.TMP: the suffix promises a picture and the content is text, so a
        // check by name alone would let it through.
        ASSERT_TRUE(writeFile(at("fake.png"), "not a picture"));
    }

    // Runs before the members are destroyed, so the process has left the folder by the time
    // QTemporaryDir deletes it, and the next test does not start in a folder that is gone.
    void TearDown() override { QDir::setCurrent(saved); }

    // Only joins the folder and the name; the file need not exist, so it serves for creating files
    // as well as for expected paths.
    QString at(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Each test gets its own folder, removed with its content when the fixture object goes.
    QTemporaryDir dir;
    QString saved;
};

// clang-format off
struct TargetCase { const char *name; short kind; const char *text; Check check; const char *url; int code; };
// Kind 0 rows hold mail addresses, 1 web addresses, 2 and 3 file names. The code is 0 for Open and
// Empty, 2 for NotFound, and 5 or 87 for Refused. A url is expected only with Open. Names must
// stay different after the test name generator has replaced their blanks by underscores.
const TargetCase kTargets[] = {
    // "@" in a url stands for the temporary folder.
    {"PlainFile",              2, "doc.txt",                         Check::Open,     "file://@/doc.txt", 0},
    {"PlainFileAbsolute",      2, "@/doc.txt",                       Check::Open,     "file://@/doc.txt", 0},
    {"FileUrl",                2, "file://@/doc.txt",                Check::Open,     "file://@/doc.txt", 0},
    {"PictureTmpFile",         3, "scan.TMP",                        Check::Open,     "file://@/scan.TMP", 0},
    {"Surrounded by blanks",   2, "  doc.txt ",                      Check::Open,     "file://@/doc.txt", 0},
    {"ScriptByName",           2, "run.sh",                          Check::Refused,  "", 5},
    {"WindowsProgram",         2, "virus.exe",                       Check::Refused,  "", 5},
    {"DesktopEntry",           3, "app.desktop",                     Check::Refused,  "", 5},
    {"ExecutePermission",      2, "tool",                            Check::Refused,  "", 5},
    {"ScriptByContent",        2, "script.txt",                      Check::Refused,  "", 5},
    {"Folder",                 2, "folder",                          Check::Refused,  "", 5},
    {"Missing",                2, "missing.txt",                     Check::NotFound, "", 2},
    {"WindowsPath",            2, "C:\\Users\\x.pdf",                Check::NotFound, "", 2},
    {"Empty",                  2, "",                                Check::Empty,    "", 0},
    {"Blanks",                 3, "   ",                            Check::Empty,    "", 0},
    {"WebAddressInFileField",  2, "http://example.jp/a?b=1",         Check::Open,     "http://example.jp/a?b=1", 0},
    {"OtherScheme",            2, "smb://server/share/x",            Check::Refused,  "", 5},
    {"Javascript",             2, "javascript:alert(1)",             Check::Refused,  "", 5},
    {"FileUrlOnAHost",         2, "file://server/share/doc.txt",     Check::Refused,  "", 5},
    {"BrowserBareHost",        1, "www.example.jp",                  Check::Open,     "http://www.example.jp", 0},
    {"BrowserHostAndPort",     1, "example.jp:8080/x",               Check::Open,     "http://example.jp:8080/x", 0},
    {"BrowserHttps",           1, "HTTPS://example.jp/",             Check::Open,     "https://example.jp/", 0},
    {"BrowserFtp",             1, "ftp://example.jp/",               Check::Refused,  "", 5},
    {"BrowserFileUrl",         1, "file:///etc/passwd",              Check::Refused,  "", 5},
    {"BrowserData",            1, "data:text/html,<script>x</script>", Check::Refused, "", 5},
    {"BrowserNoHost",          1, "/etc/passwd",                     Check::Refused,  "", 5},
    {"BrowserMailto",          1, "mailto:yamada@example.jp",        Check::Open,     "mailto:yamada@example.jp", 0},
    {"Mail",                   0, "yamada@example.jp",               Check::Open,     "mailto:yamada@example.jp", 0},
    {"MailWithScheme",         0, "MAILTO:yamada@example.jp",        Check::Open,     "mailto:yamada@example.jp", 0},
    {"MailAttachment",         0, "a@example.jp?attach=/etc/passwd", Check::Refused,  "", 87},
    {"MailTwoRecipients",      0, "a@example.jp,b@example.jp",       Check::Refused,  "", 87},
    {"MailBlank",              0, "a b@example.jp",                  Check::Refused,  "", 87},
    {"MailNoAt",               0, "yamada",                          Check::Refused,  "", 87},
    {"MailHeaderInjection",    0, "a@example.jp\r\nBcc: x@y.jp",     Check::Refused,  "", 5},
    {"MailInFileField",        2, "mailto:a@example.jp?cc=x@y.jp",   Check::Refused,  "", 87},
};
// clang-format on

class TargetTable : public FileFixture, public ::testing::WithParamInterface<TargetCase>
{
};

// Calls the static CheckTarget directly, without building a control. Relative names such as
// "doc.txt" resolve because SetUp made the temporary folder the current one.
TEST_P(TargetTable, DecidesWhatMayBeOpened)
{
    const TargetCase &k = GetParam();
    const QString text = QString::fromUtf8(k.text).replace(
        QLatin1Char('@') + QStringLiteral("/"), dir.path() + QLatin1Char('/'));
    // Mail rows go in exactly as the table has them, since there "@" is part of the address and
    // not the folder mark.
    const TZelEditButton::Target t
        = TZelEditButton::CheckTarget(k.kind, k.kind == 0 ? QString::fromUtf8(k.text) : text);
    EXPECT_EQ(int(t.check), int(k.check));
    QString url = QString::fromUtf8(k.url);
    url.replace(QStringLiteral("file://@"), QStringLiteral("file://") + dir.path());
    // For the rows that may not be opened this demands an empty url, so a caller that overlooks
    // the check result still has no address in hand.
    EXPECT_EQ(t.url.toString(), url);
    EXPECT_EQ(t.errorCode, k.code);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so the generator
// turns "Surrounded by blanks" into "Surrounded_by_blanks".
INSTANTIATE_TEST_SUITE_P(
    Texts, TargetTable, ::testing::ValuesIn(kTargets), [](const ::testing::TestParamInfo<TargetCase> &i) {
        std::string n = i.param.name;
        for (char &c : n) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return n;
    });

// ---------------------------------------------------------------------------
// The control

class EditButtonFixture : public FileFixture
{
protected:
    // Builds a new form around one control of the given kind. Assigning the form deletes the
    // previous one with its children, so pointers taken before a second call are dead. The
    // recorded vectors and the change count are not reset and run on across calls.
    TZelEditButton *Make(short kind)
    {
        form = std::make_unique<TZelForm>();
        auto *box = new QVBoxLayout(form.get());
        before = new QLineEdit(form.get());
        ctl = new TZelEditButton(form.get(), kind);
        after = new QLineEdit(form.get());
        box->addWidget(before);
        box->addWidget(ctl);
        box->addWidget(after);
        // These callbacks stand in for the desktop, the file dialog and the message box: each
        // records what it was given. They read openResult and chosen when called, so a test may
        // change both after Make.
        TZelEditButton::Services s;
        s.openUrl = [this](const QUrl &url) {
            opened.push_back(url.toString());
            return openResult;
        };
        s.chooseFile = [this](QWidget *, const QString &current, const QString &filter) {
            // Joins both arguments into one string, so an empty field shows up as a leading "|".
            chooserCalls.push_back(current + QLatin1Char('|') + filter);
            return chosen;
        };
        s.showError = [this](QWidget *, const QString &text) { errors.push_back(text); };
        ctl->SetServices(s);
        QObject::connect(
            ctl, &TZelEditButton::OnEditEnter, [this] { events.push_back(QStringLiteral("enter")); });
        QObject::connect(
            ctl, &TZelEditButton::OnEditExit, [this] { events.push_back(QStringLiteral("exit")); });
        QObject::connect(ctl, &TZelEditButton::OnEditChange, [this] { ++changes; });
        return ctl;
    }

    // ASSERT inside a helper leaves only the helper, so after a failure the test body still goes
    // on.
    void Show() { ASSERT_TRUE(fwtest::ShowActive(form.get())); }

    // Owns before, after and ctl as child widgets; the raw pointers below are valid only as long
    // as this form.
    std::unique_ptr<TZelForm> form;
    QLineEdit *before = nullptr, *after = nullptr;
    TZelEditButton *ctl = nullptr;
    std::vector<QString> opened, errors, events, chooserCalls;
    bool openResult = true;
    QString chosen;
    int changes = 0;
};

TEST_F(EditButtonFixture, MainButtonOpensOnlyWhatPassedTheCheck)
{
    Make(TZelEditButton::kFile);
    ctl->Edit()->setText(QStringLiteral("doc.txt"));
    ctl->Button()->click();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(at("doc.txt")).toString());

    ctl->Edit()->setText(QStringLiteral("virus.exe"));
    ctl->Button()->click();
    ctl->Edit()->setText(QStringLiteral("missing.txt"));
    ctl->Button()->click();
    ctl->Edit()->clear();
    ctl->Button()->click();
    // Three more clicks and still one opened url. The errors below number two, not three: the
    // empty field is passed over without a message.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(errors,
        (std::vector<QString> { QStringLiteral("アクセスが拒否されました。"),
            QStringLiteral("指定されたファイルが見つかりません。") }));

    openResult = false; // nothing on the desktop opens it
    ctl->Edit()->setText(QStringLiteral("doc.txt"));
    ctl->Button()->click();
    // With openUrl returning false the name has passed the check, yet the user still gets a
    // message, the one for code 31.
    EXPECT_EQ(errors.back(), TZelEditButton::ErrorText(31));
}

TEST_F(EditButtonFixture, MailAndBrowserButtons)
{
    Make(TZelEditButton::kMail);
    EXPECT_EQ(ctl->Button()->text(), QStringLiteral("送る"));
    EXPECT_EQ(ctl->Button2(), nullptr);
    ctl->Edit()->setText(QStringLiteral("yamada@example.jp"));
    ctl->Button()->click();
    Make(TZelEditButton::kBrowser);
    EXPECT_EQ(ctl->Button()->text(), QStringLiteral("開く"));
    ctl->Edit()->setText(QStringLiteral("www.example.jp"));
    ctl->Button()->click();
    // Holds one entry from each control, since Make keeps the recorded vectors.
    EXPECT_EQ(opened,
        (std::vector<QString> {
            QStringLiteral("mailto:yamada@example.jp"), QStringLiteral("http://www.example.jp") }));
}

TEST_F(EditButtonFixture, ChosenFileIsCutToTheByteLimit)
{
    Make(TZelEditButton::kFile);
    EXPECT_EQ(ctl->Button2()->text(), QStringLiteral("参照"));
    // The limit counts bytes and each of these kana takes two: of seven characters (14 bytes) five
    // fit into 10.
    ctl->Edit()->SetMaxLength(10);
    chosen = QStringLiteral("あいうえおかき");
    ctl->Button2()->click();
    EXPECT_EQ(ctl->Edit()->text(), QStringLiteral("あいうえお"));
    EXPECT_EQ(chooserCalls, (std::vector<QString> { QStringLiteral("|すべてのファイル(*.*)|*.*") }));
    EXPECT_GE(changes, 1);

    // Zero lifts the limit, so the same choice now arrives whole.
    ctl->Edit()->SetMaxLength(0);
    ctl->Button2()->click();
    EXPECT_EQ(ctl->Edit()->text(), chosen);
    // Counting from here shows that a repeated choice reports exactly one change although the text
    // stays the same. This local hides the fixture's edit of the same name.
    const int before = changes;
    ctl->Button2()->click(); // the same name again still reports a change
    EXPECT_EQ(changes, before + 1);

    chosen.clear(); // cancelled
    ctl->Button2()->click();
    EXPECT_EQ(ctl->Edit()->text(), QStringLiteral("あいうえおかき"));
}

TEST_F(EditButtonFixture, PictureNameIsCheckedOnLeaving)
{
    Make(TZelEditButton::kPicture);
    EXPECT_EQ(ctl->Button2()->text(), QStringLiteral("選択"));
    // Set before the window is shown; this is the name that a rejected entry has to fall back to.
    ctl->Edit()->setText(QStringLiteral("good.png"));
    Show();
    // clang-format off
    const struct { const char *typed; const char *kept; } cases[] = {
        {"missing.png", "good.png"},
        {"fake.png",    "good.png"},
        {"doc.txt",     "good.png"},
        {"other.png",   "other.png"},
        {"",            ""},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ctl->Edit()->setFocus();
        ctl->Edit()->setText(QLatin1String(c.typed));
        // Moving the focus out of the control is what triggers the check; setText alone leaves the
        // typed name standing.
        after->setFocus();
        EXPECT_EQ(ctl->Edit()->text(), QLatin1String(c.kept));
        // An accepted name becomes the new fallback, so good.png is put back for the row that
        // follows.
        if (std::string(c.kept) == "other.png") {
            ctl->Edit()->setFocus();
            ctl->Edit()->setText(QStringLiteral("good.png"));
            after->setFocus();
        }
    }
}

TEST_F(EditButtonFixture, SetsTextTakesOnlyPicturesForThePictureKind)
{
    Make(TZelEditButton::kPicture);
    ctl->SetsText(QStringLiteral("good.png"));
    EXPECT_EQ(ctl->GetsText(), QStringLiteral("good.png"));
    ctl->SetsText(QStringLiteral("missing.png"));
    // A rejected name set by code empties the field, unlike a rejected typed name, which brings
    // the old one back. The file kind below takes the same name unchecked.
    EXPECT_EQ(ctl->Edit()->text(), QString());
    Make(TZelEditButton::kFile);
    ctl->SetsText(QStringLiteral("missing.png"));
    EXPECT_EQ(ctl->GetsText(), QStringLiteral("missing.png"));
}

TEST_F(EditButtonFixture, EnterAndExitOnceForTheWholeControl)
{
    Make(TZelEditButton::kFile);
    Show();
    // Starts outside the control, so the first move into it counts as an entry. The moves between
    // its edit and buttons that follow must add no event.
    before->setFocus();
    ctl->Edit()->setFocus();
    ctl->Button()->setFocus();
    ctl->Edit()->setFocus();
    ctl->Button2()->setFocus();
    EXPECT_EQ(events, (std::vector<QString> { QStringLiteral("enter") }));
    after->setFocus();
    EXPECT_EQ(events, (std::vector<QString> { QStringLiteral("enter"), QStringLiteral("exit") }));
    // The composite itself passes the focus to its edit.
    ctl->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), ctl->Edit());
    // With the edit disabled the focus has to go to the main button instead. It is first moved
    // outside, so that the composite is entered afresh.
    ctl->Edit()->setEnabled(false);
    after->setFocus();
    ctl->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), ctl->Button());
}

TEST_F(EditButtonFixture, EnterInTheEditLeavesTheComposite)
{
    Make(TZelEditButton::kPicture);
    Show();
    ctl->Edit()->setFocus();
    fwtest::Key(Qt::Key_Return);
    // Return skips the control's own two buttons, and Up from the next field lands in the edit,
    // not on the nearest button.
    EXPECT_EQ(QApplication::focusWidget(), after);
    fwtest::Key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), ctl->Edit());
}

TEST_F(EditButtonFixture, LayoutAndDisabling)
{
    Make(TZelEditButton::kPicture);
    ctl->resize(300, 24);
    ctl->SetEditWidth(300);
    // Two buttons of 40 pixels sit at the right end: 300 - 40 = 260 for the main one, 220 for the
    // second, and the edit takes the 220 pixels left over.
    EXPECT_EQ(ctl->Button()->geometry(), QRect(260, 0, 40, 24));
    EXPECT_EQ(ctl->Button2()->geometry(), QRect(220, 0, 40, 24));
    EXPECT_EQ(ctl->Edit()->geometry(), QRect(0, 0, 220, 24));
    ctl->SetEditWidth(200);
    EXPECT_EQ(ctl->width(), 200);
    // The width set covers the whole control, so the edit gets 200 - 2 * 40 = 120.
    EXPECT_EQ(ctl->Edit()->width(), 120);
    EXPECT_GT(ctl->GetMinHeight(), QFontMetrics(ctl->font()).height());

    ctl->setEnabled(false);
    EXPECT_FALSE(ctl->Edit()->isEnabled());
    EXPECT_FALSE(ctl->Button()->isEnabled());
    EXPECT_FALSE(ctl->Button2()->isEnabled());
    EXPECT_EQ(ctl->palette().color(QPalette::Window), zel::BtnFaceColor());
    ctl->setEnabled(true);
    EXPECT_EQ(ctl->palette().color(QPalette::Window), zel::WindowColor());
}

TEST_F(EditButtonFixture, ImageFilterListsTheAddedFormats)
{
    Make(TZelEditButton::kPicture);
    EXPECT_EQ(ctl->GetImageFilter(),
        QStringLiteral("画像ファイル(*.BMP,*.JPG,*.JPEG)|*.BMP;*.JPG;*.JPEG|すべてのファイル(*.*)|*.*"));
    EXPECT_TRUE(ctl->AddFileFormat(QStringLiteral("png"), QStringLiteral("PNG")));
    EXPECT_TRUE(ctl->AddFileFormat(QStringLiteral("PNG"), QStringLiteral("PNG"))); // the same entry once
    EXPECT_TRUE(ctl->AddFileFormat(QStringLiteral("xpm"), QStringLiteral("XPM")));
    // An empty suffix and an unknown format are both turned down, and neither may show up in the
    // filter checked next.
    EXPECT_FALSE(ctl->AddFileFormat(QString(), QStringLiteral("none")));
    EXPECT_FALSE(ctl->AddFileFormat(QStringLiteral("xyz"), QStringLiteral("unknown")));
    EXPECT_EQ(ctl->GetImageFilter(),
        QStringLiteral("画像ファイル(*.BMP,*.JPG,*.JPEG,*.PNG,*.XPM)|"
                       "*.BMP;*.JPG;*.JPEG;*.PNG;*.XPM|すべてのファイル(*.*)|*.*"));
    // Each pattern appears in upper and lower case, so that matching does not depend on the case
    // of the file name. "*.*" turns into "*", which also covers names without a dot.
    EXPECT_EQ(TZelEditButton::QtFilter(
                  QStringLiteral("画像ファイル(*.BMP,*.PNG)|*.BMP;*.PNG|すべてのファイル(*.*)|*.*")),
        QStringLiteral("画像ファイル (*.BMP *.bmp *.PNG *.png);;すべてのファイル (*)"));
    ctl->UnRegisterFileFormat();
    EXPECT_FALSE(ctl->GetImageFilter().contains(QStringLiteral("PNG")));

    Make(TZelEditButton::kFile);
    // True here does not mean that the format was added: the file kind accepts the call and leaves
    // its filter alone.
    EXPECT_TRUE(ctl->AddFileFormat(QStringLiteral("png"), QStringLiteral("PNG"))); // ignored
    EXPECT_FALSE(ctl->GetImageFilter().contains(QStringLiteral("PNG")));
}

} // namespace
