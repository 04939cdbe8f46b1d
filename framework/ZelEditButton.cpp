/*
 * Turns the text of a line edit into one URL and opens it, for mail addresses, web addresses and
 * files. A click on the main button sends the text through CheckTarget, and Open then either hands
 * the resulting URL to the openUrl service or shows the message for the error code. The second
 * button, made for the file and picture kinds, takes a name from the chooseFile service. Enter and
 * exit signals of the parts meet in Ctrl_Enter and Ctrl_Exit, where m_entered joins them into one
 * visit. For pictures, the text stored at entry is the fallback for a name that does not load.
 */
#include "framework/ZelEditButton.h"

#include "framework/LEdit.h"
#include "framework/ZelControls.h"
#include "base/Cp932.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace
{

// In pixels. SetEditRect and Layout both use it, so the edit ends exactly where the leftmost
// button begins.
constexpr int kButtonWidth = 40;

// These codes are also the case labels of ErrorText; a new code without a case there gets the
// general text with its number.
constexpr int kErrNotFound = 2; // ERROR_FILE_NOT_FOUND
constexpr int kErrRefused = 5; // ERROR_ACCESS_DENIED
constexpr int kErrNoAssoc = 31; // SE_ERR_NOASSOC
constexpr int kErrBadParameter = 87; // ERROR_INVALID_PARAMETER

// File types that run rather than open.
// clang-format off
const char *const kProgramExtensions[] = {
    "exe", "com", "bat", "cmd", "scr", "pif", "msi", "msp", "cpl", "dll", "sys", "drv", "ocx",
    "vbs", "vbe", "js", "jse", "wsf", "wsh", "ps1", "psm1", "lnk", "url", "reg", "hta", "inf",
    "jar", "sh", "bash", "csh", "ksh", "zsh", "fish", "py", "pyw", "pl", "rb", "php", "lua",
    "desktop", "appimage", "run", "bin", "elf", "so", "out", "command", "app", "deb", "rpm",
    "apk", "flatpakref",
};
// Compared through inherits(), so a type derived from one of these matches too.
const char *const kProgramMimeTypes[] = {
    "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
    "application/x-object", "application/x-core", "application/x-shellscript",
    "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi", "application/vnd.microsoft.portable-executable", "application/x-bat",
    "application/x-java-archive", "application/x-perl", "text/x-python", "application/x-ruby",
    "application/x-php", "application/javascript", "application/x-ms-shortcut",
    "application/x-appimage", "application/vnd.debian.binary-package", "application/x-rpm",
};
// clang-format on

// One plain recipient: no blanks, no header fields, no second address.
bool plainAddress(const QString &address)
{
    // The @ is excluded on both sides, so exactly one fits: "a@b" passes, "a@b@c" and "a@b?cc=d"
    // do not. Excluding % keeps out percent-encoded characters as well.
    static const QRegularExpression re(
        QStringLiteral("^[^\\s@?&<>\"',;:()\\[\\]\\\\/%]+@[^\\s@?&<>\"',;:()\\[\\]\\\\/%]+$"));
    return re.match(address).hasMatch();
}

TZelEditButton::Target refused(int code = kErrRefused)
{
    TZelEditButton::Target t;
    t.check = TZelEditButton::Check::Refused;
    t.errorCode = code;
    return t;
}

TZelEditButton::Target opening(const QUrl &url)
{
    TZelEditButton::Target t;
    t.check = TZelEditButton::Check::Open;
    t.url = url;
    return t;
}

TZelEditButton::Target mailTarget(const QString &text)
{
    // The prefix is optional and may be in any case: "MAILTO:a@b" and "a@b" both give the address
    // "a@b".
    QString address = text;
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    if (!plainAddress(address))
        return refused(kErrBadParameter);
    // Built from its parts instead of parsed from the text, so the address can become nothing but
    // the path.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    return opening(url);
}

// A web address: http or https with a host.
TZelEditButton::Target webTarget(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return refused();
    return opening(url);
}

// The scheme a text starts with ("" for none). A one-letter scheme is a
// Windows drive and "name:digits" a host with a port; neither is a scheme.
QString schemeOf(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.?)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || m.captured(1).size() == 1)
        return QString();
    const QString next = m.captured(2);
    if (!next.isEmpty() && next.at(0).isDigit())
        return QString();
    return m.captured(1).toLower();
}

