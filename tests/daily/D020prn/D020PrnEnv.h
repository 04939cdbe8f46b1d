#pragma once
// The sample company with the order's logic object and print object, the
// order print form, and orders made by their rows.

#include "daily/D020/D020prn.h"
#include "daily/D020/D020proc.h"

#include "tests/support/SlipPrnEnv.h"

#include <memory>

class D020PrnEnv : public SlipPrnEnv<TD020Proc, TD020Prn>
{
protected:
    struct Order {
        int edp = 1;
        const char *number = "J-0001";
        int day = 20240415;
        int customer = 1;
        const char *customerName = "株式会社山田商店";
        int staff = 1;
        int lines = 1;
        const char *znkTtl = "1000"; // tax-excluded total; each line its share
        const char *znkTax = "100";
        int taxClass = 4;
        const char *memo = "";
    };
    // An order by its rows: lines of 1000 each, totals as given.
    void addOrder(const Order &o)
    {
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO JchDnpy (iJchEDPNo, cJchDnpyNo, iJchDnpyDay, iTkskEDPNo, "
                                "cTkskNm, iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, "
                                "iTaxRateKbCd, cHssskNm, cTky) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "'本社 3階', '至急')"),
                { o.edp, QString::fromUtf8(o.number), o.day, o.customer, QString::fromUtf8(o.customerName),
                    o.staff, o.lines, QString::fromLatin1(o.znkTtl), QString::fromLatin1(o.znkTax),
                    QString::fromLatin1(o.znkTtl), o.taxClass }));
        for (int n = 1; n <= o.lines; ++n)
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO JchDnpyMs (iJchEDPNo, iJchMsNo, iJchMsKb, iShhnEDPNo, "
                                    "cShhnNm, mSry, cTni, mTnk, mKngk, iTaxKb, iTaxRateKbCd, cBikou) "
                                    "VALUES (?, ?, 1, 1, 'ボールペン 黒', 2, '本', 500, 1000, 1, ?, ?)"),
                    { o.edp, n, o.taxClass, QString::fromUtf8(o.memo) }));
    }

    // The print object on the order form, connected to a pipe that keeps
    // every page's fields; false when the form is not offered.
    bool makePrinter(QString &err)
    {
        prn = std::make_unique<TD020Prn>(proc.get());
        prn->InitPrintInfo();
        return connectPrinter(QStringLiteral("D020"), QStringLiteral("D020A00"), err);
    }
};
