#pragma once
// The own-company record.
//
// StCMP holds the company database's JshInfo row (one row) under the column
// names, plus the company's entry in the management database's KshKnr
// (company code and data name). ReLoad reads both afresh; GetCmpData copies
// the record. Columns a database does not have keep their zero values.
//
// Process-wide through Instance; Release empties the instance in place, so
// a pointer taken from Instance never dangles (relogin, test seam).

#include "base/CDecimal.h"

#include <QString>

struct StCMP {
    // KshKnr of the management database.
    int iKshKnrCd = -1; // -1: the database has no company entry
    QString cDataNm;
    QString cDbNm;

    // JshInfo.
    QString cKshNm1Jo; // 自社名称1 上段
    QString cKshNm1Ge; // 自社名称1 下段
    QString cKshNm2Jo; // 自社名称2 上段
    QString cKshNm2Ge; // 自社名称2 下段
    QString cPostNo;
    QString cAddress1;
    QString cAddress2;
    QString cTelNo;
    QString cFaxNo;
    QString cDhyshNm; // 代表者名
    int iKaishaKbn = 0;
    int iShmDay = 0; // 自社締日
    int iDayHyjKb = 0; // 日付表示: 1 和暦, 2 西暦
    int iWarekiFlg = 0; // 1 = era dates
    int iHnbHsSyr = 0; // 金額端数処理: 1 切捨, 2 切上, 3 四捨五入
    int iTnkHsShr = 0; // 単価端数処理
    int iSryHsShr = 0; // 数量端数処理
    int iTaxHsShr = 0; // 消費税端数処理
    int iTnkZeroDecKb = 0;
    int iSryZeroDecKb = 0;
    int iHnbTaxKsnHsShr = 0; // 売上税計算: 1 明細, 2 伝票, 3 請求
    int iShrTaxKsnHsShr = 0;
    int iMainHnbKeitai = 0;
    int iMainShirKeitai = 0;
    int iHnbKnrUm = 0;
    int iShirKnrUm = 0;
    int iItkHnbUm = 0;
    int iTaxHskCd = 0;
    int iBmnKaisouSu = 0;
    int iBmnHyjKb = 0;
    int iDMenuTab1 = 0; // direct-menu tabs in use
    int iDMenuTab2 = 0;
    int iDMenuTab3 = 0;
    int iTitleKmkUm1 = 0; // items that layout 3 hides are used
    int iTitleKmkUm2 = 0;
    int iTitleKmkUm3 = 0;
    int iDnpyNoSaiShyKb = 0; // slip numbers may repeat
    int iKznDnpyNoKb = 0; // choice dialog for an existing slip number
    int iNyknKkninKb = 0; // deposit question
    int iKshkmKb = 0; // reconcile deposits
    int iSubTtlKb = 0;
    int iSubTtlKb1Um = 0;
    int iHkkKbn = 0;
    int iDnpyKbn = 0;
    int iHssZumiMarkKb = 0;
    int iJshInfoNInt1 = 0;
    int iJshInfoNInt2 = 0; // start-up check
    int iJshInfoNInt3 = 0;
    int iJshInfoNInt4 = 0;
    int iJshInfoNInt5 = 0; // stock per warehouse
    int iJshInfoNInt6 = 0; // barcode module word
    QString cJshInfoNChr1;
    QString cJshInfoNChr2;
    QString cJshInfoNChr3;
    QString cJshInfoNChr4;
    QString cJshInfoNChr5;
    QString cJshInfoNChr6;
    QString cJshInfoNChr7;
    QString cJshInfoNChr8;
    _CDecimal mJshInfoNMny1;
    _CDecimal mJshInfoNMny2;
};

class TCmpMgr
{
public:
    static TCmpMgr *Instance();
    static void Release();

    // Reads the record of the current login's company; false (record
    // cleared) when there is no login or JshInfo cannot be read. A database
    // without a KshKnr entry is no failure (company code -1).
    [[nodiscard]] bool ReLoad();
    // 0 and the record, or -1 when it cannot be read.
    [[nodiscard]] int GetCmpData(StCMP &rec);
    // The company code of KshKnr; -1 when there is none.
    int GetKshKnrCd();

    QString lastError() const { return m_error; }

    TCmpMgr(const TCmpMgr &) = delete;
    TCmpMgr &operator=(const TCmpMgr &) = delete;

private:
    TCmpMgr() = default;

    StCMP m_rec;
    bool m_loaded = false;
    QString m_error;
};