TZelEditButton::Target fileTarget(const QString &path)
{
    // A relative path is resolved against the current directory of the process; an absolute one
    // ignores it.
    const QFileInfo fi(QDir::current(), path);
    if (!fi.exists()) {
        TZelEditButton::Target t;
        t.check = TZelEditButton::Check::NotFound;
        t.errorCode = kErrNotFound;
        return t;
    }
    // A directory exists but is no file, so it is refused and not reported as not found.
    if (!fi.isFile() || TZelEditButton::IsExecutableFile(fi.absoluteFilePath()))
        return refused();
    return opening(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

} // namespace

// ---------------------------------------------------------------------------
// What the main button opens

bool TZelEditButton::IsExecutableFile(const QString &path)
{
    // Goes from the cheap tests to the costly one: permissions, then suffix, then MIME type, which
    // may read the file. The first match decides.
    const QFileInfo fi(path);
    const QFile::Permissions exec
        = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ExeUser;
    if (fi.permissions() & exec)
        return true;
    // The part after the last dot, in lower case because the extension list is: "a.txt.EXE" gives
    // "exe". New list entries must be lower case and have no dot.
    const QString suffix = fi.suffix().toLower();
    for (const char *e : kProgramExtensions) {
        if (suffix == QLatin1String(e))
            return true;
    }
    // By name and by content: a script named .txt is still a script.
    const QMimeDatabase db;
    // The first type comes from the default matching, where the name counts; the second looks at
    // the content alone, so the name cannot outweigh it.
    for (const QMimeType &mime :
        { db.mimeTypeForFile(fi), db.mimeTypeForFile(fi, QMimeDatabase::MatchContent) }) {
        for (const char *m : kProgramMimeTypes) {
            if (mime.inherits(QLatin1String(m)))
                return true;
        }
    }
    return false;
}

TZelEditButton::Target TZelEditButton::CheckTarget(short kind, const QString &text)
{
    const QString t = text.trimmed();
    // A default Target has Check::Empty, for which Open does nothing; a text of blanks ends here
    // too, as it was trimmed.
    if (t.isEmpty())
        return Target();
    // Trimming took line breaks and tabs off the ends; one left inside the text refuses it whole.
    if (t.contains(QChar(0)) || std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x20; }))
        return refused();
    if (kind == kMail)
        return mailTarget(t);

    // From here a scheme outranks the kind, so a file or picture field that holds an http address
    // opens it as a web address.
    const QString scheme = schemeOf(t);
    if (scheme == QLatin1String("mailto"))
        return mailTarget(t);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return webTarget(t);
    if (kind == kBrowser) {
        if (!scheme.isEmpty() || t.contains(QLatin1String("://")))
            return refused();
        return webTarget(QStringLiteral("http://") + t);
    }
    // A file (kinds 2 and 3): a path or a file: URL.
    if (scheme == QLatin1String("file")) {
        // A file URL that names a host is refused, so just paths without a server part go on to
        // fileTarget.
        const QUrl url(t, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return refused();
        return fileTarget(url.toLocalFile());
    }
    // "C:\a.txt" passes, since a drive letter is no scheme; "notes:a.txt" is refused, since
    // "notes" counts as one.
    if (!scheme.isEmpty() || t.contains(QLatin1String("://")))
        return refused();
    return fileTarget(t);
}

// ---------------------------------------------------------------------------
// Construction and layout

TZelEditButton::Services TZelEditButton::DefaultServices()
{
    Services s;
    s.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    s.chooseFile = [](QWidget *parent, const QString &current, const QString &filter) {
        // ReadOnly because the dialog has to return a name and nothing else; the filter is
        // converted here, so callers pass the "text|mask" form.
        return QFileDialog::getOpenFileName(
            parent, QString(), current, QtFilter(filter), nullptr, QFileDialog::ReadOnly);
    };
    s.showError = [](QWidget *parent, const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("システムエラー"), text, QMessageBox::Ok, parent);
        box.exec();
    };
    return s;
}

TZelEditButton::TZelEditButton(QWidget *owner)
    : TZelEditButton(owner, kMail)
{
}

