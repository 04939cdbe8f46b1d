/*
 * Lets the operator pick a conversion file, shows the company found in its header, and turns it
 * into a new database through TL010Proc. Leaving the source field or browsing for a file reads the
 * header; the result, m_headerValid, decides through SetMask whether a start is possible. The
 * start checks the input again, runs Execute with a wait window as its progress display, moves the
 * login to the new database and then reports the outcome. While the run lasts, m_busy keeps the
 * dialog from being closed or started twice. The login saved during construction is what the
 * dialog falls back to when the switch fails.
 */
#include "tools/L010/L010dlg.h"

#include "base/Cp932.h"
#include "platform/bizobj/TLoginLogic.h"
#include "platform/db/TDbRegistry.h"
#include "platform/dialogs/TWaitMgr.h"
#include "platform/managers/THHMgr.h"
#include "platform/managers/TNameMgr.h"
#include "platform/managers/TOPLogger.h"
#include "platform/msg/TMsgMgr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Answers of DispMsg that count as consent here: 1 for the media request, 6 for the yes/no
// questions.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// The run's progress in the wait window; a cancel is asked before it counts.
class WaitProgress : public TL010Progress
{
public:
    explicit WaitProgress(QWidget *owner)
        : m_owner(owner)
    {
    }
    ~WaitProgress() override { End(); }

    // Opens a fresh wait window without ending an earlier one through End(), so callers must have
    // closed that first, as ConfirmCancel does.
    void Start(const QString &text)
    {
        m_wait = std::make_unique<TWaitMgr>();
        (void)m_wait->Initiate(0);
        (void)m_wait->StartScale(m_owner, QStringLiteral("0"), text, 1);
        m_text = text;
    }
    // May be called repeatedly: once m_wait is reset, further calls do nothing. A cancelled run
    // relies on this, since ConfirmCancel has closed the window before Btn_StartClick and the
    // destructor call End() again.
    void End()
    {
        if (m_wait) {
            (void)m_wait->EndScale(1);
            m_wait->Terminate();
            m_wait.reset();
        }
    }
    void DispMessage(const QString &text) override
    {
        m_text = text;
        if (m_wait)
            (void)m_wait->DispMessage(text);
    }
    void DispScale(int value) override
    {
        // Kept even when no window is open, because ConfirmCancel needs the last value to rebuild
        // the scale.
        m_scale = value;
        if (m_wait)
            (void)m_wait->DispScale(value);
    }
    bool CheckCancel(const QString &) override { return m_wait && m_wait->CheckAbort() == 1; }
    // The wait window is closed before the question appears. On yes it stays closed and true ends
    // the matter; on any other answer a new window opens with waitText and the remembered scale,
    // so a run stopped at 40 continues to show 40 instead of starting from nothing.
    bool ConfirmCancel(const QString &waitText) override
    {
        End();
        if (TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_CONVERT_CANCEL")) == kIdYes)
            return true;
        Start(waitText);
        DispScale(m_scale);
        return false;
    }

private:
    QWidget *m_owner;
    std::unique_ptr<TWaitMgr> m_wait;
    QString m_text;
    int m_scale = 0;
};

QLineEdit *readOnlyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    // Read-only alone would still let the field take the focus; this takes it out of the tab order
    // and away from mouse clicks.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// A label whose access key leads to its field; without a buddy the "&" would show as text.
QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TL010DlgFrm::TL010DlgFrm(QWidget *parent)
    : QDialog(parent)
    , m_proc(std::make_unique<TL010Proc>())
{
    setWindowTitle(QStringLiteral("データコンバート"));
    QString edition;
    // Both conditions must hold: if GetName fails, the edition counts as 1, the full one.
    // CheckView asks the same question again before a start.
    const bool lite = TNameMgr::Instance()->GetName(0, edition) && edition == QLatin1String("2");
    m_proc->SetEdition(lite ? 2 : 1);

    m_intro = new QLabel(
        QStringLiteral("%1のデータをコンバートする機能です。\n\n"
                       "※以前の製品のバックアップデータは[データバックアップ/復元]で復元してください。\n")
            .arg(lite ? QStringLiteral("トレビオ / ナノセール<トレビオ>")
                      : QStringLiteral("トレビオ / トレビオ<販売・仕入・在庫> / ナノセール<トレビオ>")),
        this);

    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    m_src = new QLineEdit(box);
    m_src->setMaxLength(256);
    m_refFile = new QPushButton(QStringLiteral("ファイル参照(&F)..."), box);
    grid->addWidget(buddyLabel(QStringLiteral("取り込み元ファイル名(&S)"), m_src, box), 0, 0);
    grid->addWidget(m_src, 0, 1);
    grid->addWidget(m_refFile, 0, 2);

    auto *head = new QGroupBox(box);
    auto *hg = new QGridLayout(head);
    m_name1 = readOnlyEdit(head);
    m_name2 = readOnlyEdit(head);
    m_year = readOnlyEdit(head);
    hg->addWidget(buddyLabel(QStringLiteral("会社名1(上段)(&C)"), m_name1, head), 0, 0);
    hg->addWidget(m_name1, 0, 1);
    hg->addWidget(buddyLabel(QStringLiteral("会社名1(下段)(&D)"), m_name2, head), 1, 0);
    hg->addWidget(m_name2, 1, 1);
    hg->addWidget(buddyLabel(QStringLiteral("年度(&Y)"), m_year, head), 2, 0);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_year);
    yearRow->addWidget(new QLabel(QStringLiteral("年度"), head));
    yearRow->addStretch();
    hg->addLayout(yearRow, 2, 1);
    auto *cond = new QGroupBox(QStringLiteral("取り込み条件"), head);
    auto *cl = new QVBoxLayout(cond);
    m_reserved = new QCheckBox(QStringLiteral("予約伝票を受注伝票として取り込む。(&T)"), cond);
    cl->addWidget(m_reserved);
    hg->addWidget(cond, 3, 0, 1, 2);
    grid->addWidget(head, 1, 0, 1, 3);

