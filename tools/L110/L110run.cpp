// TL110Proc: the check of a scene, the automatic run through the main
// window, and the closing-month dates.

#include "tools/L110/L110proc.h"

#include "platform/managers/TAutoTaskforFdk.h"
#include "platform/managers/TCVLMforFdk.h"
#include "platform/msg/TMsgMgr.h"
#include "platform/win/WinMessages.h"
#include "tools/ToolsLog.h"

#include <QDate>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace
{

struct TaskNumber {
    const char *code;
    int task;
};

// clang-format off
constexpr TaskNumber kTaskNumbers[] = {
    {"N020", 1000}, {"D040", 1001}, {"D060", 1002}, {"D070", 1003}, {"D090", 1004},
    {"G040", 1005}, {"G050", 1006}, {"G060", 1007}, {"G070", 1008}, {"G080", 1009},
    {"G090", 1010}, {"H010", 1011}, {"H020", 1012}, {"H030", 1013}, {"H040", 1014},
    {"H050", 1015},
};
// clang-format on

// The main window starts automatic tasks 1001 to 1015 only.
constexpr int kFirstAutoTask = 1001;

QDate dateOf(int ymd)
{
    return QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

int ymdOf(const QDate &d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// No closing day in the company record counts as the month end.
int closingDay(int simeDay)
{
    return simeDay > 0 ? simeDay : 31;
}

QString checkText(const QString &code)
{
    QString t;
    int kind = 0, buttons = 0;
    if (TMsgMgr::Instance()->GetMsgData(code, &kind, &buttons, &t) != 1 || t.isEmpty())
        return code;
    return t;
}

} // namespace

int TL110Proc::PrintFuncCode(const QString &functionCode)
{
    for (const TaskNumber &t : kTaskNumbers)
        if (functionCode == QLatin1String(t.code))
            return t.task;
    return 0;
}

bool TL110Proc::IsMonthFunction(const QString &functionCode)
{
    return functionCode == QLatin1String("G070") || functionCode == QLatin1String("H020")
        || functionCode == QLatin1String("H040");
}

bool TL110Proc::CheckSceneRows()
{
    ErrCount = 0;
    for (StSceneMsInfo &r : SceneRows) {
        QString code;
        r.iCheckKbn = 0;
        if (PrintFuncCode(r.cDispID) < kFirstAutoTask) {
            // No automatic mode for this function: refused by name, never skipped in silence.
            r.iCheckKbn = 2;
            code = QStringLiteral("L110E_NO_AUTOTASK");
        } else if (!HasUseKengen(r.cDispID)) {
            r.iCheckKbn = 2;
            code = QStringLiteral("L110E_USE_KENGEN");
        } else if (!r.cPrtJknNm.isEmpty() && !ExistsJoken(1, r.cPrtJknNm, r.cDispID)) {
            r.iCheckKbn = 1;
            code = QStringLiteral("L110W_NOPRINT_JOKEN");
        } else if (!r.cSchJknNm.isEmpty() && !ExistsJoken(0, r.cSchJknNm, r.cDispID)) {
            r.iCheckKbn = 1;
            code = QStringLiteral("L110W_NOSERCH_JOKEN");
        }
        r.cCheckMsg = code.isEmpty() ? QString() : checkText(code);
        r.bPrinted = 0;
        if (r.iCheckKbn != 0)
            ++ErrCount;
    }
    return ErrCount == 0;
}

void TL110Proc::confirmPaper(const StSceneMsInfo &row, bool &special) const
{
    if (ChgMsgShow != 1 || OutKind != 2)
        return;
    QString report;
    if (row.iSupplyKbn == 1) {
        special = true;
        report = row.cReportNm.isEmpty() ? row.cSyoriName + QStringLiteral("が出力する帳票") : row.cReportNm;
    } else if (special) {
        special = false;
        report = row.cReportNm.isEmpty() ? row.cSyoriName + QStringLiteral("が出力する帳票【白紙】")
                                         : row.cReportNm + QStringLiteral("【白紙】");
    } else {
        return;
    }
    const QString printer
        = row.cPrinterNm.isEmpty() ? QString() : QStringLiteral("プリンター ：") + row.cPrinterNm;
    // The operator sets the paper and confirms; the answer changes nothing.
    (void)TMsgMgr::Instance()->DispMsg(
        win::MainForm(), QStringLiteral("L110N_CONFIRM_SETPAPER"), { report, printer });
}

void TL110Proc::fillRequest(const StSceneMsInfo &row)
{
    TAutoTaskforFdk *auto_ = TAutoTaskforFdk::Inst();
    // A fresh record per request: nothing of the previous report carries over.
    auto_->Reset();
    StAUTOTASKINFO &task = auto_->Info();
    task.Mode = 2; // search with the saved condition, then print
    task.OutputKind = OutKind;
    if (!row.cSchJknNm.isEmpty() && ExistsJoken(0, row.cSchJknNm, row.cDispID))
        task.SearchJknName = row.cSchJknNm;
    if (!row.cPrtJknNm.isEmpty() && ExistsJoken(1, row.cPrtJknNm, row.cDispID))
        task.PrintJknName = row.cPrtJknNm;
    if (!row.cPrtJknNm.isEmpty()) {
        task.ReportName = row.cReportNm;
        task.ReportClassCode = row.cReportCNm;
        task.ReportNo = row.iReportID; // the form number the print dialogs list
    }
    if (IsMonthFunction(row.cDispID)) {
        // The first day of the closing month of the range, or of today.
        int base = DateFrom != 0 ? DateFrom : DateTo;
        if (base == 0)
            base = Today();
        QString y, m;
        if (GetSimeYm(base, y, m))
            task.FirstDay = (y + m + QStringLiteral("01")).toInt();
    } else {
        task.FirstDay = DateFrom;
        task.LastDay = DateTo;
    }
    for (const StRuleFileInfo &r : RuleRows) {
        if (r.ReportGroupNo == row.iReportGroupNo && r.DispID == row.cDispID) {
            task.ShowConditions = r.JknDisplay != 0 ? 1 : 0;
            task.HoldFlag = task.ShowConditions;
            break;
        }
    }
}

int TL110Proc::ExecutePrint(QWidget *dialog, bool checkOnly, QString &error)
{
    error.clear();
    if (checkOnly)
        return CheckSceneRows() ? 3 : 0;
    if (dialog)
        dialog->hide();
    m_cancel = false;
    bool special = false;
    for (int i = 0; i < SceneRows.size(); ++i) {
        SceneRows[i].bPrinted = 0;
        if (SceneRows.at(i).iCheckKbn == 2)
            continue;
        if (OnRowStart)
            OnRowStart(i, SceneRows.at(i));
        if (m_cancel)
            break;
        const StSceneMsInfo row = SceneRows.at(i);
        confirmPaper(row, special);
        fillRequest(row);
        const bool done = SendPrintRequest(dialog, row.cDispID);
        // A report with nothing to print finished without output: the run
        // goes on, and its row says nothing came out.
        SceneRows[i].bPrinted = !done ? 0 : TAutoTaskforFdk::Inst()->IsNothingOutput() ? 2 : 1;
        if (m_cancel)
            break;
        if (!SceneRows.at(i).bPrinted) {
            // The reports after it (and their paper questions) assume this one
            // came out: the run ends here and the operator learns which row.
            qCInfo(lcTools) << "batch print: row" << i + 1 << row.cDispID << "not printed, run ended";
            const QString report = !row.cReportNm.isEmpty() ? row.cReportNm
                : !row.cReportGroupNm.isEmpty()             ? row.cReportGroupNm
                                                            : row.cSyoriName;
            (void)TMsgMgr::Instance()->DispMsg(win::MainForm(), QStringLiteral("L110E_NOT_PRINTED"),
                { QString::number(row.iOrder), report });
            break;
        }
    }
    TCVLMforFdk::Inst()->AutoFlag = 0;
    return 3;
}

bool TL110Proc::SendPrintRequest(QWidget *dialog, const QString &functionCode)
{
    Q_UNUSED(dialog);
    TAutoTaskforFdk *task = TAutoTaskforFdk::Inst();
    task->SetRunning(nullptr);
    const HWND main = win::MainForm();
    if (main == 0)
        return false;
    (void)SendMessage(main, WM_AUTOTASK_EXECUTE, 0, PrintFuncCode(functionCode));
    // The automatic window works on the event loop and closes itself when done.
    QPointer<QObject> running(task->Running());
    if (running) {
        QEventLoop loop;
        QObject::connect(running.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        if (running)
            loop.exec();
    }
    task->SetRunning(nullptr);
    return task->IsOutputDone() && !task->IsStopped();
}

void TL110Proc::SendConditionRequest(QWidget *dialog, int kind, const StSceneMsInfo &row)
{
    TAutoTaskforFdk *auto_ = TAutoTaskforFdk::Inst();
    auto_->Reset();
    StAUTOTASKINFO &task = auto_->Info();
    // Output kind 1: the screen only, nothing prints.
    task.OutputKind = 1;
    if (kind == 0) {
        // The search dialog is the operator's; the name chosen comes back.
        task.Mode = 2;
        task.HoldFlag = 1;
        task.ShowConditions = 1;
        task.SearchJknName = row.cSchJknNm;
    } else {
        // The print dialog opens on the row's condition and report; a
        // condition saved there comes back with its report and printer.
        task.Mode = 1;
        task.PrintJknName = row.cPrtJknNm;
        task.ReportName = row.cReportNm;
        task.ReportClassCode = row.cReportCNm;
        task.ReportNo = row.iReportID;
    }
    (void)SendPrintRequest(dialog, row.cDispID);
}

int TL110Proc::PrintedCount() const
{
    int n = 0;
    for (const StSceneMsInfo &r : SceneRows)
        n += r.bPrinted == 1 ? 1 : 0;
    return n;
}

bool TL110Proc::GetSimeYm(int date, QString &year, QString &month) const
{
    year.clear();
    month.clear();
    if (date <= 0)
        return false;
    int y = date / 10000, m = date / 100 % 100;
    if (date % 100 > closingDay(SimeDay)) {
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    year = QString::asprintf("%04d", y);
    month = QString::asprintf("%02d", m);
    return true;
}

void TL110Proc::GetRangeDays(int index, int today, int &from, int &to) const
{
    const QDate t = dateOf(today);
    const int d = t.dayOfWeek() % 7; // Sunday 0
    auto set = [&](const QDate &a, const QDate &b) {
        from = ymdOf(a);
        to = ymdOf(b);
    };
    switch (index) {
    case 1:
        set(t.addDays(-1), t.addDays(-1));
        return;
    case 2:
        set(t.addDays(-2), t.addDays(-2));
        return;
    case 3:
        set(t.addDays(-d), t.addDays(-d + 6));
        return;
    case 4:
        set(t.addDays(-d - 7), t.addDays(-d - 1));
        return;
    case 5:
        set(t.addDays(-d - 14), t.addDays(-d - 8));
        return;
    case 6:
    case 7:
    case 8: {
        // A period runs from the day after one closing date to the next; a
        // closing day beyond a month's end closes that month on its last day.
        const int c = closingDay(SimeDay);
        const auto closing = [c](const QDate &first) {
            return QDate(first.year(), first.month(), qMin(c, first.daysInMonth()));
        };
        QDate month = QDate(t.year(), t.month(), 1).addMonths(-(index - 6));
        if (t.day() > c)
            month = month.addMonths(1);
        set(closing(month.addMonths(-1)).addDays(1), closing(month));
        return;
    }
    case 9:
        set(t.addDays(-1), t);
        return;
    case 10:
        set(t.addDays(-2), t);
        return;
    default:
        set(t, t);
        return;
    }
}