// A kind outside 0 to 3 becomes mail. The kind is set before the body runs, because the captions
// and the second button depend on it.
TZelEditButton::TZelEditButton(QWidget *owner, short kind)
    : QWidget(owner)
    , m_kind(kind >= kMail && kind <= kPicture ? kind : short(kMail))
    , m_services(DefaultServices())
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    CreateEdit();
    CreateButton();
    if (m_kind == kFile || m_kind == kPicture)
        CreateButton2();
    // Layout uses the edit and the main button without a null test, so both must have been created
    // by now.
    UpdateColor();
    Layout();
}

TZelEditButton::~TZelEditButton()
{
    UnRegisterFileFormat();
}

void TZelEditButton::SetServices(Services services)
{
    // Gaps are filled from the defaults, not from the services set before. Calling an empty
    // std::function would throw, and the click handlers do not test for it.
    const Services d = DefaultServices();
    if (!services.openUrl)
        services.openUrl = d.openUrl;
    if (!services.chooseFile)
        services.chooseFile = d.chooseFile;
    if (!services.showError)
        services.showError = d.showError;
    m_services = std::move(services);
}

void TZelEditButton::CreateEdit()
{
    m_edit = new TLEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    connect(m_edit, &TLEdit::OnEnter, this, [this] { Ctrl_Enter(); });
    connect(m_edit, &TLEdit::OnExit, this, [this] { Ctrl_Exit(); });
    // textChanged also fires for setText, so a change made by code raises OnEditChange just as
    // typing does.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Ctrl_Change(); });
}

void TZelEditButton::CreateButton()
{
    m_button = new TZelButton(m_kind == kMail ? QStringLiteral("送る") : QStringLiteral("開く"), this);
    m_button->setObjectName(QStringLiteral("button"));
    // ClickFocus lets a click focus the button but keeps it out of the Tab chain.
    m_button->setFocusPolicy(Qt::ClickFocus);
    connect(m_button, &QAbstractButton::clicked, this, [this] { Ctrl_Click(); });
    connect(m_button, &TZelButton::OnEnter, this, [this] { Ctrl_Enter(); });
    connect(m_button, &TZelButton::OnExit, this, [this] { Ctrl_Exit(); });
}

void TZelEditButton::CreateButton2()
{
    m_button2 = new TZelButton(m_kind == kFile ? QStringLiteral("参照") : QStringLiteral("選択"), this);
    m_button2->setObjectName(QStringLiteral("button2"));
    m_button2->setFocusPolicy(Qt::ClickFocus);
    connect(m_button2, &QAbstractButton::clicked, this, [this] { Ctrl_Click2(); });
    connect(m_button2, &TZelButton::OnEnter, this, [this] { Ctrl_Enter(); });
    connect(m_button2, &TZelButton::OnExit, this, [this] { Ctrl_Exit(); });
}

void TZelEditButton::SetEditRect(int width)
{
    // With two buttons, a width of 200 leaves 200 - 80 = 120 for the edit; a width of 60 would
    // give -20 and is held at 0.
    const int buttons = m_button2 ? 2 : 1;
    m_edit->setGeometry(0, 0, std::max(0, width - kButtonWidth * buttons), height());
}

void TZelEditButton::Layout()
{
    const int w = width();
    const int h = height();
    // At width 200 the main button starts at 160, the second at 120, and the edit fills 0 to 120.
    m_button->setGeometry(w - kButtonWidth, 0, kButtonWidth, h);
    if (m_button2)
        m_button2->setGeometry(w - 2 * kButtonWidth, 0, kButtonWidth, h);
    SetEditRect(w);
}

void TZelEditButton::SetEditWidth(int width)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the parts are placed
    // here at once.
    resize(width, height());
    Layout();
}

void TZelEditButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

int TZelEditButton::GetMinHeight() const
{
    // With both font heights 16 the result is 4 + 16 + 4 + 2 = 26. The quarter is taken from the
    // smaller font, so a large own font adds little extra margin.
    const int screen = QFontMetrics(QApplication::font()).height();
    const int own = QFontMetrics(font()).height();
    return 4 * 1 + own + std::min(screen, own) / 4 + 2;
}