    m_dbName = new QLineEdit(box);
    m_dbName->setMaxLength(30);
    m_path = readOnlyEdit(box);
    grid->addWidget(buddyLabel(QStringLiteral("データベース名(&P)"), m_dbName, box), 2, 0);
    grid->addWidget(m_dbName, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("データ作成先(&Q)"), m_path, box), 3, 0);
    grid->addWidget(m_path, 3, 1, 1, 2);

    m_start = new QPushButton(QStringLiteral("開始(F12)"), this);
    m_cancel = new QPushButton(QStringLiteral("キャンセル(Esc)"), this);
    m_help = new QPushButton(QStringLiteral("ヘルプ(F1)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);

    auto *top = new QVBoxLayout(this);
    top->addWidget(m_intro);
    top->addWidget(box);
    top->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter in a text field would otherwise click
    // one of them, for instance while the file name is being typed.
    for (QPushButton *b : { m_start, m_cancel, m_help, m_refFile })
        b->setAutoDefault(false);

    connect(m_refFile, &QPushButton::clicked, this, [this] { Btn_RefFileClick(); });
    // editingFinished comes on Enter as well as on loss of focus, so the handler can run several
    // times for one name.
    connect(m_src, &QLineEdit::editingFinished, this, [this] { Edt_SrcFileNameExit(); });
    connect(m_start, &QPushButton::clicked, this, [this] { (void)Btn_StartClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            reject();
    });
    connect(m_help, &QPushButton::clicked, this, [this] { Btn_HelpClick(); });
    // The choice reaches the run this way; Btn_StartClick does not put it into the request.
    connect(m_reserved, &QCheckBox::toggled, this, [this](bool on) { m_proc->SetOption(on); });

    m_progress = std::make_unique<WaitProgress>(this);
    // Only a raw pointer is handed over; the dialog keeps ownership, so the object must live as
    // long as m_proc may report to it.
    m_proc->SetProgress(m_progress.get());
    m_proc->SetMediaRequest([](int n, QString *) {
        return TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_MEDIA_REQUEST"), { QString::number(n) })
            == kIdOk;
    });
    m_proc->RemoveLeftovers();
    // No login (a test without one) leaves nothing to come back to.
    (void)m_proc->SaveLoginInfo();
    m_dbName->setText(m_proc->MakeDefaultDbName());
    // With a server set, the field shows host and database, such as "srv1 (main)"; without one it
    // shows the local data folder. The operation log later takes this text over as the
    // destination.
    const DbServer server = TDbRegistry::instance().server();
    m_path->setText(server.isSet() ? QStringLiteral("%1 (%2)").arg(server.host, server.database)
                                   : QDir::toNativeSeparators(TDbRegistry::instance().dataFolder()));
    SetMask();
}

TL010DlgFrm::~TL010DlgFrm()
{
    // The source edit loses its focus while the children go: its handler
    // must not reach the fields that are already gone.
    m_src->disconnect(this);
}

void TL010DlgFrm::GetHeaderInfo(const QString &fileName)
{
    // Starts from an empty header so that nothing of the previously chosen file survives a failed
    // read or an empty name.
    m_header = l010::CnvVolumeHeader();
    QString error;
    // A header of another signature still shows what it holds; the start refuses it.
    const bool read = !fileName.isEmpty() && l010::ReadHeader(fileName, &m_header, &error, true);
    // Stricter than read: a readable header with the wrong signature fills the name and year
    // fields below but leaves the start disabled.
    m_headerValid = read && m_header.signature;
    if (read) {
        m_name1->setText(m_header.companyName1);
        m_name2->setText(m_header.companyName2);
        m_year->setText(QString::number(m_header.fiscalYear));
    } else {
        m_name1->clear();
        m_name2->clear();
        m_year->clear();
    }
    SetMask();
}

void TL010DlgFrm::Edt_SrcFileNameExit()
{
    const QString file = m_src->text().trimmed();
    GetHeaderInfo(file);
    if (m_headerValid || file.isEmpty()) {
        // Forgets the refused name, so the same bad file is reported again if it is entered after
        // a good name or an emptied field.
        m_refused.clear();
        return;
    }
    // The start stays disabled: the operator learns why, once for each name
    // (leaving the field again, or the focus going to the message, repeats nothing).
    if (file == m_refused || !isVisible())
        return;
    // Must be set before DispMsg: the message takes the focus, which can call this handler again
    // while it is still open.
    m_refused = file;
    // Opening the file merely selects the message: one that opens has unusable contents, one that
    // does not has a bad name or cannot be accessed.
    QFile f(file);
    const bool readable = f.open(QIODevice::ReadOnly);
    f.close();
    (void)TMsgMgr::Instance()->DispMsg(
        readable ? QStringLiteral("L010E_INVALID_CONVERTFILE") : QStringLiteral("L010E_INVALID_FILENAME"));
}

void TL010DlgFrm::SetMask()
{
    for (QWidget *w : std::initializer_list<QWidget *> { m_reserved, m_dbName, m_start })
        w->setEnabled(m_headerValid);
    // Narrows what the loop has just set: the option also needs a header that reports reserved
    // slips.
    m_reserved->setEnabled(m_headerValid && m_header.reservedSlips);
}

// Checks in the order of the fields and stops at the first failure, with its message shown and the
// focus on the field to correct. It relies on m_header and m_headerValid as GetHeaderInfo left
// them and does not read the header again.
bool TL010DlgFrm::CheckView()
{
    auto refuse = [](const QString &code, QWidget *focus, const QStringList &params = {}) {
        (void)TMsgMgr::Instance()->DispMsg(code, params);
        focus->setFocus();
        return false;
    };
    const QString src = m_src->text().trimmed();
    if (src.isEmpty())
        return refuse(QStringLiteral("L010E_NON_FILENAME"), m_src);
    // The file may have vanished or been locked since its header was read, so access is tested
    // once more.
    QFile f(src);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("L010E_INVALID_FILENAME"), m_src);
    f.close();
    if (!m_headerValid)
        return refuse(QStringLiteral("L010E_INVALID_CONVERTFILE"), m_src);
    // Edition 2 takes only files of product type 0; for the others the message names the product
    // the file comes from.
    QString edition;
    if (TNameMgr::Instance()->GetName(0, edition) && edition == QLatin1String("2")
        && m_header.productType != 0)
        return refuse(QStringLiteral("L010E_INVALID_PRODUCTTYPE"), m_src,
            { m_header.productType == 1 ? QStringLiteral("トレビオ-販売・仕入・在庫")
                                        : QStringLiteral("ショーバイン") });
    // Trimming serves the empty test alone. Three blanks are reported as a missing name, while "a
    // b" or a trailing blank falls to the character check below.
    const QString db = m_dbName->text();
    if (db.trimmed().isEmpty())
        return refuse(QStringLiteral("L010E_NON_BASENAME"), m_dbName);
    // Plain ASCII letters and digits only. QChar::isLetterOrNumber would also let through kana,
    // kanji and full-width letters.
    for (const QChar c : db) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return refuse(QStringLiteral("L010E_INVALID_CHARACTER"), m_dbName);
    }
    TL010Request request;
    request.companyName = CompanyName();
    request.dbName = db;
    QString error;
    // ExistDb has to answer exactly 1, so any other value refuses the name too; CheckRequest must
    // return an empty text. Both failures share one message.
    if (m_proc->ExistDb(db, &error) != 1 || !m_proc->CheckRequest(request).isEmpty())
        return refuse(QStringLiteral("L010E_USER_BASENAME"), m_dbName);
    return true;
}

