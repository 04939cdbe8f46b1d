// Header, footer, addressee and payment-slip fields of the sales forms.

#include "daily/D040/D040prn.h"

#include "daily/D040/D040prnutil.h"

#include "base/CDecimal.h"
#include "platform/bizobj/TFurikomiCode.h"
#include "platform/managers/TCmpMgr.h"
#include "platform/managers/TFurikomiSetting.h"
#include "platform/print/TPrtHelper.h"
#include "platform/print/TPrtMgr.h"
#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "platform/managers/TDateHpr.h"

using namespace d040prn;

// ---------------------------------------------------------------------------
// Addressee texts

int TD040Prn::party(short kind, const StPrnUrgDnpyInfo &h) const
{
    // Decides whose data fills the addressee block; the GetAteSaki methods build on this answer.
    // -1 means no addressee, and they then print nothing, except GetAteSakiKsh for kind 5.
    switch (kind) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        // A receipt goes to the billing customer only when skyRyoshusho is set, otherwise to the
        // customer.
        return m_info.skyRyoshusho ? 1 : 0;
    case 3:
        return (h.iHssskEDPNo != 0 && m_info.hssskNhnsh) ? 2 : 0;
    // On a goods receipt bpnTkskRight comes first: the own company is then the addressee, whatever
    // the ship-to settings say. SetHeaderData flips this flag for a moment to get the opposite
    // party.
    case 4:
        if (m_info.bpnTkskRight)
            return 3;
        return (h.iHssskEDPNo != 0 && m_info.hssskBpn) ? 2 : 0;
    default:
        return -1;
    }
}

QString TD040Prn::partyValue(
    short kind, const StPrnUrgDnpyInfo &h, const char *tkskColumn, const char *hssskColumn)
{
    // A name's place in these lists is the column number handed to master(), and other methods use
    // the same numbers directly, such as 7 for cKsh. Inserting or reordering names would shift
    // what is read.
    static const QStringList tksk = { "iTkskEDPNo", "cTkskCd", "cPostNo", "cAddress1", "cAddress2",
        "cTkskTntshNm", "cShzkNm", "cKsh", "cTkskFChr1", "cTkskFChr2", "cTtsDnpyKgyCd", "iTaxKsnTmng" };
    static const QStringList hsssk = { "iHssskEDPNo", "cHssskCd", "cPostNo", "cAddress1", "cAddress2",
        "cHssskTntshNm", "cShzkNm", "cKsh", "cHssskFChr1", "cHssskFChr2" };
    const int who = party(kind, h);
    QString v, err; // a failed or empty master read prints nothing
    if (who == 0 || who == 1) {
        // A name that is not in the list gives -1 and prints nothing.
        const int col = int(tksk.indexOf(QString::fromLatin1(tkskColumn)));
        if (col >= 0)
            v = master('T', long(who == 0 ? h.iTkskEDPNo : h.iSkyTkskEDPNo), short(col));
    } else if (who == 2) {
        const int col = int(hsssk.indexOf(QString::fromLatin1(hssskColumn)));
        if (col >= 0)
            v = master('H', long(h.iHssskEDPNo), short(col));
    }
    return v.trimmed();
}

QString TD040Prn::GetAteSakiAddress(short kind, short item, const StPrnUrgDnpyInfo &h, const StCMP &cmp)
{
    const char *col = item == 0 ? "cPostNo" : item == 1 ? "cAddress1" : "cAddress2";
    const int who = party(kind, h);
    // The own company's address comes from the company data, not a master. jshInfo switches the
    // whole block, postNo and address their own items.
    if (who == 3) {
        if (!m_info.jshInfo)
            return QString();
        if (item == 0)
            return m_info.postNo ? cmp.cPostNo.trimmed() : QString();
        if (!m_info.address)
            return QString();
        return (item == 1 ? cmp.cAddress1 : cmp.cAddress2).trimmed();
    }
    return who < 0 ? QString() : partyValue(kind, h, col, col);
}

