/*
 * Runs the backup dialog, from the default path to the finished file and its optional second copy.
 * The caller hands over the company record and the backup helper through setters before the dialog
 * is shown, because FormShow fills the controls from them and CheckAndBackup refuses to work
 * without them. The button and F12 both enter CheckAndBackup, which goes through its checks from
 * cheap to costly, asks for the password and only then marks the company and writes the file.
 * Progress comes back as window messages through Dispatch into the wait window. A result other
 * than 1 leaves the dialog open with the typed path.
 */
#include "shell/Termbkup.h"

#include "framework/LEdit.h"
#include "framework/ZelControls.h"
#include "platform/files/TDrvUty.h"
#include "platform/files/TWSCforFdk.h"
#include "platform/managers/THHMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"
#include "shell/Bkuppanel.h"
#include "shell/Bkupproc.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the controls only; the record, the helper and the default path are not touched here,
// since the setters run after construction. Registering the window comes last, and the destructor
// takes it back.
TTermBkupFrm::TTermBkupFrm(QWidget *owner)
    : TZelForm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("TermBkupFrm"));
    setWindowTitle(QStringLiteral("バックアップ"));
    auto *label2 = new QLabel(QStringLiteral("バックアップ先を指定してください。"), this);
    auto *group = new QGroupBox(QStringLiteral("バックアップ先"), this);
    auto *label1 = new QLabel(QStringLiteral("バックアップ(&B)"), group);
    BkupPath = new TLEdit(group);
    BkupPath->setObjectName(QStringLiteral("BkupPath"));
    BkupPath->SetMaxLength(1024);
    BkupPath->setMinimumWidth(420);
    label1->setBuddy(BkupPath);
    SansyoBtn = new TZelButton(QStringLiteral("参照(&S)"), group);
    SansyoBtn->setObjectName(QStringLiteral("SansyoBtn"));
    Panel = new TBkupOnlinePanel(group);
    CknKnkyNInt2 = new TZelCheckBox(QStringLiteral("高速バックアップ(&C)"), group);
    CknKnkyNInt2->setObjectName(QStringLiteral("CknKnkyNInt2"));
    CknKnkyNInt2->setToolTip(QStringLiteral("圧縮せずにバックアップします。処理は速くなりますが、ファイルは大きくなります。"));

    auto *row = new QHBoxLayout;
    row->addWidget(label1);
    row->addWidget(BkupPath, 1);
    row->addWidget(SansyoBtn);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(row);
    groupLayout->addWidget(Panel);
    groupLayout->addWidget(CknKnkyNInt2);

    BkupBtn = new TZelButton(QStringLiteral("処理開始(F12)"), this);
    BkupBtn->setObjectName(QStringLiteral("BkupBtn"));
    CancelBtn = new TZelButton(QStringLiteral("キャンセル(ESC)"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new TZelButton(QStringLiteral("ヘルプ(F1)"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    buttons->addWidget(BkupBtn);
    buttons->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized by its content, never maximized
    layout->addWidget(label2);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(SansyoBtn, &QPushButton::clicked, this, [this] { SansyoBtnClick(); });
    // Only a result of 1 closes the dialog. Every refusal inside CheckAndBackup returns 0, so the
    // operator can correct the path and start again.
    connect(BkupBtn, &QPushButton::clicked, this, [this] {
        if (CheckAndBackup() == 1)
            SetModalResult(mrOk);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    win::RegisterWindow(this);
}

TTermBkupFrm::~TTermBkupFrm()
{
    // A wait window handed in through SetWaitWindow belongs to its giver; m_ownWait is set only
    // when startScale created the window itself.
    if (m_ownWait)
        delete m_wait;
    // m_err exists only after the first FormShow, so a dialog that was created but not shown has
    // nothing to end here.
    if (m_err) {
        m_err->TermErr();
        delete m_err;
    }
    win::UnregisterWindow(this);
}

// Reads the check box and not m_fast, so the answer follows the operator's latest click. m_fast
// reaches the box in FormShow and is read back from it in CheckAndBackup.
int TTermBkupFrm::GetFastBackup() const
{
    return CknKnkyNInt2->isChecked() ? 1 : 0;
}

// Fills the dialog once from the record and the helper. A missing default path or package name is
// tolerated and leaves the text empty, while a missing record, a missing helper or a logo that
// does not load ends the dialog with mrCancel.
void TTermBkupFrm::FormShow()
{
    // A second show must not create another TMMHelper over the first one, nor overwrite what the
    // operator has typed.
    if (m_shown)
        return;
    m_shown = true;
    // Created before any check below, because ShowError needs it to display the real error text.
    m_err = new TMMHelper;
    m_err->InitErr(win::HandleOf(this));
    if (!m_rec || !m_proc) {
        ShowError(QStringLiteral("[INTERNAL]"));
        SetModalResult(mrCancel);
        return;
    }
    QString error;
    if (!m_proc->GetDefaultPath(m_rec->cDataNm, 1, m_destPath, error))
        m_destPath.clear();
    if (!m_proc->GetPackageName(m_packageName, error))
        m_packageName.clear();
    BkupPath->setText(m_destPath);
    CknKnkyNInt2->setChecked(m_fast);
    setWindowTitle(m_packageName + QStringLiteral("　バックアップ"));
    QString logoError;
    if (!Panel->LoadLogo(logoError)) {
        SetModalResult(mrCancel);
        ShowError(logoError);
        return;
    }
    Panel->InitOnlinePanel();
    Panel->SetSendOnline(m_sendOnline);
    BkupPath->setFocus();
    BkupPath->selectAll();
}

// Handles the three plain keys. The key is set to 0 before its action runs, so it is already
// marked as used while a message box or the backup is open.
void TTermBkupFrm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Shift, Alt or Ctrl together with a key leaves it unhandled here, so Shift+F12 does not start
    // a backup.
    if (shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return;
    switch (key) {
    case Qt::Key_Escape:
        key = 0;
        Cancel();
        break;
    case Qt::Key_F1:
        key = 0;
        ShowHelp();
        break;
    case Qt::Key_F12:
        key = 0;
        if (CheckAndBackup() == 1)
            SetModalResult(mrOk);
        break;
    default:
        break;
    }
}

// Closing by the window frame counts as a cancel, but a result already set, such as mrOk after a
// backup, has to stay.
void TTermBkupFrm::closeEvent(QCloseEvent *event)
{
    if (ModalResult() == mrNone)
        SetModalResult(mrCancel);
    TZelForm::closeEvent(event);
}

void TTermBkupFrm::Cancel()
{
    SetModalResult(mrCancel);
}

void TTermBkupFrm::ShowHelp()
{
    // The help manager says so itself when the topic has no page.
    (void)THHMgr::Instance()->OpenTopicEx(QStringLiteral("::/YA/YAE0.htm"));
}

void TTermBkupFrm::ShowError(const QString &error)
{
    if (!m_err) {
        QMessageBox::critical(this, QStringLiteral("システムエラー"), QStringLiteral("メモリ不足です。"));
        return;
    }
    (void)m_err->DispErrMsg(error);
}

// Replaces the path with the chosen folder plus a dated file name from the helper. If the choice
// is cancelled or no name can be made, the edit field keeps its old text.
void TTermBkupFrm::SansyoBtnClick()
{
    QString path = BkupPath->text();
    if (SelectFolder(path) != 1)
        return;
    QString dated;
    QString error;
    if (!m_rec || !m_proc || !m_proc->MakeDatedName(m_rec->cDataNm, dated, error))
        return;
    m_destPath = path + dated;
    BkupPath->setText(m_destPath);
}

// Returns 1 and the folder with a closing slash, or 0 with path unchanged when nothing was chosen.
// The slash matters because the caller appends the file name directly: /mnt/usb becomes /mnt/usb/.
int TTermBkupFrm::SelectFolder(QString &path)
{
    QString start = path;
    // A path without a closing slash is taken as a file, and the choice starts in its folder:
    // /data/a.bak starts in /data.
    if (!start.endsWith(QLatin1Char('/')))
        start = QFileInfo(start).absolutePath();
    const QString chosen = chooseFolder
        ? chooseFolder(this, start)
        : QFileDialog::getExistingDirectory(this, QStringLiteral("バックアップ先フォルダー選択"), start);
    if (chosen.isEmpty())
        return 0;
    path = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    return 1;
}

// Stores the panel's choice so that it outlasts the dialog. A failure is shown here, and the
// caller then stops before the company is marked.
bool TTermBkupFrm::SaveOnlineSetting()
{
    if (NameOf(nameidx::UserFolder).isEmpty()) {
        QMessageBox::warning(this, m_packageName, QStringLiteral("環境の取得に失敗しました"));
        return false;
    }
    // The slot holds four bytes, with the value in the first and zeros after it: a choice of 1 is
    // stored as 01 00 00 00.
    QByteArray bytes(4, '\0');
    bytes[0] = char(Panel->SendOnline());
    if (!SaveSlot(49, bytes, 4)) {
        QMessageBox::warning(this, m_packageName, QStringLiteral("情報の保存に失敗しました"));
        return false;
    }
    return true;
}

// Opens the wait window, or reuses the one from an earlier attempt or from the driver. The
// progress base goes back to 0 so that a stage left over from a failed run does not shift the new
// one.
void TTermBkupFrm::startScale()
{
    if (!m_wait) {
        // The empty button text gives a progress window without a cancel button, and window
        // modality blocks this dialog while the backup runs.
        m_wait = new QProgressDialog(QStringLiteral("バックアップ中"), QString(), 0, 100, this);
        m_wait->setWindowTitle(QStringLiteral("バックアップ処理中"));
        m_wait->setWindowModality(Qt::WindowModal);
        m_wait->setMinimumDuration(0);
        m_ownWait = true;
    }
    m_progressBase = 0;
    m_wait->setValue(0);
    m_wait->show();
}

void TTermBkupFrm::endScale()
{
    if (m_wait) {
        m_wait->setValue(100);
        m_wait->hide();
    }
}

// Does the whole backup and returns 1 when the file was made and booked, otherwise 0. All refusals
// up to the password come before WriteKshKnr(0), so they leave no mark to undo; after that call a
// failed backup has to book the end of the work itself.
int TTermBkupFrm::CheckAndBackup()
{
    if (!m_rec || !m_proc)
        return 0;
    TMsgMgr *msg = TMsgMgr::Instance();
    const HWND self = win::HandleOf(this);
    m_destPath = BkupPath->text().trimmed();
    m_fast = CknKnkyNInt2->isChecked();
    // Shows a message, puts the cursor back into the path and yields 0, so a refusal can be
    // written as one return statement.
    auto stop = [&](const QString &code, const QStringList &params = {}) {
        msg->DispMsg(self, code, params);
        BkupPath->setFocus();
        return 0;
    };
    if (m_destPath.isEmpty())
        return stop(QStringLiteral("A030E_NO_INPUT"), { QStringLiteral("バックアップ先") });
    switch (m_proc->CheckPath(m_destPath)) {
    case 1:
        return stop(QStringLiteral("A030E_INVALID_CHARACTER"));
    case 2:
        return stop(QStringLiteral("A030E_INVALID_DRIVE"));
    case 3:
        return stop(QStringLiteral("A030E_NO_INPUT"), { QStringLiteral("バックアップファイル名") });
    default:
        break;
    }
    // Held in 64 bits so that doubling it does not overflow an int. With a size of 5000 the work
    // space check asks for 10000 and the destination loop below for 7048.
    const qint64 size = qint64(m_rec->iDataSize);
    if (!m_proc->CheckWorkSpace(size * 2))
        return stop(QStringLiteral("A030E_DRIVE_FULL"), { QStringLiteral("ホームフォルダー") });
    if (TDrvUty::CheckDevice(m_destPath, 0) == TDrvUty::NoDevice || TDrvUty::CheckWrite(m_destPath) == 0)
        return stop(QStringLiteral("A030E_INVALID_DRIVE"));
    // Make room by removing earlier backups, oldest first, each one asked.
    for (int guard = 0; TDrvUty::CheckDevice(m_destPath, size + 2048) != TDrvUty::Enough; ++guard) {
        QString oldest;
        if (!m_proc->FindOldestBackup(m_destPath, oldest))
            oldest.clear();
        // Gives up when no earlier backup is left to remove. The counter bounds the loop in case
        // removing files does not bring enough room.
        if (oldest.isEmpty() || guard > 10000)
            return stop(QStringLiteral("A030E_INVALID_DRIVE"));
        if (msg->DispMsg(self, QStringLiteral("A030N_FILE_DELETE_OK"), { oldest }) == 2)
            return 0;
        if (!QFile::remove(oldest))
            return stop(QStringLiteral("A030E_INVALID_DRIVE"));
    }
    const QFileInfo dest(m_destPath);
    if (dest.exists()) {
        if (dest.isDir())
            return stop(QStringLiteral("A030E_INVALID_CHARACTER"));
        // Opening for reading and writing without truncation tests real access while the old
        // backup keeps its contents, which matters because the operator may still decline to
        // overwrite it.
        QFile probe(m_destPath);
        if (!dest.isWritable() || !probe.open(QIODevice::ReadWrite))
            return stop(QStringLiteral("A030E_READONLY"));
        probe.close();
        if (msg->DispMsg(self, QStringLiteral("A030N_FILE_REWRITE_OK")) == 7)
            return 0;
    }
    // The company row in use, then another user at work in the company:
    // either refuses with the names of what is in the way.
    QString error;
    // Turns a query result into a refusal: -1 shows the error text, 1 names the process and user
    // in the way, and other values let the backup go on. The names are taken by reference because
    // the query in the same argument list fills them; copies could be made before it has run.
    auto blocked = [&](int result, const QString &process, const QString &user) {
        if (result == -1)
            ShowError(error);
        else if (result == 1)
            stop(QStringLiteral("A030E_EXCLUSIVE_DB"),
                { m_rec->cDataNm, QStringLiteral("バックアップ"), QStringLiteral("バックアップ"), process,
                    user });
        return result == -1 || result == 1;
    };
    QString user;
    QString process;
    if (blocked(m_proc->GetInUse(m_rec->cDbNm, process, user, error), process, user))
        return 0;
    // Here the user comes before the process, the reverse of GetInUse, while blocked takes the
    // process first in both calls.
    if (blocked(m_proc->GetRunningFunctions(m_rec->cDbNm, user, process, error), process, user))
        return 0;
    (void)m_proc->IsLocalServer();
    if (m_proc->RemoteServer == 1 && !m_proc->CanServerWrite())
        return stop(QStringLiteral("A030E_CLIENTBACKUP_ERR"), { NameOf(nameidx::SharedName) });

    // A result of 1 means cancelled. An empty password with result 0 is a valid answer and goes on
    // to the backup.
    QString password;
    if ((askPassword ? askPassword(this, password) : DispPasswordDlg(this, password)) == 1)
        return 0;
    if (!SaveOnlineSetting())
        return 0;

    startScale();
    // Books the start of the work. From here on each failure path closes the wait window before it
    // shows its message.
    if (!m_proc->WriteKshKnr(0, *m_rec, QStringLiteral("管理者"), QStringLiteral("バックアップ"), QString(), QString())) {
        endScale();
        ShowError(QStringLiteral("A030E_EXCLUSIVE_DB"));
        return 0;
    }
    int fast = m_fast ? 1 : 0;
    const bool made = m_proc->BackupDatabase(self, m_destPath, *m_rec, 0, fast, password, error);
    password.fill(QLatin1Char('\0'));
    if (!made) {
        // Booked with 1 after a failure as well, so the company does not stay marked. If that
        // fails too, it is only logged, because the operator should see the cause of the failed
        // backup.
        if (!m_proc->WriteKshKnr(1, *m_rec, QString(), QString(), QString(), QString()))
            qCWarning(lcShell) << "backup: company list not booked after the failure";
        endScale();
        ShowError(error);
        return 0;
    }
    // Success needs both bookings, 1 and then 3; the second is not tried when the first fails. The
    // backup file stays in place even if this returns 0.
    if (!m_proc->WriteKshKnr(1, *m_rec, QString(), QString(), QString(), QString())
        || !m_proc->WriteKshKnr(3, *m_rec, QString(), QString(), QString(), QString())) {
        endScale();
        ShowError(QStringLiteral("A030E_BOOKING_FAILED"));
        return 0;
    }
    endScale();
    // The second copy is optional. If room is short or copying fails, the result is still 1 and
    // the path is cleared, so the caller can tell from GetGenerationPath whether the copy exists.
    if (!m_generationPath.isEmpty()) {
        const qint64 kb = QFileInfo(m_destPath).size() / 1024;
        QDir().mkpath(QFileInfo(m_generationPath).absolutePath());
        if (TDrvUty::CheckDevice(m_generationPath, kb + 1024) != TDrvUty::Enough
            || !CopyFileForAll(m_destPath, m_generationPath))
            m_generationPath.clear();
    }
    return 1;
}

// Values from -1 to -3 choose the stage and leave the bar alone; others are percentages within it.
// The stage stays in force until the next code or startScale.
void TTermBkupFrm::OnBackupProgress(int value)
{
    if (value == -1) {
        m_progressBase = 50;
        return;
    }
    if (value == -2) {
        m_progressBase = 30;
        return;
    }
    if (value == -3) {
        m_progressBase = 0;
        return;
    }
    // A stage with a base covers 40 points of the bar: at base 50 a value of 100 shows 90, at base
    // 30 a value of 50 shows 50. Without a base the value is shown as it is.
    const int shown = m_progressBase != 0 ? m_progressBase + value * 40 / 100 : value;
    if (m_wait)
        m_wait->setValue(qBound(0, shown, 100));
}

// Takes the progress message, whose WParam cast back to int restores the negative stage codes, and
// passes the rest to the base form.
void TTermBkupFrm::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_BACKUP_PROGRESS) {
        OnBackupProgress(int(Message.WParam));
        Message.Result = 0;
        return;
    }
    TZelForm::Dispatch(Message);
}

// ---------------------------------------------------------------------------

int DispPasswordDlg(QWidget *owner, QString &password)
{
    // Lives on the stack with its controls as children; the lambda below may capture them by
    // reference because exec does not return before the dialog ends.
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("バックアップのパスワード"));
    auto *text = new QLabel(QStringLiteral("バックアップファイルにパスワードを付ける場合は入力してください（20文字まで）。\n"
                                           "付けない場合は空欄のまま「OK」を押してください。"),
        &dlg);
    auto *first = new QLineEdit(&dlg);
    first->setObjectName(QStringLiteral("Password"));
    first->setEchoMode(QLineEdit::Password);
    first->setMaxLength(TWSCforFdk::kMaxPassword);
    auto *second = new QLineEdit(&dlg);
    second->setObjectName(QStringLiteral("PasswordAgain"));
    second->setEchoMode(QLineEdit::Password);
    second->setMaxLength(TWSCforFdk::kMaxPassword);
    auto *error = new QLabel(&dlg);
    error->setStyleSheet(QStringLiteral("color: #c00000"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("パスワード(&P)"), first);
    form->addRow(QStringLiteral("確認のため再入力(&R)"), second);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    auto *layout = new QVBoxLayout(&dlg);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized by its content, never maximized
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(error);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        // Compares the two entries before accepting, and two empty ones match, which means no
        // password. On a mismatch only the repetition is cleared.
        if (first->text() != second->text()) {
            error->setText(QStringLiteral("パスワードが一致しません。"));
            second->clear();
            second->setFocus();
            return;
        }
        dlg.accept();
    });
    first->setFocus();
    // A cancel leaves the caller's password string as it was.
    if (dlg.exec() != QDialog::Accepted)
        return 1;
    password = first->text();
    return 0;
}
