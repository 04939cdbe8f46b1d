/*
 * Feeds one print, preview or PDF run from values copied in beforehand. SetSettings, and for a PDF
 * also the file name and password, must come before Start, which hands those two to the helper
 * ahead of the job. Each page request then writes all parts of the report again from the same
 * members.
 */
#include "tools/L040prn.h"

#include "base/Cp932.h"
#include "platform/print/TPrtHelper.h"
#include "tools/L040proc.h"

TL040Prn::TL040Prn() = default;

TL040Prn::~TL040Prn()
{
    ClearCache();
}

// Leaves iReportIdx and the PDF members as they are; the report itself reaches the run through
// Start.
void TL040Prn::SetSettings(const StPayFormBlock &s)
{
    cTdfknNm = s.cTdfknNm;
    cKozaNo1 = s.cKozaNo1;
    cKozaNo2 = s.cKozaNo2;
    cKozaNo3 = s.cKozaNo3;
    cShiseiNo1 = s.cShiseiNo1;
    cShiseiNo2 = s.cShiseiNo2;
    cKnyshNmIdxNm = s.cKnyshNmIdxNm;
    iKnyshNmIdx = s.iKnyshNmIdx;
    cKnyshNm1 = s.cKnyshNm1;
    cKnyshNm2 = s.cKnyshNm2;
    cReportNmSel = s.cReportNmSel;
}

bool TL040Prn::Start(
    TPipe *pipe, const tagStREPORTINFO *report, QString &errText, TL040Proc *proc, int kind, HWND window)
{
    pProc = proc;
    if (!m_helper || !m_mgr || !report) {
        errText = QStringLiteral("0000E_OUTOFMEMORY");
        return false;
    }
    // Kept as a copy because later page requests read the part count from it.
    m_report = *report;
    if (!Connect(pipe, window, errText))
        return false;
    if (kind < 1 || kind > 3) {
        errText = QStringLiteral("[INTERNAL]ERR_PRT_002");
        return false;
    }
    if (kind == 3) {
        m_helper->SetFileNamePDF(cPdfFileName);
        m_helper->SetPassWord(cPdfPassword);
    }
    // One sheet: every page carries the same values.
    iCopies = 1;
    return startJob(kind, iCopies, {}, errText);
}

bool TL040Prn::RequestNextData(long page)
{
    if (!m_helper)
        return false;
    m_helper->GetPrintParams(m_params);
    m_helper->SetFormName(QString());
    if (page <= 0)
        return false;
    const int parts = m_report.sPartCount;
    for (int part = 1; part <= parts; ++part)
        SetPartData(page, part);
    return true;
}

// Twelve two-byte characters (24 bytes) give ten in first and two in second.
void TL040Prn::SplitName(const QString &name, QString &first, QString &second)
{
    if (cp932::byteLength(name) <= 20) {
        first = name;
        second.clear();
        return;
    }
    // At the last whole character within 21 bytes.
    first = cp932::cut(name, 21);
    // The cut counts bytes but mid counts characters, so the rest starts at first.size().
    second = name.mid(first.size());
}

bool TL040Prn::RequestNextData(long page, QString &)
{
    return RequestNextData(page);
}

void TL040Prn::set(int part, int group, int item, const QString &text)
{
    m_helper->SetFieldData(prtfield::Id(part, 1, 0, group, item), text);
}

// Puts one character in each item from firstItem on. With width 5, "123" gets two leading blanks,
// so only firstItem + 2 to firstItem + 4 are set; of longer text only the first width characters
// are used.
void TL040Prn::setDigits(int part, int group, int firstItem, const QString &text, int width)
{
    const QString aligned = TL040Proc::AlignRight(text, width);
    for (int i = 0; i < width && i < aligned.size(); ++i) {
        const QString ch = aligned.mid(i, 1);
        if (!ch.trimmed().isEmpty())
            set(part, group, firstItem + i, ch);
    }
}

// The pass for group 2 also fills group 3, whose only field is the rest of the split name; group 1
// takes the name unsplit.
void TL040Prn::SetPartData(long, int part)
{
    QString first, second;
    SplitName(cKnyshNm1, first, second);
    for (int group = 1; group <= 2; ++group) {
        if (group == 1) {
            set(part, 1, 80450, cTdfknNm);
            set(part, 1, 80451, cShiseiNo1);
            set(part, 1, 80452, cShiseiNo2);
        }
        setDigits(part, group, 80453, cKozaNo1, 5);
        set(part, group, 80458, cKozaNo2);
        setDigits(part, group, 80459, cKozaNo3, 7);
        if (group == 1)
            set(part, 1, 80474, cKnyshNm1);
        set(part, group, 80475, cKnyshNm2);
        if (group == 2) {
            set(part, 2, 80474, first);
            set(part, 3, 80474, second);
        }
    }
}