void TZelEditButton::focusInEvent(QFocusEvent *event)
{
    // The composite passes its focus to the first enabled part and keeps it if all are disabled.
    // The reason goes along, as a line edit treats Tab and a click differently.
    QWidget::focusInEvent(event);
    if (m_edit->isEnabled())
        m_edit->setFocus(event->reason());
    else if (m_button->isEnabled())
        m_button->setFocus(event->reason());
    else if (m_button2 && m_button2->isEnabled())
        m_button2->setFocus(event->reason());
}

void TZelEditButton::SetTabStop(bool on)
{
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    // The edit needs the same policy as the composite, or Tab would still stop at it on its own.
    m_edit->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
    if (!on) {
        m_button->setFocusPolicy(Qt::ClickFocus);
        if (m_button2)
            m_button2->setFocusPolicy(Qt::ClickFocus);
    }
}

void TZelEditButton::UpdateColor()
{
    // The Window colour shows because the constructor turned on autoFillBackground.
    QPalette p = palette();
    p.setColor(QPalette::Window, isEnabled() ? zel::WindowColor() : zel::BtnFaceColor());
    setPalette(p);
}

void TZelEditButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Setting the palette in UpdateColor causes another change event; the type test keeps that
    // from looping.
    if (event->type() == QEvent::EnabledChange)
        UpdateColor();
}

// ---------------------------------------------------------------------------
// Events of the parts

void TZelEditButton::Ctrl_Enter()
{
    // Moving from the edit to a button raises a second enter signal, which ends here.
    if (m_entered)
        return;
    // Stored before the signal, so text set by an OnEditEnter handler does not become the
    // fallback.
    if (m_kind == kPicture)
        m_entryText = m_edit->text();
    Q_EMIT OnEditEnter(this);
    m_entered = true;
}

void TZelEditButton::Ctrl_Exit()
{
    if (!m_entered)
        return;
    // No focus widget at all, as when another application becomes active, counts as leaving.
    const QWidget *now = QApplication::focusWidget();
    if (now && (now == this || isAncestorOf(now)))
        return; // the focus moved inside
    // Restored before OnEditExit, so its handlers already read the text that stays.
    if (m_kind == kPicture && !PictureOk(m_edit->text()))
        m_edit->setText(m_entryText);
    Q_EMIT OnEditExit(this);
    m_entered = false;
}

void TZelEditButton::Ctrl_Change()
{
    Q_EMIT OnEditChange(this);
}

