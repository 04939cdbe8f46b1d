/*
 * Builds the online-storage part of a backup dialog and keeps its check box, capacity text and
 * link in step with the service object TCVLMforFdk. LoadLogo and InitOnlinePanel install the panel
 * as event filter on the logo and the link; from then on a mouse release there opens a page
 * through PageAddress and OpenPage. A toggle of the check box runs ShowCapacity, which asks the
 * service for login and volumes and leaves the arithmetic to FormatCapacity. Without a service
 * InitOnlinePanel switches the box off, and ShowCapacity and SetSendOnline keep to that state.
 */
#include "shell/Bkuppanel.h"

#include "base/CDecimal.h"
#include "framework/ZelControls.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QUrl>

namespace
{
const QString kNoCapacity = QStringLiteral("-MB / -MB");
}

TBkupOnlinePanel::TBkupOnlinePanel(QWidget *parent)
    : QWidget(parent)
{
    CkSendOnline = new TZelCheckBox(QStringLiteral("バックアップデータを「セーフキープ」にも保存する(&A)"), this);
    CkSendOnline->setObjectName(QStringLiteral("CkSendOnline"));
    ZelChipHelp1 = new TZelChipHelp(this);
    ZelChipHelp1->Init();
    lblCapacity1 = new QLabel(QStringLiteral("データ容量："), this);
    lblCapacity = new QLabel(kNoCapacity, this);
    lblCapacity->setObjectName(QStringLiteral("lblCapacity"));
    lblHyperLink = new QLabel(QStringLiteral("⇒ファイルを削除して空き容量を増やすには、ここをクリック"), this);
    lblHyperLink->setObjectName(QStringLiteral("lblHyperLink"));
    imQVLTlogo = new QLabel(this);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CkSendOnline, 0, 0, 1, 2);
    grid->addWidget(ZelChipHelp1, 0, 2);
    grid->addWidget(lblCapacity1, 1, 0);
    grid->addWidget(lblCapacity, 1, 1, 1, 2);
    grid->addWidget(lblHyperLink, 2, 0, 1, 3);
    grid->addWidget(imQVLTlogo, 0, 3, 3, 1);
    grid->setColumnStretch(1, 1);
    // The signal also comes when code changes the box, so SetSendOnline refreshes the capacity
    // without a call of its own.
    connect(CkSendOnline, &QCheckBox::toggled, this, [this] { ShowCapacity(); });
}