void TD040Prn::GetAteSakiName(short kind, const StPrnUrgDnpyInfo &h, QString &line1, QString &line2)
{
    line1.clear();
    line2.clear();
    const int who = party(kind, h);
    // The own company's names are the two lines of the print conditions; index 2 suppresses them
    // and leaves both lines empty.
    if (who == 3) {
        if (m_info.jshInfo && m_info.jshNmIndex != 2) {
            line1 = m_info.jshNm1;
            line2 = m_info.jshNm2;
        }
        return;
    }
    if (who < 0)
        return;
    const QString name = who == 0 ? h.cTkskNm : who == 1 ? h.cSkyTkskNm : h.cHssskNm;
    // Other parties' names come from the slip header, not the master, and are split at 40 bytes.
    const auto p = SplitBytes(name, 40);
    line1 = p.first;
    line2 = p.second;
}

QString TD040Prn::GetAteSakiShzk(short kind, const StCMP &cmp, const StPrnUrgDnpyInfo &h)
{
    const int who = party(kind, h);
    // The own company has no department to show, so its telephone and fax numbers take that place.
    // A number prints only if it is switched on and filled in.
    if (who == 3) {
        const QString t = cmp.cTelNo.trimmed(), f = cmp.cFaxNo.trimmed();
        if (!m_info.jshInfo)
            return QString();
        if (m_info.telNo && m_info.faxNo && !t.isEmpty() && !f.isEmpty())
            return QStringLiteral("TEL:%1　FAX:%2").arg(t, f);
        if (m_info.telNo && !t.isEmpty())
            return QStringLiteral("TEL:%1").arg(t);
        if (m_info.faxNo && !f.isEmpty())
            return QStringLiteral("FAX:%1").arg(f);
        return QString();
    }
    // Receipts carry neither a department nor, in GetAteSakiTntsh, a contact person.
    if (who < 0 || kind == 2)
        return QString();
    return partyValue(kind, h, "cShzkNm", "cShzkNm");
}

QString TD040Prn::GetAteSakiTntsh(short kind, const StPrnUrgDnpyInfo &h)
{
    const int who = party(kind, h);
    if (who == 3) {
        // For the own company this is the staff member named on the slip, read from the staff
        // master.
        if (!m_info.jshInfo || !m_info.tntshNm)
            return QString();
        const QString v = master('N', long(h.iJshTntshEDPNo), 2);
        return v.trimmed();
    }
    if (who < 0 || kind == 2 || !m_info.tkskTntsh)
        return QString();
    return partyValue(kind, h, "cTkskTntshNm", "cHssskTntshNm");
}

QString TD040Prn::GetAteSakiKsh(short kind, const StPrnUrgDnpyInfo &h)
{
    QString v, err;
    // Kind 5 has no party, yet the payment slip still needs this text for its payer, so it is read
    // straight from the billing customer.
    if (kind == 5) {
        v = master('T', long(h.iSkyTkskEDPNo), 7);
        return v.trimmed();
    }
    // With the own company as addressee, the text still comes from the ship-to or customer master.
    if (party(kind, h) == 3) {
        if (h.iHssskEDPNo != 0 && m_info.hssskBpn)
            v = master('H', long(h.iHssskEDPNo), 7);
        else
            v = master('T', long(h.iTkskEDPNo), 7);
        return v.trimmed();
    }
    return partyValue(kind, h, "cKsh", "cKsh");
}

QString TD040Prn::GetAteSakiFChr(short kind, short spare, const StPrnUrgDnpyInfo &h)
{
    if (kind == 2 || party(kind, h) == 3 || party(kind, h) < 0)
        return QString();
    return spare == 0 ? partyValue(kind, h, "cTkskFChr1", "cHssskFChr1")
                      : partyValue(kind, h, "cTkskFChr2", "cHssskFChr2");
}

// ---------------------------------------------------------------------------
// Dates

QString TD040Prn::dateFull(int d, int style)
{
    // Month and day are padded with spaces: 20240405 gives "2024年 4月 5日". Style 1 gives the era
    // date; anything else, or a failed conversion, gives empty text.
    if (style == 2)
        return QString::asprintf("%4d年%2d月%2d日", d / 10000, d / 100 % 100, d % 100);
    if (style == 1) {
        QString out;
        if (m_dateHpr->ConvWareki(out, d, 3))
            return out;
    }
    return QString();
}

