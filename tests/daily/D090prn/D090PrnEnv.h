#pragma once
// The sample company with the deposit print object (it needs no logic
// object) and deposits made by rows.

#include "base/CDecimal.h"
#include "daily/D090/D090prn.h"

#include "tests/support/SlipPrnEnv.h"

#include <memory>

class D090PrnEnv : public SlipPrnEnv<NoSlipProc, TD090Prn>
{
protected:
    struct Line {
        int kind; // 入金区分: 1 現金, 3 振込, 4 手形 ...
        const char *amount;
        const char *remark = "";
    };
    // A deposit by its rows; the total is the sum of its lines unless given.
    void addDeposit(int edp, const QString &number, int day, int customer, const QList<Line> &lines,
        const QString &total = QString(), const QString &customerName = QStringLiteral("株式会社山田商店"))
    {
        _CDecimal sum(QStringLiteral("0"));
        for (const Line &l : lines)
            sum = sum + _CDecimal(QString::fromLatin1(l.amount));
        const QString t = total.isEmpty() ? sum.toPlainString() : total;
        ASSERT_TRUE(exec(
            QStringLiteral("INSERT INTO NyknDnpy (iNyknEDPNo, cNyknDnpyNo, iNyknDnpyDay, iTkskEDPNo, "
                           "cTkskNm, iJshTntshEDPNo, iMsGyouSu, mTtlKngk) VALUES (?, ?, ?, ?, ?, 2, ?, ?)"),
            { edp, number, day, customer, customerName, int(lines.size()), t }));
        for (int n = 0; n < lines.size(); ++n) {
            const Line &l = lines.at(n);
            ASSERT_TRUE(
                exec(QStringLiteral("INSERT INTO NyknDnpyMs (iNyknEDPNo, iNyknMsNo, iNyknMsKb, mKngk, "
                                    "cBikou, iTgtKjtDay, cTgtNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { edp, n + 1, l.kind, QString::fromLatin1(l.amount), QString::fromUtf8(l.remark),
                        l.kind == 4 ? 20240630 : 0,
                        l.kind == 4 ? QStringLiteral("TG-01") : QStringLiteral("") }));
        }
    }
    QList<Line> cashLines(int n)
    {
        QList<Line> out;
        for (int i = 0; i < n; ++i)
            out << Line { 1, "1000" };
        return out;
    }

    // The print object on a form of "D090" (code; the sales receipts are
    // among them), connected to a pipe that keeps every page's fields; false
    // when the form is not offered.
    bool makePrinter(const QString &code, QString &err)
    {
        prn = std::make_unique<TD090Prn>();
        prn->Init();
        return connectPrinter(QStringLiteral("D090"), code, err);
    }
};
