/*
 * Opens the layout tool's PDF manual from the install folder in the desktop's own viewer. RunTool
 * hides the window, sets up the message helper and calls Execute, which gets the path from
 * ManualPath, checks the file and hands it to OpenDocument. Execute returns 0 when the desktop
 * accepted the file and 1 after a failure, which it reports if the helper exists.
 */
#include "tools/L100wnd.h"

#include "platform/managers/TNameMgr.h"
#include "platform/managers/TRegMgr.h"
#include "platform/msg/TMMHelper.h"
#include "platform/msg/TMsgMgr.h"
#include "framework/FuncWnd.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <new>

const char *const TL100WndFrm::kManualName = "帳票フリーレイアウタの使い方.pdf";

TL100WndFrm::TL100WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL100WndFrm::~TL100WndFrm() = default;

void TL100WndFrm::RunTool()
{
    HideInPlace();
    pMsgMgr = TMsgMgr::Instance();
    pMsgMgr->SetDefaultCaption();
    try {
        pMMHelper = std::make_unique<TMMHelper>();
    } catch (const std::bad_alloc &) {
        // Without the helper the message manager has to show this itself.
        pMsgMgr->MsgBox(funcwnd::HandleOf(this), QStringLiteral("メモリ不足です。"),
            QStringLiteral("システムエラー"), MB_OK | MB_ICONERROR);
        return;
    }
    pMMHelper->InitErr(funcwnd::HandleOf(this));
    Execute();
}

QString TL100WndFrm::ManualPath()
{
    QString key;
    if (!TNameMgr::Instance()->GetName(5, key))
        return QString();
    QString folder;
    if (TRegMgr().GetString(key, QStringLiteral("InstallFolder"), folder, 260) != TRegMgr::Ok)
        return QString();
    folder = folder.trimmed();
    // Qt paths use forward slashes: "C:\App" becomes "C:/App", and the manual's name is then
    // appended after another slash.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        return QString();
    // kManualName is decoded as UTF-8, so the source has to be compiled with UTF-8 literals or the
    // file is not found.
    return QDir(folder).filePath(QString::fromUtf8(kManualName));
}

int TL100WndFrm::Execute()
{
    const QString path = ManualPath();
    if (path.isEmpty()) {
        if (pMMHelper)
            (void)pMMHelper->DispErrMsg(QStringLiteral("0000E_SYSTEM_ERROR"));
        return 1;
    }
    // The desktop opens a missing file silently; say so here instead.
    QString failure;
    if (!QFileInfo(path).isFile())
        failure = QStringLiteral("帳票フリーレイアウタの使い方(PDF)が見つかりません。\n%1")
                      .arg(QDir::toNativeSeparators(path));
    else if (!OpenDocument(path))
        failure = QStringLiteral("帳票フリーレイアウタの使い方(PDF)を開けませんでした。\n"
                                 "PDFを表示するアプリケーションを確認してください。");
    if (!failure.isEmpty()) {
        if (pMMHelper)
            pMMHelper->DispMsg(0, failure);
        return 1;
    }
    return 0;
}

bool TL100WndFrm::OpenDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// TermErr needs the helper alive, so it comes before the reset; a second call finds null and does
// nothing more.
void TL100WndFrm::FreeObjects()
{
    if (pMMHelper) {
        pMMHelper->TermErr();
        pMMHelper.reset();
    }
    pMsgMgr = nullptr;
}