QString TD040Prn::dateYear(int d, int style)
{
    if (style == 2)
        return QString::asprintf("%4d", d / 10000);
    // The era year is cut from the full era date just before "年"; without that character the whole
    // text is kept.
    if (style == 1) {
        QString out;
        if (m_dateHpr->ConvWareki(out, d, 3)) {
            const qsizetype y = out.indexOf(QStringLiteral("年"));
            return y < 0 ? out : out.left(y);
        }
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Header

bool TD040Prn::SetHeaderData(short part, short row, long page, QString &errText)
{
    // Order matters throughout this method: PrintHeader writes whole field groups first, and the
    // later steps blank or replace single fields in them. Moving a blank before its PrintHeader
    // call would let the value back in.
    const short kind = GetLayoutKind(part);
    StCMP cmp;
    if (!m_sales->GetCmpData(cmp)) {
        errText = QStringLiteral("0000E_CANT_READ_USERINFO");
        return false;
    }
    const prtform::SlipLayout &slip = Layout().slip;
    const int entryNo = SheetEntry(page, part);
    StD040PrnPage cur, next;
    QString err;
    // A part without a page entry is left empty and counts as success, as on the last sheet of a
    // two-up run with an odd number of entries.
    if (!GetPageInfo(short(entryNo), cur, err))
        return true;
    // next keeps slip number 0 on two-up sheets and on the last entry, so the slip counts as
    // ending there.
    if (!IsTwoUp() && entryNo != m_run.Count()) {
        if (!GetPageInfo(short(entryNo + 1), next, err))
            return true;
    }
    // A payment slip beside a slip that goes on to the next page is left blank.
    const bool payPart = isPayPart(part);
    const bool agency = slip.payment == u"agency" || slip.payment == u"barcode";
    const auto set
        = [&](int group, int item, const QString &text) { setField(part, 1, row, group, item, text); };
    // Only the last page of a slip carries a usable payment slip. On earlier pages agency forms
    // get asterisks in the eight amount boxes, and nothing else is written to the part.
    if (payPart && next.lEDPNo == cur.lEDPNo) {
        if (agency)
            for (int item = 80466; item <= 80473; ++item) {
                set(1, item, QStringLiteral("*"));
                set(2, item, QStringLiteral("*"));
            }
        return true;
    }
    StPrnUrgDnpyInfo h;
    if (!readHeader(cur.lEDPNo, h, errText))
        return false;
    const bool payOnly = slip.style == u"pay";
    const QStringList g51 = { QStringLiteral("51") };
    if (m_info.jshInfo && !m_mgr->PrintHeader(1, QString(), QString(), row, part, &g51, errText))
        return false;
    if (!payOnly && !isUnified() && m_info.jshInfo && m_info.jshKouzaEDPNo != 0) {
        long edp = m_info.jshKouzaEDPNo;
        // The account code shares the cache of the master columns, the "K" prefix marking its key:
        // account 12 is kept as "K12".
        const QString id = QStringLiteral("K%1").arg(edp);
        QString kcode = m_masters.value(id);
        // The test is for the key, not for a filled value, so an account without a code is also
        // remembered and not read again for each part.
        if (!m_masters.contains(id)) {
            QString kerr;
            (void)m_sales->ReadJshKouza(0, edp, kerr);
            kcode = m_sales->ReadJshKouza(3, edp, kerr);
            (void)m_sales->ReadJshKouza(0, edp, kerr);
            // An empty code stops the page only with a real error; an end marker just means there
            // is nothing to print.
            if (kcode.isEmpty() && !kerr.isEmpty() && kerr != Eof()) {
                errText = kerr;
                return false;
            }
            m_masters.insert(id, kcode);
        }
        const QStringList g52 = { QStringLiteral("52") };
        if (!kcode.isEmpty() && !m_mgr->PrintHeader(2, kcode, QString(), row, part, &g52, errText))
            return false;
    }
    // The ten entries assign field groups to the slip header's blocks and differ by form. The
    // later blanks rely on them: 20001 is cleared in group 53 on ordinary forms but in group 52 on
    // unified ones.
    QStringList g19;
    if (payPart)
        g19 = { "53", "0", "0", "0", "0", "0", "0", "0", "0", "55" };
    else if (isUnified())
        g19 = { "52", "53", "0", "0", "0", "0", "0", "0", "55", "54" };
    else
        g19 = { "53", "54", "0", "0", "0", "0", "0", "0", "56", "55" };
    if (!m_mgr->PrintHeader(19, QString::number(h.iUrgEDPNo), QString(), row, part, &g19, errText))
        return false;

    // A payment part belongs to no family, so it skips the addressee block and the family branches
    // and is filled by setFurikomiData instead.
    const bool famA = !payPart && slip.style == u"A";
    const bool famB = !payPart && slip.style == u"B";
    const bool famC = !payPart && slip.style == u"C";
    const bool famD = !payPart && slip.style == u"D";
    if (famA || famB || famC || famD) {
        StATESAKIINFO a;
        a.cPostNo = GetAteSakiAddress(kind, 0, h, cmp);
        a.cAddress1 = GetAteSakiAddress(kind, 1, h, cmp);
        a.cAddress2 = GetAteSakiAddress(kind, 2, h, cmp);
        QString n1, n2;
        GetAteSakiName(kind, h, n1, n2);
        // A name in two parts goes into the one name field with a line break between them.
        a.cName = n2.isEmpty() ? n1 : n1 + QLatin1Char('\n') + n2;
        a.cShzk = GetAteSakiShzk(kind, cmp, h);
        a.cTntsh = GetAteSakiTntsh(kind, h);
        a.cKsh = GetAteSakiKsh(kind, h);
        // The page goes on without the addressee block; a refusal is only logged.
        QString aerr;
        if (!m_mgr->PrintAteSaki(0, a, part, row, 1, m_info.kshKotei, aerr))
            qCWarning(lcDaily) << "D040 print: addressee block not written:" << aerr;
        set(1, 80567, GetAteSakiFChr(kind, 0, h));
        set(1, 80568, GetAteSakiFChr(kind, 1, h));
    }

    // Own-company blanks, lines, addressee code, billing date, ship-to note.
    const auto ownBlanks = [&](bool extraStaff) {
        // These fields were filled by the PrintHeader calls above; writing empty text takes back
        // what the conditions switch off.
        if (!m_info.jshInfo || !m_info.postNo)
            set(51, 1002, QString());
        if (!m_info.jshInfo || !m_info.address) {
            set(51, 3005, QString());
            set(51, 3006, QString());
        }
        if (!m_info.dnpyNo)
            set(53, 20001, QString());
        if (!m_info.jshInfo || !m_info.tntshNm || extraStaff)
            set(53, 1010, QString());
    };
    const auto ownNames = [&] {
        if (m_info.jshInfo && m_info.jshNmIndex != 2) {
            set(1, 80492, m_info.jshNm1);
            set(1, 80493, m_info.jshNm2);
        }
    };
    const auto ownTel = [&] {
        if (!m_info.jshInfo)
            return;
        if (m_info.telNo && !cmp.cTelNo.trimmed().isEmpty())
            set(1, 80494, QStringLiteral("TEL:") + cmp.cTelNo.trimmed());
        if (m_info.faxNo && !cmp.cFaxNo.trimmed().isEmpty())
            set(1, 80495, QStringLiteral("FAX:") + cmp.cFaxNo.trimmed());
    };
    const auto addresseeCode = [&] {
        QString v, e;
        // Delivery notes and goods receipts use the ship-to code only when there is a ship-to and
        // its switch is on, otherwise the customer's. Unlike party(), this ignores bpnTkskRight. A
        // receipt matches no case, so its field is written empty.
        if (kind == 0
            || ((kind == 3 || kind == 4)
                && !(h.iHssskEDPNo != 0 && (kind == 3 ? m_info.hssskNhnsh : m_info.hssskBpn))))
            v = master('T', long(h.iTkskEDPNo), 1);
        else if (kind == 1)
            v = master('T', long(h.iSkyTkskEDPNo), 1);
        else if (kind == 3 || kind == 4)
            v = master('H', long(h.iHssskEDPNo), 1);
        set(1, 80505, v.trimmed());
    };
    int billDay = 0;
    // The same choice as in SetFooterData: index 1 takes the slip's day, other values below 3 the
    // entered day. A result of 0 prints no date.
    if (m_info.skyDayIndex < 3)
        billDay = m_info.skyDayIndex == 1 ? h.iUrgDnpyDay : m_info.ninniSkyDay;
    const int style = cmp.iDayHyjKb;
    const auto shipNote = [&] {
        if (m_info.hssskRangai && h.iHssskEDPNo != 0)
            set(1, 80506, QStringLiteral("%1　様納品分").arg(h.cHssskNm));
    };
    if (famA) {
        ownBlanks(false);
        ownNames();
        ownTel();
        addresseeCode();
        if (billDay > 0)
            set(1, 80504, dateFull(billDay, style));
        shipNote();
    } else if (famB) {
        ownBlanks(false);
        ownNames();
        ownTel();
        // In this family only the customer's copy shows the addressee code and the ship-to note.
        if (kind == 0)
            addresseeCode();
        // Here group 1 holds the full date and groups 2 to 4 the year, month and day; families C
        // and D put the year in group 1 instead.
        if (billDay > 0) {
            set(1, 80504, dateFull(billDay, style));
            set(2, 80504, dateYear(billDay, style));
            set(3, 80504, QString::asprintf("%2d", billDay / 100 % 100));
            set(4, 80504, QString::asprintf("%2d", billDay % 100));
        }
        if (kind == 0)
            shipNote();
        // The receipt amount appears only on the slip's last page. 12,300 yen becomes "\12,300-"
        // in group 1, with the DelComma form of it in group 2.
        if (kind == 2 && next.lEDPNo != cur.lEDPNo) {
            const QString a
                = QStringLiteral("\\") + TPrtMgr::EditComma(Yen(h.mTtlKngk), 80552) + QStringLiteral("-");
            set(1, 80552, a);
            set(2, 80552, DelComma(a));
            const qint64 tax = h.mZnkTaxTtl + h.mZkmTaxTtl + h.mChsTaxTtl;
            // A tax of zero prints only when taxZero asks for it.
            if (tax != 0 || m_info.taxZero) {
                const QString t = TPrtMgr::EditComma(Yen(tax), 80553) + QStringLiteral("-");
                set(1, 80553, t);
                set(2, 80553, DelComma(t));
            }
        }
        if (m_info.tkyIndex != 3)
            set(1, 80551, m_info.tkyIndex == 1 ? h.cTky : m_info.tkyIndex == 2 ? m_info.ninniTky : QString());
        if (kind == 2 && m_info.jshInfo && m_info.tntshNm) {
            const QString v = master('N', long(h.iJshTntshEDPNo), 2);
            set(1, 1010, QStringLiteral("担当者：") + v.trimmed());
        }
    } else if (famC || famD) {
        const bool right = m_info.bpnTkskRight != 0;
        ownBlanks(famD && kind == 4 && right);
        // The own company is the addressee here, so its account fields in group 52, which the
        // PrintHeader(2) call was given, are blanked.
        if (famD && kind == 4 && right)
            for (int item : { 1074, 3189, 1123, 1134, 1079, 1080, 1124, 1125 })
                set(52, item, QString());
        addresseeCode();
        if (billDay > 0) {
            set(1, 80504, dateYear(billDay, style));
            set(2, 80504, QString::asprintf("%2d", billDay / 100 % 100));
            set(3, 80504, QString::asprintf("%2d", billDay % 100));
        }
        if (famC) {
            ownNames();
            ownTel();
            if (slip.shipNote)
                shipNote();
        } else {
            if (kind == 4) {
                // The flag is flipped so that the same GetAteSaki methods return the other party
                // of the goods receipt, the one not in the addressee block. It must be restored
                // below, since later parts read it; a return added in between would leave it
                // reversed.
                m_info.bpnTkskRight = right ? 0 : 1;
                QString n1, n2;
                GetAteSakiName(kind, h, n1, n2);
                int g = 0;
                // g counts only the lines that hold text, so names and department follow each
                // other without a gap.
                for (const QString &n : { n1, n2 })
                    if (!n.isEmpty())
                        set(++g, 80554, n);
                const int names = g;
                bool dept = false;
                if (right) {
                    const QString d = GetAteSakiShzk(kind, cmp, h);
                    if (!d.isEmpty()) {
                        set(++g, 80554, d);
                        dept = true;
                    }
                }
                set(1, 80555, GetAteSakiAddress(kind, 0, h, cmp));
                set(1, 80556, GetAteSakiAddress(kind, 1, h, cmp));
                set(1, 80557, GetAteSakiAddress(kind, 2, h, cmp));
                // Without a department line the ksh text goes beside the last name line, using
                // that line's number as its group.
                if (right && !dept && names > 0)
                    set(names, 80559, GetAteSakiKsh(kind, h));
                // Puts the flag back before anything else asks for the party.
                m_info.bpnTkskRight = right ? 1 : 0;
            }
            // On a goods receipt addressed to the own company, GetAteSakiShzk has already put the
            // telephone numbers into the addressee block.
            if (kind != 4 || !right)
                ownTel();
            if (kind != 4)
                ownNames();
        }
    } else if (isUnified()) {
        if (!m_info.dnpyNo)
            set(52, 20001, QString());
        if (m_info.jshInfo && m_info.jshNmIndex != 2) {
            set(1, 80530, m_info.jshNm1);
            // The first own name is written whole in group 1 and split at 20 bytes into groups 3
            // and 4; group 2 holds the second name.
            const auto p = SplitBytes(m_info.jshNm1, 20);
            set(3, 80530, p.first);
            set(4, 80530, p.second);
            set(2, 80530, m_info.jshNm2);
        }
        // Unified forms choose their addressee by hssskTouitsu alone, without party(). Columns 2,
        // 3, 4 and 7 mean the same in both tables, so the branches differ only in the table
        // letter.
        const bool ship = m_info.hssskTouitsu && h.iHssskEDPNo != 0;
        QString post, a1, a2, ksh;
        const long key = ship ? h.iHssskEDPNo : h.iTkskEDPNo;
        if (ship) {
            post = master('H', key, 2);
            a1 = master('H', key, 3);
            a2 = master('H', key, 4);
            ksh = master('H', key, 7);
        } else {
            post = master('T', key, 2);
            a1 = master('T', key, 3);
            a2 = master('T', key, 4);
            ksh = master('T', key, 7);
        }
        const QString name = ship ? h.cHssskNm : h.cTkskNm;
        set(1, 80531, name);
        const auto np = SplitBytes(name, 30);
        set(2, 80531, np.first);
        set(3, 80531, np.second);
        set(1, 80533, post.trimmed());
        set(1, 80534, a1.trimmed());
        set(1, 80535, a2.trimmed());
        set(1, 80558, ksh.trimmed());
        // The ship-to name is also written on its own, even when the customer is the addressee.
        const auto sp = SplitBytes(h.cHssskNm, 30);
        set(1, 80569, sp.first);
        set(1, 80570, sp.second);
        if (billDay > 0) {
            int y = billDay;
            // Six digits as in the footer: 20240405 becomes 240405 in group 1, then 24, 04 and 05
            // in groups 2 to 4. Style 1 uses the era date with its slashes removed.
            if (style == 2)
                y = billDay % 1000000;
            else if (style == 1) {
                QString w;
                if (m_dateHpr->ConvWareki(w, billDay, 1))
                    y = w.remove(QLatin1Char('/')).toInt();
            }
            set(1, 80532, QString::asprintf("%06d", y));
            set(2, 80532, QString::asprintf("%02d", y / 10000 % 100));
            set(3, 80532, QString::asprintf("%02d", y / 100 % 100));
            set(4, 80532, QString::asprintf("%02d", y % 100));
        }
        const QString ttc = master('T', long(h.iTkskEDPNo), 10);
        // The customer's code from column 10 is split after three bytes: "123456" goes out as
        // "123" and "456".
        const auto tp = SplitBytes(ttc.trimmed(), 3);
        set(1, 13038, tp.first);
        set(2, 13038, tp.second);
    }
    // Runs after PrintHeader(19), because it blanks the slip number that call may have written.
    if (payPart)
        setFurikomiData(part, row, kind, h, cmp, errText);
    if (slip.stub) {
        if (m_info.dnpyNo)
            set(1, 80574, h.cUrgDnpyNo);
        if (m_info.ryoshuHikae)
            set(1, 99021, QStringLiteral("（控）"));
        // With ryoshuHikae set, part 1 goes without the revenue stamp caption; the other parts
        // keep it.
        if (!m_info.ryoshuHikae || part != 1)
            set(1, 99022, QStringLiteral("収入印紙"));
    }
    // Replaces the address in group 55, which PrintHeader(19) was given, with the one from the
    // conditions and empties its postal code, so it has to come after that call.
    if (agency && m_info.noIraininAddr) {
        set(55, 1002, QString());
        set(55, 13007, m_info.address1);
        set(55, 13008, m_info.address2);
    }
    // An end marker from a reader counts as success here, but unlike in SetFooterData it stays in
    // errText.
    return errText.isEmpty() || errText == Eof();
}