int TBkupOnlinePanel::LoadLogo(QString &error)
{
    error.clear();
    QString folder;
    if (!ReadSetting(QStringLiteral("InstallFolder"), &folder)) {
        error = QStringLiteral("0000E_SYSTEM_ERROR");
        return 0;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QPixmap logo(folder + QStringLiteral("bmp/QVLTLogo.bmp"));
    imQVLTlogo->setPixmap(logo);
    imQVLTlogo->setVisible(!logo.isNull());
    imQVLTlogo->installEventFilter(this);
    TCVLMforFdk::Inst()->State = 0;
    return 1;
}

void TBkupOnlinePanel::InitOnlinePanel()
{
    lblCapacity->setText(kNoCapacity);
    lblHyperLink->setEnabled(false);
    // Qt keeps one entry per filter object, so a second call of this method does not make a click
    // count twice.
    lblHyperLink->installEventFilter(this);
    QString hint;
    if (TMsgMgr::Instance()->GetChipHelpText(65193, hint))
        ZelChipHelp1->setToolTip(hint.left(2000));
    if (!TCVLMforFdk::Inst()->IsAvailable()) {
        // No service here: say so instead of offering a copy that goes nowhere.
        CkSendOnline->setChecked(false);
        CkSendOnline->setEnabled(false);
        lblCapacity->setText(QStringLiteral("オンラインストレージは接続されていません"));
        lblHyperLink->hide();
        return;
    }
    ShowCapacity();
}

void TBkupOnlinePanel::SetSendOnline(int on)
{
    // A request to switch on is dropped when there is no service, and SendOnline then reports 0.
    CkSendOnline->setChecked(on != 0 && TCVLMforFdk::Inst()->IsAvailable());
}

int TBkupOnlinePanel::SendOnline() const
{
    return CkSendOnline->isChecked() ? 1 : 0;
}

void TBkupOnlinePanel::ShowCapacity()
{
    TCVLMforFdk *online = TCVLMforFdk::Inst();
    // Leaves the label alone, so the text that InitOnlinePanel set for a missing service stays.
    if (!online->IsAvailable())
        return;
    if (!CkSendOnline->isChecked()) {
        lblCapacity->setText(kNoCapacity);
        lblHyperLink->setEnabled(false);
        return;
    }
    online->RequestFlag1 = 1;
    // Enabled before the login is checked: a user who is not logged in needs this link to reach
    // the login page.
    lblHyperLink->setEnabled(true);
    if (!online->CheckQVLTLogin(false)) {
        lblCapacity->setText(kNoCapacity);
        return;
    }
    lblCapacity->setText(FormatCapacity(online->GetStorageMaxVol(), online->GetStorageUseVol()));
}

QString TBkupOnlinePanel::FormatCapacity(const QString &maxBytes, const QString &usedBytes)
{
    // The maximum is cut to whole megabytes; the used size is not cut.
    qint64 maxMb = 0;
    double usedMb = 0;
    try {
        _CDecimal m(maxBytes.toStdString().c_str());
        m = m / 1024;
        m = m / 1024;
        maxMb = qint64(m.integerPart()) * m.sign();
        const _CDecimal u(usedBytes.toStdString().c_str());
        // The fraction is taken in ten-thousandths, so an integer part of 12 with a fraction of
        // 5000 gives 12.5. The sign is applied last, to both parts together.
        const double used = (double(u.integerPart()) + u.fraction() * 0.0001) * u.sign();
        // 0.0009765625 is exactly 1/1024, so the two factors turn bytes into megabytes.
        usedMb = used * 0.0009765625 * 0.0009765625;
    } catch (...) {
        return kNoCapacity;
    }
    // A maximum below one megabyte has been cut to 0; the test keeps it out of the division and
    // shows 0.0 percent.
    const double pct = (usedMb > 0 && maxMb > 0) ? usedMb / double(maxMb) * 100.0 : 0.0;
    return QStringLiteral("%1MB / %2MB [ %3%を使用中 ]")
        .arg(usedMb, 0, 'f', 1)
        .arg(maxMb)
        .arg(pct, 0, 'f', 1);
}

QString TBkupOnlinePanel::PageAddress(const QString &key)
{
    const QString ini = QCoreApplication::applicationDirPath() + QStringLiteral("/QVLT.ini");
    if (!QFileInfo(ini).isFile())
        return QStringLiteral("about:blank");
    QSettings s(ini, QSettings::IniFormat);
    const QString v = s.value(QStringLiteral("URL/") + key).toString().left(512);
    return v.isEmpty() ? QStringLiteral("about:blank") : v;
}

bool TBkupOnlinePanel::OpenPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // The address comes from an ini file, so it is checked here before the desktop gets it. The
    // "about:blank" of a missing entry fails the scheme test, and the callers then log a warning.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

void TBkupOnlinePanel::OpenAdvertPage()
{
    QString address = PageAddress(QStringLiteral("ADV"));
    // Replaced before OpenPage parses the text, since strict parsing rejects a percent sign that
    // is not followed by two hex digits.
    address.replace(QStringLiteral("%MAINSYMBOL%"), NameOf(nameidx::ShortName).left(10));
    if (!OpenPage(address))
        qCWarning(lcShell) << "online backup page not opened";
}

void TBkupOnlinePanel::OpenLoginPage()
{
    if (!OpenPage(PageAddress(QStringLiteral("LOGINPAGE"))))
        qCWarning(lcShell) << "online backup login page not opened";
}

bool TBkupOnlinePanel::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the label does, even for a disabled label, so the enabled
    // state has to be tested here.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblHyperLink && lblHyperLink->isEnabled())
            OpenLoginPage();
        else if (watched == imQVLTlogo)
            OpenAdvertPage();
    } else if (event->type() == QEvent::Enter && (watched == lblHyperLink || watched == imQVLTlogo)) {
        static_cast<QWidget *>(watched)->setCursor(Qt::PointingHandCursor);
    }
    // The event is passed on after a page was opened too, so the labels still get their normal
    // handling.
    return QWidget::eventFilter(watched, event);
}
