#include "tools/L030/L030writer.h"

#include "base/CDecimal.h"
#include "base/Cp932.h"

namespace
{

enum Col {
    cEdp = 0, cTrhkCd, cDay, cSybt, cMsKbn, cDRKmk, cDRHjy, cDRBmn, cDRTaxCd, cDRTaxSyr, cDRRate,
    cCRKmk, cCRHjy, cCRBmn, cCRTaxCd, cCRTaxSyr, cCRRate, cMinKngk, cTky, cTrhkNm, cUser, cUpd, cMinZei,
    cAmount, cTax
};

bool isZero(const QString &t)
{
    return t.isEmpty() || t == QLatin1String("0");
}

QString z(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("0") : t;
}

// Padded with 100 blanks, cut to the width without splitting a double-byte character.
QByteArray padCut(const QByteArray &bytes, int width)
{
    return cp932::cutBytes(bytes + QByteArray(100, ' '), width);
}

// Blanks and control characters off both ends.
QString trimmed(const QString &t)
{
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && t.at(e - 1).unicode() <= 0x20)
        --e;
    return t.mid(b, e - b);
}

QByteArray joinFields(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        out += fields.at(i);
        out += '"';
    }
    out += "\r\n";
    return out;
}

} // namespace

QByteArray TL030Writer::b(const QString &t) const
{
    for (const QChar c : t) {
        if (c.unicode() >= 0x80) {
            // Names and remarks repeat from line to line: each is converted once.
            auto it = m_encoded.constFind(t);
            if (it == m_encoded.constEnd()) {
                if (m_encoded.size() >= 4096)
                    m_encoded.clear();
                it = m_encoded.insert(t, cp932::encode(t));
            }
            return *it;
        }
    }
    return t.toLatin1();
}

TL030Writer::TL030Writer(const L030_R1DATA &jkn, const StKaisha &kaisha, bool extended, RateOnDay rateOnDay)
    : m_jkn(jkn)
    , m_kaisha(kaisha)
    , m_extended(extended)
    , m_layoutA(l030::outTypeLayoutA(jkn.outTypeIndex()))
    , m_rateOnDay(std::move(rateOnDay))
{
}

QByteArray TL030Writer::header(const QString &appVersion, const QDateTime &now) const
{
    if (m_jkn.iSytrykKsk < 2)
        return QByteArray();
    const QString l1 = QStringLiteral("//QFD FMTNAME=\"SIWAKE\" FMTVER=\"%1\" APPNAME=\"トレビオ\" APPVER=\"%2\""
                                      " RTNDATE=\"%3\" RTNTIME=\"%4\"\r\n")
                           .arg(m_extended ? QStringLiteral("2.00.00") : QStringLiteral("1.00.00"), appVersion,
                               now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("HHmmss")));
    const QString l2 = QStringLiteral("//QFD HUSEN1=\"%1\" HUSEN2=\"%2\"\r\n")
                           .arg(m_jkn.iFusn1 ? QStringLiteral("ON") : QStringLiteral("OFF"),
                               m_jkn.iFusn2 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return cp932::encode(l1 + l2);
}

