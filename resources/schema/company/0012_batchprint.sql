-- Report groups and reports that batch report printing offers. A report's
-- number is its form number modulo 10000; the id is the form number.

INSERT INTO ReportGroup (iReportGroupNo, cReportGroupNm) VALUES
    (1, '売上伝票'),
    (2, '納品書・請求書'),
    (3, '荷札・宛名ラベル'),
    (4, '入金伝票');

INSERT INTO RptGroupRptClass (iReportGroupNo, cReportCNm) VALUES
    (1, 'D040A00'),
    (1, 'D040B00'),
    (1, 'D040C00'),
    (4, 'D090B00');

INSERT INTO ReportParam (iReportID, iReportNo, cReportCNm, cReportNm, iSupplyKbn, iDispOrder) VALUES
    (400100, 100, 'D040A00', '納品書(控)・請求書・納品書', 0, 1),
    (400200, 200, 'D040B00', '納品書・領収証(控)・領収証', 0, 2),
    (400300, 300, 'D040C00', '納品書(控)・請求書・納品書 年月日別', 0, 3),
    (900200, 200, 'D090B00', '領収証', 0, 1);