// Used by CheckView and Btn_StartClick alike, so the name that was checked is the name that is
// converted.
QString TL010DlgFrm::CompanyName() const
{
    // The blank stays with an empty second name, as the company list then shows it.
    return cp932::cut(m_name1->text() + QLatin1Char(' ') + m_name2->text(), 60);
}

// Returns 0 when nothing was started, otherwise the result of Execute. F12 comes here without
// passing through the button, hence the test that m_start is enabled.
int TL010DlgFrm::Btn_StartClick()
{
    if (m_busy || !m_start->isEnabled() || !CheckView())
        return 0;
    m_busy = true;
    TL010Request request;
    request.companyName = CompanyName();
    request.dbName = m_dbName->text();
    setEnabled(false);
    // Start and End are not overrides of the progress interface, so the concrete type is needed.
    // The cast holds because the constructor puts a WaitProgress into m_progress.
    auto *progress = static_cast<WaitProgress *>(m_progress.get());
    progress->Start(QStringLiteral("処理の準備中です。お待ちください....."));
    QString converted, errors, errorText;
    const int result
        = m_proc->Execute(m_header, m_src->text().trimmed(), request, &converted, &errors, &errorText);
    // The wait window goes and the dialog is enabled again before any result message appears.
    progress->End();
    setEnabled(true);
    m_busy = false;
    m_lastResult = result;
    // Both kinds of success left a usable new database, so the login moves there before the
    // operator is told.
    if (result == TL010Proc::Converted || result == TL010Proc::ConvertedWithErrors)
        SwitchToNewCompany(request.dbName);
    const QString logText
        = QStringLiteral("データベース名：%1 データ作成先：%2").arg(request.dbName, m_path->text());
    // Success and cancel close the dialog; the failures leave it open with its input, so another
    // attempt can be made.
    switch (result) {
    case TL010Proc::Converted:
        (void)TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_NORMAL"));
        m_proc->CleanUp();
        (void)TOPLogger::Instance()->Collection(3, QStringLiteral("L010"), logText, QStringLiteral("開始"));
        accept();
        break;
    case TL010Proc::ConvertedWithErrors:
        // CleanUp is not called in this case. The log is opened without waiting for its viewer, so
        // the file has to outlast this call.
        if (TMsgMgr::Instance()->DispMsg(QStringLiteral("L010N_NOT_CONVERT_DATA"), { converted, errors })
            == kIdYes)
            LogExecute(m_proc->LogPath());
        (void)TOPLogger::Instance()->Collection(3, QStringLiteral("L010"), logText, QStringLiteral("開始"));
        accept();
        break;
    case TL010Proc::Cancelled:
        m_proc->CleanUp();
        reject();
        break;
    case TL010Proc::JoinFailed:
    case TL010Proc::ExpandFailed:
        (void)TMsgMgr::Instance()->DispMsg(QStringLiteral("L010E_READ_MEDIA"), { errorText });
        break;
    default:
        // The new database is gone again: a conversion error, not one of the media.
        (void)TMsgMgr::Instance()->DispMsg(QStringLiteral("L010E_CONVERT_FAILED"), { errorText });
        break;
    }
    return result;
}

