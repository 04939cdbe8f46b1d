#pragma once
// TD010PrnRead: the print data readers of the estimate printing.
//
// Read-only accessors over the company database that feed the print run,
// the page builder and the print dialog: the saved print-condition names
// of "D010", the estimates of the print selection and their lines (three
// cursors, one row per call), and single-row reads of staff, departments,
// tax rates, packs and customers. Every code, number and condition reaches
// the statements as a bound value, never as text spliced into them.
//
// Cursors: a call with the close flag drops the cursor; the first call
// opens it with the query given; later calls fetch until one returns false
// ("0-0-Z000N_READ_EOF" in the error text at the end of the rows; any other
// text is a failure). The single-row readers return false / empty / 0 when
// the row is not there, with the error text cleared.
//
// Amounts are kept as exact decimals. One beyond the decimal type's range
// (1e14 and more) does not throw here: the record is marked overflow and
// its printer shows the overflow mark.

#include "base/CDecimal.h"
#include "daily/SlipPrnRead.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <memory>

class TSlipProc;
class TqcomGeneralHelper;

// An estimate of the print selection.
struct StPrnMtsmrInfo {
    int32_t iMtsmrEDPNo = 0;
    int32_t iMsGyouSu = 0;
    int32_t iJoutaiKktDay = 0;
    int32_t iNouki = 0;
    int32_t iMtsmrKgn = 0;
    int32_t iJshTntshEDPNo = 0; // the consumer edition: its staff class (MstKbn 18024)
    int32_t iTkskEDPNo = 0; // the consumer edition: its consumer
    int16_t iTaxRateKbCd = 0;
    int32_t iMtsmrDay = 0;
    QString cTkskNm; // 60 bytes at most
    _CDecimal mTtlKngk;
    _CDecimal mZnkTaxTtl;
    _CDecimal mZnkTtl;
    _CDecimal mZkmTtl;
    _CDecimal mZeigaiTtl;
    _CDecimal mChsTaxTtl;
    bool overflow = false;
};

// A line of an estimate.
struct StPrnMtsmrMsInfo {
    int32_t iMtsmrEDPNo = 0; // the estimate
    int32_t iMtsmrMsNo = 0;
    int32_t iMtsmrMsKb = 0;
    int32_t iShhnEDPNo = 0; // not filled in the consumer edition
    QString cMtsmrMsNChr1; // filled only in the consumer edition
    _CDecimal mChsTaxYn;
    _CDecimal mKngk;
    _CDecimal mTnk;
    _CDecimal mSry;
    int32_t iTaxKb = 0;
    int32_t iTaxRateKbCd = 0;
    int32_t iHnbIriSu = 0;
    int32_t iHakoSu = 0;
    _CDecimal mZnkTaxYn;
    _CDecimal mZkmTaxYn;
    bool overflow = false;
};

// A key of the estimates to print (the PDF split list).
struct StPrnMtsmrKey {
    int32_t iMtsmrEDPNo = 0;
    QString cTkskNm;
    QString cMtsmrNo;
};

class TD010PrnRead
{
public:
    // proc: the estimate logic object (settings, navigation selection, masters); not owned.
    explicit TD010PrnRead(TSlipProc *proc);
    ~TD010PrnRead();

    TD010PrnRead(const TD010PrnRead &) = delete;
    TD010PrnRead &operator=(const TD010PrnRead &) = delete;

    // The edition code of the running program is "4" (the consumer edition).
    static bool IsEdition4();

    bool ReadPrintJknList(QString &name, QString &errText, bool close);
    QString ReadLastPrintJkn(QString &errText);
    // Mode 0: the estimates of the navigation's selection (one when edp is
    // not 0) in the order of setting 4032; mode 1: the lines of estimate
    // edp between first and last (0: no bound). Other modes: empty.
    StPrnSql MakePrnSql(short mode, long edp, long first, long last) const;
    // The lines of the estimates by estimate and line number (the keys' count of placeholders).
    StPrnSql MakeLinesSql(const QList<long> &estimates) const;
    // The estimates of the navigation's selection among those given (the keys' count of placeholders).
    StPrnSql MakeHeadersSql(const QList<long> &estimates) const;
    bool ReadPrnDnpy(const StPrnSql &sql, StPrnMtsmrInfo *rec, QString &errText, bool close);
    bool ReadPrnMeisai(const StPrnSql &sql, StPrnMtsmrMsInfo *rec, QString &errText, bool close);
    bool ReadPrnDnpyList(const StPrnSql &sql, StPrnMtsmrKey &key, bool close, QString &errText);
    // Staff name (the consumer edition: the staff class's name) and its department.
    QString ReadTntsh(long staff, long &department, QString &errText);
    bool ReadBmnCd(long department, QString &code, QString &errText)
    {
        return slipprn::ReadBmnCd(department, code, errText);
    }
    // kind 0: nothing; 1: the department's name; 2: also its group's (first two + "00").
    bool ReadBmnNm(short kind, const QString &code, QString &groupName, QString &name, QString &errText)
    {
        return slipprn::ReadBmnNm(kind, code, groupName, name, errText);
    }
    short ReadTaxRate(short taxClass, QString &errText);
    bool ReadShhnIriSu(long product, long &perPack, long &formula, QString &errText);
    // keyKind 0 internal number, 1 code; column 0 .. 13 of the customer table.
    bool ReadTksk(short keyKind, const QString &key, short column, QString &value, QString &errText);

    // The customers of the estimates the last page list collected (the send dialog).
    QStringList &SendList() { return m_sendList; }

    // Columns ReadPrnDnpy (with the alias "MT") and ReadPrnMeisai read
    // behind their own for the print manager, and their values of the last row.
    slipprn::ExtraColumns &HeaderExtra() { return m_dnpyExtra; }
    slipprn::ExtraColumns &LineExtra() { return m_meisaiExtra; }

private:
    TSlipProc *m_proc;
    std::unique_ptr<TqcomGeneralHelper> m_jknCsr;
    std::unique_ptr<TqcomGeneralHelper> m_dnpyCsr;
    std::unique_ptr<TqcomGeneralHelper> m_meisaiCsr;
    std::unique_ptr<TqcomGeneralHelper> m_keyCsr;
    QStringList m_sendList;
    slipprn::ExtraColumns m_dnpyExtra;
    slipprn::ExtraColumns m_meisaiExtra;
};