QByteArray TL030Writer::line(const QStringList &row, Counters &c) const
{
    QString amount = z(row.at(cAmount));
    QString tax = z(row.at(cTax));
    if (isZero(amount) && isZero(tax))
        return QByteArray();
    // The first written line carries the start number itself.
    c.slipNo = c.written == 0 ? m_jkn.iKsDnpyNo : c.slipNo + 1;
    c.lineNo = 0;

    const QString drCd = z(row.at(cDRTaxCd)), crCd = z(row.at(cCRTaxCd));
    QString drSyr = z(row.at(cDRTaxSyr)), crSyr = z(row.at(cCRTaxSyr));
    const QString sybt = row.at(cSybt), msKbn = row.at(cMsKbn);
    QString T = drSyr != QLatin1String("3") ? drSyr : crSyr;

    const bool follow = (sybt <= QLatin1String("2") && m_jkn.iUrgKaikeiTaxHh == 1)
        || (sybt >= QLatin1String("4") && m_jkn.iShirKaikeiTaxHh == 1);
    const int method = m_kaisha.iKaishaStt[2];
    const bool usable = method < 2;
    const QString cPrime = method == 0 ? QStringLiteral("1") : QStringLiteral("0");
    const bool anyCode = !isZero(drCd) || !isZero(crCd);
    if (T == QLatin1String("3") && anyCode && follow && usable) {
        if (!isZero(tax)) {
            if (m_layoutA) {
                T = cPrime;
            } else {
                if (!isZero(drCd))
                    drSyr = T = cPrime;
                if (!isZero(crCd))
                    crSyr = T = cPrime;
            }
        } else if (m_layoutA) {
            static const QStringList fixedA = { QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("16"),
                QStringLiteral("17"), QStringLiteral("24"), QStringLiteral("31"), QStringLiteral("42"),
                QStringLiteral("43"), QStringLiteral("99") };
            const bool freeA = (!isZero(drCd) && !fixedA.contains(drCd)) || (!isZero(crCd) && !fixedA.contains(crCd));
            if (freeA && msKbn != QLatin1String("9"))
                T = QStringLiteral("2");
        } else {
            static const QStringList fixedB = { QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("16"),
                QStringLiteral("17"), QStringLiteral("19"), QStringLiteral("24"), QStringLiteral("30"),
                QStringLiteral("99") };
            const bool feeKind = sybt == QLatin1String("6") && (msKbn == QLatin1String("9") || msKbn == QLatin1String("7"));
            if (!isZero(drCd) && !fixedB.contains(drCd)) {
                if (!feeKind)
                    drSyr = QStringLiteral("2");
                T = drSyr;
            }
            if (!isZero(crCd) && !fixedB.contains(crCd)) {
                if (!feeKind)
                    crSyr = QStringLiteral("2");
                T = crSyr;
            }
        }
    }
    QString N = QStringLiteral("0");
    if (!isZero(tax)) {
        _CDecimal gross = _CDecimal(amount) + _CDecimal(tax);
        const QString g = gross.toQString(0, 0);
        if ((m_layoutA && T == QLatin1String("1")) || (!m_layoutA && T != QLatin1String("3")))
            N = amount;
        amount = g;
        if (T == QLatin1String("3"))
            tax = QStringLiteral("0");
    }

    const QString day = row.at(cDay);
    const bool perAll = m_jkn.iSykHh == 3;
    QList<QByteArray> f;
    if (m_layoutA) {
        const QString slip = m_jkn.iDnpyNoFbnHh == 3 ? QString::number(c.slipNo)
            : m_jkn.iDnpyNoFbnHh == 2                ? QStringLiteral("*")
                                                     : QString();
        QString rate = row.at(cDRRate);
        if (isZero(rate)) {
            rate = m_rateOnDay ? m_rateOnDay(day) : QString();
            if (rate.isEmpty())
                rate = QStringLiteral("5");
        }
        auto dept = [](const QString &d) { return d == QLatin1String("10000") ? QStringLiteral("0") : z(d); };
        f << b(slip) << b(day.mid(0, 4)) << b(day.mid(4, 2)) << b(day.mid(6, 2)) << "0" << b(T) << b(rate)
          << b(z(row.at(cDRKmk))) << b(z(row.at(cDRHjy))) << b(dept(row.at(cDRBmn))) << b(drCd)
          << b(z(row.at(cCRKmk))) << b(z(row.at(cCRHjy))) << b(dept(row.at(cCRBmn))) << b(crCd)
          << b(!isZero(drCd) && T == QLatin1String("1") ? N : amount)
          << b(!isZero(drCd) && !isZero(tax) ? tax : QStringLiteral("0"))
          << b(!isZero(crCd) && T == QLatin1String("1") ? N : amount)
          << b(!isZero(crCd) && !isZero(tax) ? tax : QStringLiteral("0")) << "0" << b(row.at(cTky))
          << (perAll ? QByteArray() : padCut(b(row.at(cTrhkNm)), 20));
        if (!perAll && m_extended)
            f << QByteArray();
    } else {
        const QString slip = m_jkn.iDnpyNoFbnHh == 3 ? QString::number(c.slipNo)
            : m_jkn.iDnpyNoFbnHh == 2                ? QStringLiteral("*")
                                                     : QStringLiteral("0");
        c.lineNo += 1;
        auto swap01 = [](const QString &s) {
            return s == QLatin1String("0") ? QStringLiteral("1") : s == QLatin1String("1") ? QStringLiteral("0") : s;
        };
        auto sideAmount = [&](const QString &cd, const QString &syr) {
            if (!isZero(cd) && syr <= QLatin1String("1"))
                return N;
            if (isZero(cd) && !isZero(amount))
                return amount;
            if (isZero(cd) && isZero(amount) && !isZero(N))
                return amount;
            if (isZero(cd) && !isZero(tax))
                return tax;
            return amount;
        };
        f << b(slip) << b(QString::number(c.lineNo))
          << b(day.mid(0, 4) + QLatin1Char('/') + day.mid(4, 2) + QLatin1Char('/') + day.mid(6, 2))
          << b(z(row.at(cDRKmk))) << b(z(row.at(cDRHjy))) << b(z(row.at(cDRBmn))) << b(drCd) << "0" << b(swap01(drSyr))
          << b(z(row.at(cDRRate))) << b(sideAmount(drCd, drSyr))
          << b(!isZero(drCd) && !isZero(tax) ? tax : QStringLiteral("0")) << b(z(row.at(cCRKmk)))
          << b(z(row.at(cCRHjy))) << b(z(row.at(cCRBmn))) << b(crCd) << "0" << b(swap01(crSyr))
          << b(z(row.at(cCRRate))) << b(sideAmount(crCd, crSyr))
          << b(!isZero(crCd) && !isZero(tax) ? tax : QStringLiteral("0"));
        if (!m_extended) {
            QString remark = trimmed(row.at(cTky));
            if (!perAll)
                remark += QStringLiteral("　") + trimmed(row.at(cTrhkNm));
            f << padCut(b(remark), 80);
        } else {
            f << b(trimmed(row.at(cTky))) << (perAll ? QByteArray() : padCut(b(trimmed(row.at(cTrhkNm))), 30));
        }
    }
    c.written += 1;
    return joinFields(f);
}
