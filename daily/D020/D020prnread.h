#pragma once
// TD020PrnRead: the print data readers of the order printing.
//
// Read-only accessors over the company database for the order's print run,
// page builder and print dialog: the saved print-condition names of "D020",
// the orders of the print selection as print records (one list per run),
// the customer's tax settings and the tax rate. The lines of a page are the
// print manager's (the order's slip reader). Codes
// and numbers reach the statements as bound values.
//
// A print record carries what the pages show of an order: its total without
// the separately shown tax (whole yen, half up), and the tax of its
// tax-excluded part: the stored tax, or for a customer taxed per invoice
// (timing 3) the tax worked out from the tax-excluded total at the order's
// rate, rounded by the customer's code (1 down, 2 up, 3 half up; another
// code rounds down). A total beyond the decimal range prints as the
// overflow mark; nothing throws out of here.

#include "daily/SlipPrnRead.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TSlipProc;
class TPrtTableReader;
class TqcomGeneralHelper;

// An order to print.
struct StD020Dnpy {
    int32_t DnpyEDPNo = 0;
    QString DnpyEDPNoStr; // the key the print manager reads the order by
    int32_t MsGyouSu = 0;
    QString DnpyDayStr; // yyyymmdd
    QString TkskNmStr;
    QString GoukeiKngk; // whole yen
    int32_t TaxRitu = 0; // whole percent
    QString TaxKngk;
    int32_t TntshEDPNo = 0;
    QString DnpyNoStr;
    int32_t TkskEDPNo = 0;
    bool overflow = false; // the total is beyond the decimal range: it prints as the mark
};

class TD020PrnRead
{
public:
    // proc: the order's logic object (settings, selection, tax, meanings); not owned.
    explicit TD020PrnRead(TSlipProc *proc);
    ~TD020PrnRead();

    TD020PrnRead(const TD020PrnRead &) = delete;
    TD020PrnRead &operator=(const TD020PrnRead &) = delete;

    bool ReadPrintJknList(QString &name, QString &errText, bool close);
    QString ReadLastPrintJkn(QString &errText);
    // The orders of the navigation's selection (only edp when it is not -1)
    // in the order of setting 4032 (0/1 date, 2 number, 3 entry; else none).
    StPrnSql MakePrnSql(long edp) const;
    // The orders given, by key (in no order).
    StPrnSql MakePrnSql(const QList<long> &orders) const;
    // Appends the orders of MakePrnSql(edp); 1, also for none; 0 with the error text.
    // print (when given) is handed each order's header in the same read.
    int ReadPrnDnpyList(
        long edp, QList<StD020Dnpy> &list, QString &errText, TPrtTableReader *print = nullptr);
    // Hands each order of sql to take, with the values of print's header
    // columns (when print is given): its key, number and line count always,
    // its names, totals and tax while full() says so. 1, also for none; 0
    // with the error text (take's own when it answers false).
    using Take = std::function<bool(const StD020Dnpy &, const QStringList &printValues, QString &errText)>;
    int ReadPrnDnpys(const StPrnSql &sql, const std::function<bool()> &full, const Take &take,
        QString &errText, TPrtTableReader *print = nullptr);
    // The customer's tax timing and rounding code; false when not read (errText empty: not there).
    bool ReadTksk(long tksk, long &taxKsnTmng, long &taxHsShr, QString &errText);
    long ReadTaxRate(long taxRateKbCd);

private:
    TSlipProc *m_proc;
    std::unique_ptr<TqcomGeneralHelper> m_jknCsr;
};
