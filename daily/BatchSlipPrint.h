#pragma once
// The sales slip printing for a function that prints many sales slips in one
// run (the batch issue): the print object of the sales slip window with its
// own sales slip logic object for the reads, the slips named by the caller,
// and the sales slip print dialog on the caller's screen, forms and saved
// print conditions. Made in daily/D040, so the caller needs no header of
// that folder.

#include "daily/SlipPrintDlg.h"
#include "platform/win/WinTypes.h"

#include <QString>

#include <memory>

class QWidget;
class TPrtHelper;
class TSlipPrn;

class TBatchSlipPrint
{
public:
    virtual ~TBatchSlipPrint() = default;
    // The print object (owned here).
    virtual TSlipPrn *Printer() = 0;
    // The print dialog of a run (the caller owns it).
    virtual TSlipPrintDlg *MakePrintDlg(QWidget *owner, TPrtHelper *helper) = 0;
    // The user's print right: bit 0 set or -1 means no right.
    virtual long ReadVisitorFlag() = 0;
};

// The printing of the function items.function; null (errText says why) when
// its objects cannot be made.
std::unique_ptr<TBatchSlipPrint> NewSalesBatchPrint(
    HWND window, const SlipPrintItems &items, QString &errText);