bool TZelEditButton::PictureOk(const QString &name)
{
    const QString file = name.trimmed();
    if (file.isEmpty())
        return true;
    const QFileInfo fi(QDir::current(), file);
    if (!fi.isFile())
        return false;
    // The format is decided from the content, so a PNG named .bmp passes. The whole picture is
    // decoded, which takes time for large files.
    QImageReader reader(fi.absoluteFilePath());
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

QString TZelEditButton::GetsText()
{
    // This getter can write to the edit and so raise OnEditChange. Before the first entry
    // m_entryText is empty, and a bad name is then cleared.
    if (m_kind == kPicture && !PictureOk(m_edit->text()))
        m_edit->setText(m_entryText);
    return m_edit->text();
}

void TZelEditButton::SetsText(const QString &text)
{
    if (m_kind != kPicture || PictureOk(text))
        m_edit->setText(text);
    else
        m_edit->clear();
}

// ---------------------------------------------------------------------------
// Picture formats

bool TZelEditButton::AddFileFormat(
    const QString &extension, const QString &description, const QByteArray &format)
{
    if (m_kind != kPicture)
        return true;
    if (extension.isEmpty())
        return false;
    // Qt lists its formats in lower case, so "PNG" is looked up as "png". A format without a
    // reader is rejected.
    const QByteArray f = format.isEmpty() ? extension.toLower().toLatin1() : format.toLower();
    if (!QImageReader::supportedImageFormats().contains(f))
        return false;
    const Format entry { extension.toUpper(), description, f };
    // An exact repeat succeeds without a second entry, which would show twice in the filter.
    for (const Format &e : m_formats) {
        if (e.extension == entry.extension && e.description == entry.description && e.format == entry.format)
            return true;
    }
    m_formats.append(entry);
    return true;
}

void TZelEditButton::RegisterFileFormat()
{
    // The image readers know every installed format by content; nothing to register.
}

void TZelEditButton::UnRegisterFileFormat()
{
    m_formats.clear();
}

QString TZelEditButton::GetImageFilter() const
{
    // Extensions are stored without a dot: "PNG" adds ",*.PNG" to the label and ";*.PNG" to the
    // mask.
    QString list, masks;
    for (const Format &f : m_formats) {
        list += QStringLiteral(",*.") + f.extension;
        masks += QStringLiteral(";*.") + f.extension;
    }
    return QStringLiteral("画像ファイル(*.BMP,*.JPG,*.JPEG%1)|*.BMP;*.JPG;*.JPEG%2|すべてのファイル(*.*)|*.*")
        .arg(list, masks);
}

QString TZelEditButton::QtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Works in pairs and ignores an odd part at the end. "Pic(*.BMP)|*.BMP;*.JPG" becomes "Pic
    // (*.BMP *.bmp *.JPG *.jpg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open > 0)
            text.truncate(open);
        QStringList patterns;
        for (const QString &m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // As a wildcard "*.*" asks for a dot in the name; "*" also matches names without one.
            if (m == QLatin1String("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << m;
            // The lower-case copy matters on file systems that distinguish case.
            if (m.toLower() != m)
                patterns << m.toLower();
        }
        out << QStringLiteral("%1 (%2)").arg(text.trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

bool TZelEditButton::ExistedFile(const QString &path)
{
    // An existing file that cannot be read gives false as well. The destructor of f closes it.
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

// ---------------------------------------------------------------------------
// Buttons

void TZelEditButton::Ctrl_Click()
{
    switch (m_kind) {
    case kMail:
        OpenMailer();
        break;
    case kBrowser:
        OpenBrowser();
        break;
    default:
        OpenExe();
        break;
    }
}

void TZelEditButton::Ctrl_Click2()
{
    if (m_kind != kFile && m_kind != kPicture)
        return;
    QString filter = QStringLiteral("すべてのファイル(*.*)|*.*");
    if (m_kind == kPicture) {
        RegisterFileFormat();
        filter = GetImageFilter();
    }
    QString name = m_services.chooseFile(this, m_edit->text(), filter);
    if (name.isEmpty())
        return;
    // The limit counts bytes of code page 932, where a kanji takes two, not characters. A limit of
    // 0 or less leaves the name whole.
    const int max = m_edit->MaxLength();
    if (max > 0 && cp932::byteLength(name) > max)
        name = cp932::cut(name, max);
    // setText with an equal text raises no textChanged, so choosing the same file again would go
    // unnoticed without the signal below. The comparison must come before setText.
    const bool same = m_edit->text() == name;
    m_edit->setText(name);
    if (same)
        Q_EMIT OnEditChange(this);
}

void TZelEditButton::Open(const Target &target)
{
    switch (target.check) {
    case Check::Empty:
        return;
    case Check::Open:
        if (!m_services.openUrl(target.url))
            ShowErrorMessage(kErrNoAssoc);
        return;
    case Check::NotFound:
    case Check::Refused:
        ShowErrorMessage(target.errorCode);
        return;
    }
}

void TZelEditButton::OpenExe()
{
    // Follows the control's own kind, while OpenBrowser and OpenMailer impose theirs whatever the
    // control was made for.
    Open(CheckTarget(m_kind, m_edit->text()));
}

void TZelEditButton::OpenBrowser()
{
    Open(CheckTarget(kBrowser, m_edit->text()));
}

void TZelEditButton::OpenMailer()
{
    Open(CheckTarget(kMail, m_edit->text()));
}

QString TZelEditButton::ErrorText(int code)
{
    switch (code) {
    case kErrNotFound:
        return QStringLiteral("指定されたファイルが見つかりません。");
    case kErrRefused:
        return QStringLiteral("アクセスが拒否されました。");
    case kErrNoAssoc:
        return QStringLiteral(
            "指定されたファイルに対してこの操作を行うアプリケーションが関連付けられていません。");
    case kErrBadParameter:
        return QStringLiteral("パラメーターが間違っています。");
    default:
        return QStringLiteral("エラーが発生しました。(%1)").arg(code);
    }
}

void TZelEditButton::ShowErrorMessage(int code)
{
    m_services.showError(this, ErrorText(code));
}
