#pragma once
// Records that pass between the printing functions and the print engine.

#include <QString>

#include <cstdint>

// Opaque background block of a form (kept and handed back unchanged).
struct tagStBkgInfo {
    int16_t v[8] = {};
    int32_t w[2] = {};
    int16_t last = 0;
};

// One form of a function as the engine lists it.
struct tagStREPORTINFO {
    QString cYoshikiCd; // form code, "D040A00"
    int32_t lYoshikiNo = 0; // form number
    QString cYoshikiNm; // form name shown in the list
    int16_t sValue1 = 0;
    int16_t sValue2 = 0;
    int16_t sValue3 = 0;
    QString cText1; // engine text 1 (paper)
    QString cText2; // engine text 2 (form file)
    int16_t sPartCount = 0; // parts (copies or slips) on one sheet
    int16_t sLineCount = 0; // detail lines per page
    tagStBkgInfo bkg;
    QString cText3;
};

// Print parameters of the engine, kept per form: the print-date choice,
// copies, and the page footer (page numbers from a first number) and the
// own-company header that list forms print.
struct PRN_DLGINFO {
    int16_t sPrintDate = 0;
    int16_t sCopies = 1;
    int16_t sPageNo = 1; // 1: print page numbers
    int16_t sFirstPage = 1;
    int16_t sCompanyHeader = 1; // 1: print the own-company block
};

// Field attributes; all zero resets them.
struct tagPFONTINFO {
    int16_t sSize = 0;
    int16_t sStyle = 0;
};

// One slip of a PDF export written one file per slip.
struct FDKPDF_SPLITINFO {
    uint8_t bSelect = 1;
    int32_t lEDPNo = 0;
    QString cTkskNm;
    QString cDnpyNo;
    QString cFileName;
};

// The addressee block: postal code, two address lines, name, department,
// contact person and honorific.
struct StATESAKIINFO {
    QString cPostNo;
    QString cAddress1;
    QString cAddress2;
    QString cName;
    QString cShzk;
    QString cTntsh;
    QString cKsh;
};

namespace prtfield
{
// "F%02d%1d%02d%02d%05d": part, section (1 header, 2 detail, 9 footer), row, group, item.
QString Id(int part, int section, int row, int group, int item);
} // namespace prtfield
