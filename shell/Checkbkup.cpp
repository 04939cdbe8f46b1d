/*
 * Builds and runs the notice shown before the backup at exit, where the user can choose online
 * sending and switch the notice off for later runs. The constructor only lays out the widgets;
 * FormShow fills them from the record, procedures and generation path, which must be set before
 * the dialog is shown. The choices stay in the widgets until closeEvent, which has SaveSettings
 * write them to the local slots and settles the modal result from the outcome.
 */
#include "shell/Checkbkup.h"

#include "framework/ZelControls.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "shell/Bkuppanel.h"
#include "shell/Bkupproc.h"
#include "shell/InstallEnv.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

TCheckBkupFrm::TCheckBkupFrm(QWidget *owner)
    : TZelForm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("CheckBkupFrm"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Panel = new TBkupOnlinePanel(this);
    CkDisplayOff = new TZelCheckBox(QStringLiteral("次からこのメッセージを表示しない(&L)"), this);
    CkDisplayOff->setObjectName(QStringLiteral("CkDisplayOff"));
    YesBtn = new TZelButton(QStringLiteral("OK"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    YesBtn->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(Label5);
    texts->addWidget(Label2);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CkDisplayOff);
    bottom->addStretch(1);
    bottom->addWidget(YesBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // sized by its content, never maximized
    layout->addLayout(top);
    layout->addWidget(Panel);
    layout->addLayout(bottom);
    connect(YesBtn, &QPushButton::clicked, this, [this] {
        SetModalResult(mrOk);
    });
}

void TCheckBkupFrm::FormShow()
{
    // A repeated show must not run the setup again, as it would reset the check box and the online
    // choice the user has already made.
    if (m_shown)
        return;
    m_shown = true;
    if (!m_rec || !m_proc) {
        QMessageBox::critical(this, QStringLiteral("システムエラー"), QStringLiteral("[INTERNAL]"));
        SetModalResult(mrCancel);
        return;
    }
    QString error;
    // A missing package name is not fatal: the dialog goes on with an empty title and a message
    // without the name.
    if (!m_proc->GetPackageName(m_packageName, error))
        m_packageName.clear();
    setWindowTitle(m_packageName);
    Label5->setText(m_packageName + QStringLiteral("終了時にデータのバックアップを行います。"));
    // Where the file goes; no window of this program changes the settings of
    // the backup at exit, so none is named.
    Label2->setText(QStringLiteral("バックアップ先：") + QDir::toNativeSeparators(m_generationPath));
    Label2->setVisible(!m_generationPath.isEmpty());
    CkDisplayOff->setChecked(false);
    QString logoError;
    if (!Panel->LoadLogo(logoError)) {
        SetModalResult(mrCancel);
        TMsgMgr::Instance()->DispMsg(win::HandleOf(this), logoError);
        return;
    }
    Panel->InitOnlinePanel();
    LoadOnlineSetting();
    YesBtn->setFocus();
}

void TCheckBkupFrm::LoadOnlineSetting()
{
    // Without a user folder the panel keeps the state InitOnlinePanel gave it.
    if (NameOf(nameidx::UserFolder).isEmpty())
        return;
    QByteArray bytes;
    // Any nonzero byte among the four means on, so the stored bytes 1,0,0,0 read as on. With no
    // stored choice, the agreement state is the default.
    if (LoadSlot(49, 4, &bytes))
        Panel->SetSendOnline(bytes.at(0) != 0 || bytes.at(1) != 0 || bytes.at(2) != 0 || bytes.at(3) != 0);
    else
        Panel->SetSendOnline(TCVLMforFdk::Inst()->ChkQVLTAgreeInfo());
}

int TCheckBkupFrm::SaveSettings()
{
    if (NameOf(nameidx::UserFolder).isEmpty()) {
        QMessageBox::warning(this, m_packageName, QStringLiteral("環境の取得に失敗しました"));
        return 0;
    }
    QByteArray off(1, char(CkDisplayOff->isChecked() ? 1 : 0));
    // Only the first byte carries the choice; the other three stay zero, which LoadOnlineSetting
    // relies on to read back an off.
    QByteArray online(4, '\0');
    online[0] = char(Panel->SendOnline());
    // The slots are written in order and not rolled back: if slot 7 fails, slot 49 is not
    // attempted, and if slot 49 fails, slot 7 keeps its new value.
    if (!SaveSlot(7, off, 1) || !SaveSlot(49, online, 4)) {
        QMessageBox::warning(this, m_packageName, QStringLiteral("情報の保存に失敗しました"));
        return 0;
    }
    return 1;
}

void TCheckBkupFrm::closeEvent(QCloseEvent *event)
{
    if (!m_saved) {
        // Set before saving, so a further close event neither writes again nor repeats the
        // warning, even after a failed save.
        m_saved = true;
        // Saved settings confirm whatever closed the dialog.
        if (SaveSettings() == 1)
            SetModalResult(mrOk);
        else if (ModalResult() == mrNone)
            SetModalResult(mrCancel);
    }
    TZelForm::closeEvent(event);
}
