#pragma once
// TL040Prn: prints the company's own payment forms on the print engine.
//
// Every page of a run carries the same values: the account number in digit
// boxes, the subscriber name and, on the first half, the private-printing
// approval. Fields are section 1, row 0, group 1 (first half), 2 (second
// half) and 3 (second line of the subscriber name on the second half), once
// per part of the report. The job starts by the print objects' shared start.

#include "platform/managers/PayFormBlock.h"
#include "platform/print/PrtTypes.h"
#include "platform/print/TPrnLink.h"
#include "platform/win/WinTypes.h"

#include <QString>

class TL040Proc;
class TPipe;

class TL040Prn : public TPrnLink
{
public:
    TL040Prn();
    ~TL040Prn() override;

    TL040Prn(const TL040Prn &) = delete;
    TL040Prn &operator=(const TL040Prn &) = delete;

    // The settings of the run (copied from the dialog before each run).
    QString cTdfknNm, cKozaNo1, cKozaNo2, cKozaNo3, cShiseiNo1, cShiseiNo2, cKnyshNmIdxNm;
    long iKnyshNmIdx = 0;
    QString cKnyshNm1, cKnyshNm2, cReportNmSel;
    long iReportIdx = 0;
    // From the PDF options.
    QString cPdfFileName, cPdfPassword;
    long iPdfExecKb = 0;

    // Takes the settings of a run from the payment-form block's record.
    void SetSettings(const StPayFormBlock &s);

    // The pipe connected and the job on report started: kind 1 print, 2
    // preview, 3 PDF; false with the error text when nothing was started.
    bool Start(
        TPipe *pipe, const tagStREPORTINFO *report, QString &errText, TL040Proc *proc, int kind, HWND window);
    // The page request of the pipe; false for a page number below 1.
    bool RequestNextData(long page);
    bool RequestNextData(long page, QString &errText) override;

    long Copies() const { return iCopies; }
    QString PrintDate() const { return m_printDate; }
    // The two lines of the subscriber name on the second half.
    static void SplitName(const QString &name, QString &first, QString &second);

private:
    void SetPartData(long page, int part);
    void set(int part, int group, int item, const QString &text);
    void setDigits(int part, int group, int firstItem, const QString &text, int width);

    TL040Proc *pProc = nullptr;
    long iCopies = 0;
};
