#pragma once
// The sample company with the estimate's logic object and print object, the
// estimate print form, and estimates made by rows or by the real save.

#include "daily/D010/D010prn.h"
#include "daily/D010/D010proc.h"

#include "tests/daily/D040/SlipProcTyping.h"
#include "tests/support/SlipPrnEnv.h"

#include <memory>

class D010PrnEnv : public SlipPrnEnv<TD010Proc, TD010Prn>
{
protected:
    struct Line {
        int kind = 1;
        const char *name = "ボールペン 黒";
        const char *qty = "2";
        const char *price = "500";
        const char *amount = "1000";
        int taxClass = 0;
    };
    // An estimate of customer 1 by its rows (totals as given, tax-excluded lines).
    void addEstimate(int edp, const QString &number, const QList<Line> &lines,
        const QString &total = QString(), const QString &customerName = QStringLiteral("株式会社山田商店"))
    {
        qint64 sum = 0;
        for (const Line &l : lines)
            sum += QString::fromLatin1(l.amount).toLongLong();
        const QString t = total.isEmpty() ? QString::number(sum) : total;
        ASSERT_TRUE(
            exec(QStringLiteral("INSERT INTO Mtsmr (iMtsmrEDPNo, cMtsmrNo, iMtsmrDay, iTkskEDPNo, cTkskNm, "
                                "iJshTntshEDPNo, iMsGyouSu, mZnkTtl, mZnkTaxTtl, mTtlKngk, iTaxRateKbCd, "
                                "cMtsmrKnm, cHssskNm, iNouki, iMtsmrKgn, iJoutaiKktDay) VALUES (?, ?, "
                                "20240415, 1, ?, 1, ?, ?, 0, "
                                "?, 4, '事務用品一式', '本社 3階', 20240501, 20240515, 20240416)"),
                { edp, number, customerName, int(lines.size()), t, t }));
        for (int n = 0; n < lines.size(); ++n) {
            const Line &l = lines.at(n);
            ASSERT_TRUE(
                exec(QStringLiteral(
                         "INSERT INTO MtsmrMs (iMtsmrEDPNo, iMtsmrMsNo, iMtsmrMsKb, iShhnEDPNo, cShhnNm, "
                         "mSry, cTni, mTnk, mKngk, iTaxKb, iTaxRateKbCd) VALUES (?, ?, ?, 1, ?, ?, '本', ?, "
                         "?, 1, ?)"),
                    { edp, n + 1, l.kind, QString::fromUtf8(l.name), QString::fromLatin1(l.qty),
                        QString::fromLatin1(l.price), QString::fromLatin1(l.amount), l.taxClass }));
        }
    }
    QList<Line> lines(int n, int kind = 1)
    {
        QList<Line> out;
        for (int i = 0; i < n; ++i) {
            Line l;
            l.kind = kind;
            out << l;
        }
        return out;
    }

    // The print object on the estimate form, connected to a pipe that keeps
    // every page's fields; false when the form is not offered.
    bool makePrinter(QString &err)
    {
        prn = std::make_unique<TD010Prn>(proc.get());
        prn->Init();
        return connectPrinter(QStringLiteral("D010"), QStringLiteral("D010A00"), err);
    }

    // A real estimate typed and saved through the estimate logic: the customer
    // and lines of (kind, product, quantity or amount); its EDP number.
    long saveEstimate(
        const char *customer, const QList<sliptyping::Item> &head, const QList<QList<sliptyping::Item>> &rows)
    {
        QList<sliptyping::Item> h = { { 1041, customer } };
        h += head;
        const QString typed = sliptyping::TypeSlip(*proc, h, rows);
        EXPECT_TRUE(typed.isEmpty() || !HasErrorEntry(typed)) << typed.toStdString();
        QString err;
        EXPECT_EQ(proc->SetAllData(1, err), 1) << err.toStdString();
        EXPECT_EQ(sliptyping::Save(*proc, true), QString());
        return proc->GetHeadData(0).toLong();
    }
};
