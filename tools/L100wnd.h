#pragma once
// TL100WndFrm: "L100", opens the PDF manual of the form layouter in the
// desktop's PDF viewer and closes; the window itself never becomes visible.
//
// The manual is "帳票フリーレイアウタの使い方.pdf" in the install folder (the
// value "InstallFolder" of the edition's settings key, name-table entry 5).
// A missing setting is reported as "0000E_SYSTEM_ERROR"; a missing manual or
// a viewer that cannot be started is reported in a message of its own.

#include "tools/LauncherWnd.h"

#include <QString>

#include <memory>

class TMMHelper;
class TMsgMgr;

class TL100WndFrm : public TLauncherWnd
{
    Q_OBJECT

public:
    static const char *const kManualName;

    explicit TL100WndFrm(QWidget *owner = nullptr);
    ~TL100WndFrm() override;

    // 0 when the manual was handed to the viewer, 1 when it was not (the
    // operator has been told why).
    int Execute();
    // The path of the manual, empty when the install folder cannot be read.
    static QString ManualPath();

protected:
    // Hands the file to the desktop's viewer; false when that failed.
    virtual bool OpenDocument(const QString &path);
    void RunTool() override;
    void FreeObjects() override;

private:
    TMsgMgr *pMsgMgr = nullptr;
    std::unique_ptr<TMMHelper> pMMHelper;
};
