#pragma once
// Records of batch report printing: rule-file rows, functions, report groups,
// scenes and the report rows of a scene.

#include <QString>

// One row of the rule file: a function and a report group it offers.
struct StRuleFileInfo {
    QString RuleTag; // "fpx" or "fcr"
    int ReportGroupNo = 0;
    QString GroupComment;
    QString DispID; // function code
    QString TaskComment;
    int SearchJknUse = 0; // the function has saved search conditions
    int JknDisplay = 0; // the function shows its condition screens during a run
    int PrintJknUse = 0; // the function has saved print conditions and a printer
};

// A function that may take part.
struct StTaskInfo {
    QString cSyoriCd;
    QString cSyoriName;
};

// A report group.
struct StReportInfo {
    int iReportGroupNo = 0;
    QString cReportGroupNm;
};

// One PrtScene row.
struct StSceneInfo {
    int iPrdType = -1;
    QString cSceneTitle;
    int iCustomizeKbn = -1; // 1 registered by the operator; 0 kept as stored
    int iRangeDnpy = 0; // slip-date range kind 1..12, 0 none
    int iDetailShow = 0;
    int iChgMsgShow = 0;
    int iLstUpdU = 0;
};

// One report row of a scene. The last five fields are filled by the dialog,
// the check and the run; they are never stored.
struct StSceneMsInfo {
    int iPrdType = -1;
    QString cSceneTitle;
    int iOrder = 0; // print order 1..n
    int iReportGroupNo = 0;
    QString cReportGroupNm;
    int iReportID = 0;
    QString cReportCNm;
    int iReportNo = 0;
    QString cReportNm;
    int iSupplyKbn = 0; // 1 special (pre-printed) paper
    QString cDispID;
    QString cSyoriName;
    QString cSchJknNm; // saved search condition, empty none
    QString cPrtJknNm; // saved print condition, empty none
    QString cPrinterNm;
    int iCheckKbn = 0; // 0 fine, 1 warning, 2 error
    QString cCheckMsg;
    quint8 bPrinted = 0; // 1 printed; 2 finished with nothing to print
};
