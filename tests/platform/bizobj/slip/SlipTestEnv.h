#pragma once
// A private data folder with the sample company made by the first start
// (real schema and seed rows), logged in as user 1, slips dated 2024-04-15.

#include "tests/support/SampleCompanyEnv.h"

#include "platform/bizobj/TqcomUrgDnpy.h"
#include "platform/text/CConvYmd.h"

class SlipTestEnv : public SampleCompanyEnv
{
protected:
    static constexpr int kToday = 20240415;

    void SetUp() override
    {
        SampleCompanyEnv::SetUp();
        if (HasFatalFailure())
            return;
        UseDataFolder();
        MakeSampleCompany(&m_company);
        if (HasFatalFailure())
            return;
        login(1);
        CConvYmd::SetNowDate(kToday);
    }

    void TearDown() override
    {
        CConvYmd::SetNowDate(0);
        SampleCompanyEnv::TearDown();
    }

    void login(qint16 user) { fdktest::LogIn(m_company, user); }

    QSqlDatabase db()
    {
        QString error;
        QSqlDatabase d = TDbRegistry::instance().current(&error);
        EXPECT_TRUE(d.isValid()) << error.toStdString();
        return d;
    }

    bool exec(const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ExpectSql(db(), sql, values);
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        return fdktest::ScalarSql(db(), sql, values);
    }

    // Stock of a product code in a warehouse code, as the readers render it.
    QString stock(const QString &product, const QString &warehouse)
    {
        const QVariant v
            = scalar(QStringLiteral("SELECT z.mZaikoSu FROM SkbtsShhnZaiko z JOIN Shhn s ON s.iShhnEDPNo = "
                                    "z.iShhnEDPNo JOIN Souko w ON "
                                    "w.iSoukoEDPNo = z.iSoukoEDPNo WHERE s.cShhnCd = ? AND w.cSoukoCd = ?"),
                { product, warehouse });
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }

    int count(const char *table)
    {
        return scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1StringView(table))).toInt();
    }

    QString m_company;
};

// Drives the sales-slip object on a buffer of its own, as a logic object does.
struct SlipDriver {
    TqcomUrgDnpy bo;
    QStringList buf = QStringList(TqcomUrgDnpy::kSlotCount, QString());
    bool isNew = true;

    static int hp(int code) { return TqcomUrgDnpy::kind().headPositionOf(code); }
    static int lp(int code) { return TqcomUrgDnpy::kind().linePositionOf(code); }
    int slot(int row, int code) const { return TqcomUrgDnpy::kind().lineSlot(row, lp(code)); }

    QString call(long ctrl, long sub, long row = 0, long field = 0)
    {
        QString e;
        long r = 0;
        bo.DoProc(ctrl, sub, row, field, buf, e, r);
        return e;
    }
    QString newSlip()
    {
        call(6, 50);
        call(6, 49);
        isNew = true;
        return call(1, 273);
    }
    QString head(int code) const { return buf.at(code == -1 ? 0 : hp(code)); }
    QString line(int row, int code) const { return buf.at(slot(row, code)); }
    QString setHead(int code, const QString &text, bool copy = false)
    {
        buf[hp(code)] = text;
        return call(1, 1 | (isNew ? 16 : 32) | (copy ? 256 : 0), 0, hp(code) + 1);
    }
    QString setLine(int row, int code, const QString &text)
    {
        buf[slot(row, code)] = text;
        return call(1, 2 | (isNew ? 16 : 32), row + 1, lp(code) + 1);
    }
    // A line of a kind with a product and a quantity.
    QString addLine(int row, const QString &kind, const QString &product, const QString &qty)
    {
        QString e = setLine(row, 20014, kind);
        if (!product.isEmpty())
            e += setLine(row, 1013, product);
        if (!qty.isEmpty())
            e += setLine(row, 1087, qty);
        return e;
    }
    QString save(bool check) { return call(isNew ? 3 : 4, check ? 128 : 0); }
    QString saveBoth()
    {
        const QString c = save(true);
        if (!c.isEmpty() && c.contains(QLatin1StringView("E_")))
            return c;
        const QString r = save(false);
        if (r.isEmpty())
            isNew = false;
        return r;
    }
    QString read(qint64 edp)
    {
        call(6, 50);
        call(6, 49);
        buf[0] = QStringLiteral("[=%1]").arg(edp);
        const QString e = call(0, 0);
        call(0, 3);
        isNew = false;
        return e;
    }
    qint64 edp() const { return buf.at(0).toLongLong(); }
};
