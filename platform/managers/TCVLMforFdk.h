#pragma once
// The online-storage state.
//
// The online storage service of the original does not exist here: the object
// keeps what the windows hand it before WM_PDF_SEND and what the shell passes
// on, but it never sends anything. Every query answers "not available": not
// agreed, not logged in, no capacity, nothing sent (0).

#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

// File record handed to SendOnline / CheckFileExist: the company's data name
// (69 bytes) and the file path (260 bytes), zero-ended CP932 texts.
struct StCVLMFILEINFO {
    char cDataNm[69];
    char cFilePath[260];

    StCVLMFILEINFO();
};
static_assert(sizeof(StCVLMFILEINFO) == 329, "StCVLMFILEINFO is 69 + 260 bytes");

class TCVLMforFdk
{
public:
    static TCVLMforFdk *Inst();
    static void Release();

    void SetFormHandle(HWND form) { m_form = form; }
    HWND GetFormHandle() const { return m_form; }

    bool IsAvailable() const { return false; }
    QString GetAccountKey() const { return QString(); }
    QString GetPassword() const { return QString(); }

    // Non-zero when the file was sent; never here.
    int SendOnline(HWND form, int fileKind, const StCVLMFILEINFO &info);
    int CheckFileExist(HWND form, int fileKind, const StCVLMFILEINFO &info);
    bool IsExistSameFileName() const { return false; }
    bool CheckQVLTLogin(bool showDialog) const;
    QString GetStorageMaxVol() const { return QStringLiteral("0"); }
    QString GetStorageUseVol() const { return QStringLiteral("0"); }
    int ChkQVLTAgreeInfo() const { return 0; }

    void SaveQvltSettings(const QString &text) { m_settings = text; }
    QString QvltSettings() const { return m_settings; }
    void SetRetCode(const QString &text) { m_retCode = text; }
    QString RetCode() const { return m_retCode; }

    // Filled by a window before it posts WM_PDF_SEND, and by the backup before its copy.
    qint32 State = 0; // the first value; reset to 0 by the senders
    qint32 AutoFlag = 0; // non-zero: no completion message per output
    bool SplitFlag = false;
    QString PdfFileName;
    QStringList SplitList;
    QString ReportText;
    HWND SendForm = 0;
    QString FilePath;
    QString OperationCode;
    quint8 RequestFlag1 = 0;
    quint8 RequestFlag2 = 0;

private:
    TCVLMforFdk() = default;

    HWND m_form = 0;
    QString m_settings;
    QString m_retCode;
};