void TL010DlgFrm::SwitchToNewCompany(const QString &dbName)
{
    if (m_proc->SwitchDb(dbName, QString::fromUtf16(loginlogic::kFreshAdministrator), QString()))
        return;
    // The main window returns to the login before a failed one; when it could not, so do we.
    const TL010Proc::SavedLogin &saved = m_proc->SavedLoginInfo();
    // Restores the saved login only if there was one and the current login is on another database.
    // Case is ignored: with "ABC" saved and "abc" current, nothing is done. A failure here is just
    // logged and leaves the conversion result as it is.
    if (!saved.database.isEmpty()
        && TDbRegistry::instance().login().database.compare(saved.database, Qt::CaseInsensitive) != 0
        && !m_proc->SwitchDb(saved.database, saved.user, saved.password))
        qWarning("conversion: the login before could not be restored");
}

void TL010DlgFrm::LogExecute(const QString &logPath)
{
    // A missing log is passed over silently.
    if (QFileInfo::exists(logPath))
        (void)QDesktopServices::openUrl(QUrl::fromLocalFile(logPath));
}

void TL010DlgFrm::Btn_RefFileClick()
{
    // A name already typed becomes the starting point of the file dialog; the user folder serves
    // when the field is empty.
    QString start = m_src->text().trimmed();
    if (start.isEmpty())
        start = m_proc->UserFolder();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("ファイルを選択してください。"),
        start, QStringLiteral("Cab Files(*.cab);;すべてのファイル(*)"));
    if (file.isEmpty())
        return;
    // setText does not emit editingFinished, so the handler is called by hand to read the header
    // of the chosen file.
    m_src->setText(QDir::toNativeSeparators(file));
    Edt_SrcFileNameExit();
}

void TL010DlgFrm::Btn_HelpClick()
{
    (void)THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/L/L010.htm"));
}

void TL010DlgFrm::keyPressEvent(QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt count, so other modifier flags do not block the keys, while
    // combinations such as Shift+F1 go on to QDialog.
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Escape:
            // During a run Escape is swallowed here; passed on, QDialog would reject the dialog.
            if (!m_busy)
                reject();
            return;
        case Qt::Key_F1:
            Btn_HelpClick();
            return;
        case Qt::Key_F12:
            (void)Btn_StartClick();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void TL010DlgFrm::closeEvent(QCloseEvent *event)
{
    // Closing by the window frame bypasses the cancel button and Escape, so it needs its own guard
    // while Execute is still working for this dialog.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
