#pragma once
// The modal state of a print run and its end.
//
// The end of a print run that reached the printer or a PDF file, as every
// function window ends it: the output goes to the operation log; a written
// PDF goes to the online storage (when the operator chose it) or is said to
// be written, and opens as the operator chose; in the automatic run of
// batch report printing a report that printed counts as done.

#include "platform/win/WinTypes.h"

#include <QString>
#include <QStringList>

class TPrtHelper;

namespace printrun
{

struct Output {
    QString function; // the function code the log names
    QString form; // the form's name
    int printed = 0; // 1: it reached the printer
    int exported = 0; // 1: a PDF file was written; 3: there was nothing to write
    QString pdfFile;
    long pdfAfter = 0; // what opens after the PDF: 0 nothing, 1 the file, 2 its folder
    int pdfSend = 0; // 1: the PDF goes to the online storage
    QStringList splitFiles; // the files of a PDF split per slip
    int autoMode = 0; // 1: the automatic run
};

void Ended(HWND window, TPrtHelper &helper, const Output &out);

// WM_MODAL_STATE to the main window (none: nothing): a print run of helper
// starts (flags 17, 33 a preview) or ends (2); window is the one it names.
void SendModalState(TPrtHelper *helper, HWND window, quint32 flags);

} // namespace printrun
