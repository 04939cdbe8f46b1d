#include "tools/L090wnd.h"

#include "platform/db/TQcomConn.h"
#include "platform/dialogs/TOPLogViewDlg.h"
#include "platform/managers/TWndInfMgr.h"
#include "tools/ToolsLog.h"

#include <QGuiApplication>
#include <QScreen>

namespace
{

// The viewer's own placement record (the launcher window stores "L090" as it closes).
const QString kViewerCode = QStringLiteral("L090_VIEW");

} // namespace

TL090WndFrm::TL090WndFrm(QWidget *owner)
    : TLauncherWnd(owner)
{
}

TL090WndFrm::~TL090WndFrm() = default;

void TL090WndFrm::PlaceViewer(QWidget *viewer, bool restore)
{
    TWndInfMgr *mgr = TWndInfMgr::Instance();
    if (restore) {
        STCHILDWND_POSINF rec;
        if (mgr->SearchChildWndInf(kViewerCode, 0) != 1 || mgr->GetChildWndInf(&rec, 1) != 1)
            return;
        const QRect r(rec.iLeft, rec.iTop, rec.iWidth, rec.iHeight);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect desk = screen ? screen->availableVirtualGeometry() : QRect();
        // Too small, or off every screen: the viewer keeps its own place.
        if (r.width() < 400 || r.height() < 300 || (!desk.isEmpty() && !desk.intersects(r)))
            return;
        viewer->setGeometry(r);
        return;
    }
    const QRect r = viewer->isMaximized() || viewer->isMinimized() ? viewer->normalGeometry() : viewer->geometry();
    STCHILDWND_POSINF rec;
    rec.iUserCd = TQcomConn().GetUserCd();
    rec.cSyoriCd = kViewerCode;
    rec.iLeft = r.left();
    rec.iTop = r.top();
    rec.iWidth = r.width();
    rec.iHeight = r.height();
    if (mgr->SetChildWndInf(rec) != 1)
        qCWarning(lcTools) << "L090: viewer placement not kept";
}

void TL090WndFrm::ShowLog()
{
    // Over the main window: this window is hidden and about to go.
    TOPLogViewDlg dlg(window());
    dlg.SetPlacement(&TL090WndFrm::PlaceViewer);
    dlg.exec();
}

void TL090WndFrm::RunTool()
{
    HideInPlace();
    ShowLog();
}
