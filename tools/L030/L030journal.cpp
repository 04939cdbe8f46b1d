// The journal rows made from the slip work table, read once into memory
// (L030sum); their summary for the file; the creation history.

#include "base/CDecimal.h"
#include "platform/db/DbBackend.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStream.h"
#include "platform/db/DbValue.h"
#include "platform/db/TTmpMgr.h"
#include "platform/msg/TMsgMgr.h"
#include "tools/L030/L030proc.h"
#include "tools/L030/L030sum.h"
#include "tools/L030/L030work.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <map>

using namespace l030work;


// The journal rows are made from one plain reading of the slip work table;
// the settings they look up (patterns, account and department
// correspondences, accounts, classes) are few and read into memory first.
// A row whose account is missing, or whose partner name holds a double
// quote, is reported to the caller, one per call.

namespace
{

// The settings of journal generation, by key.
struct JournalSettings {
    struct Pattern {
        qint64 drKmk, drHjy, crKmk, crHjy, bmnSht;
    };
    struct Account {
        qint64 kmk, hjy;
    };
    struct TaxCodes {
        qint64 debit, credit;
    };
    QHash<qint64, Pattern> patterns; // by slip kind and detail kind
    std::map<qint64, QHash<QByteArray, Account>> accounts; // by kind, then partner code
    std::map<qint64, QHash<QByteArray, qint64>> departments; // by side, then source code
    QHash<qint64, TaxCodes> taxCodes; // by account and sub-account
    QHash<qint64, QByteArray> classes; // class codes by their number

    static qint64 pair(qint64 a, qint64 b) { return (a << 32) ^ (b & 0xffffffff); }

    template <typename T>
    static const T *find(const std::map<qint64, QHash<QByteArray, T>> &m, qint64 kind, QByteArrayView code)
    {
        const auto byKind = m.find(kind);
        if (byKind == m.end())
            return nullptr;
        // A view on the row's bytes: no copy for the look-up.
        const auto it = byKind->second.constFind(QByteArray::fromRawData(code.data(), code.size()));
        return it == byKind->second.constEnd() ? nullptr : &*it;
    }
};

// Tax code of a side from the account's code x (0 without one): adjusted by
// slip kind, detail kind and the row's tax kind.
qint64 sideTaxCode(qint64 x, qint64 sybt, qint64 ms, qint64 taxKb)
{
    const bool sales = sybt == 1 || sybt == 2, purchases = sybt == 4 || sybt == 5;
    if (x == 0 || (sales && (ms == 5 || ms == 6)))
        return 0;
    if (sales && ((ms >= 1 && ms <= 4) || ms == 7)) {
        if (taxKb == 3)
            return 13;
        if (taxKb == 4)
            return 14;
        if (taxKb == 5)
            return 0;
    }
    if (purchases && ms >= 1 && ms <= 5) {
        if (taxKb == 3 || taxKb == 4)
            return 24;
        if (taxKb == 5)
            return 0;
    }
    return x;
}

// Tax computation class of a side with tax code c: 3 without a code or for
// untaxed rows; a slip of a second-variant fill by its tax type; else by the
// side's split setting.
qint64 sideTaxClass(qint64 c, qint64 sybt, qint64 taxKb, qint64 tokurei, const L030_R1DATA &jkn, int taxMethod)
{
    const bool sales = sybt == 1 || sybt == 2, purchases = sybt == 4 || sybt == 5;
    if (c == 0 || (taxKb != 1 && taxKb != 2))
        return 3;
    if ((taxMethod / 1000 != 0 && sales) || ((taxMethod % 100) / 10 != 0 && purchases))
        return tokurei == 1 ? 3 : 2;
    if (sales)
        return jkn.iUrgNyknTaxSht != 0 ? 3 : 2;
    if (purchases)
        return jkn.iShirShhriTaxSht != 0 ? 3 : 2;
    return 2;
}

// Remark by slip kind and detail kind (UTF-8).
QByteArrayView remarkBytes(qint64 sybt, qint64 ms)
{
    if (ms < 1 || ms > 9 || sybt < 1 || sybt > 6)
        return QByteArrayView("");
    const int col = sybt <= 2 ? 0 : sybt == 3 ? 1 : sybt <= 5 ? 2 : 3;
    return QByteArrayView(kRemarks[ms - 1][col]);
}

} // namespace

bool TL030Proc::CreateSwkTmpTbl(const QString &dnpyTable, int &count, QString &err)
{
    if (!analyzeWorkTable(dnpyTable, err))
        return false;
    const auto n = scalarText(QStringLiteral("select count(*) from %1").arg(dnpyTable), {});
    count = (n ? n->toInt() : 0) + (m_workRows ? int(m_workRows->rows.size()) : 0);
    m_swkCount = count;
    m_insert.reset();
    m_insertTable.clear();
    m_journal.reset();
    m_swkSource = dnpyTable;
    m_passedOver.clear();
    return true;
}

void TL030Proc::CloseSwkSrc()
{
    m_swkSource.clear();
}

bool TL030Proc::MakeSwkTmpData(const L030_R1DATA &jkn, ErrDetails &details, QString &err)
{
    return makeSwkRows(jkn, 0, details, err);
}

bool TL030Proc::MakeSwkTmpData2(const L030_R1DATA &jkn, qint16 taxMethod, ErrDetails &details, QString &err)
{
    return makeSwkRows(jkn, taxMethod, details, err);
}

bool TL030Proc::makeSwkRows(const L030_R1DATA &jkn, int taxMethod, ErrDetails &details, QString &err)
{
    if (m_swkSource.isEmpty()) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    if (!m_journal && !readJournalRows(jkn, taxMethod, err))
        return false;
    // The rows to report, in the source's order (slip kind, detail kind,
    // slip, date): a name with a double quote ends the run; the first row of
    // a slip and detail kind without an account is reported, its other rows
    // pass with it.
    const L030JournalRows &rows = *m_journal;
    while (m_reportAt < m_reports.size()) {
        const int i = m_reports[m_reportAt++];
        const QString edp = rows.text(i, 0), kindText = rows.text(i, 3), name = rows.text(i, 19);
        if (name.contains(QLatin1Char('"'))) {
            details = { rows.text(i, 1), name, QString(), QString(), QString() };
            err = QStringLiteral("L030E_INVALID_NAME");
            return false;
        }
        const QString group = edp + QLatin1Char('/') + kindText + QLatin1Char('/') + rows.text(i, 4);
        if (group == m_passedOver)
            continue;
        m_passedOver = group;
        const int kind = kindText.toInt();
        const bool sales = kind <= 3, debit = rows.integer(i, 5) == 0;
        const bool perKind = debit ? kind == 3 : kind == 6;
        details = { edp, kindText,
            perKind ? (debit ? QStringLiteral("入金タブで得意先・明細区分別に科目")
                             : QStringLiteral("支払タブで仕入先・明細区分別に科目"))
                    : (sales ? QStringLiteral("売掛金科目") : QStringLiteral("買掛金科目")),
            sales ? QStringLiteral("得意先") : QStringLiteral("仕入先"), name };
        err = QStringLiteral("L030N_KAMOKU_UNMATCH");
        return false;
    }
    m_swkSource.clear();
    err = kReadEofCode;
    return false;
}

bool TL030Proc::readJournalRows(const L030_R1DATA &jkn, int taxMethod, QString &err)
{
    JournalSettings set;
    auto integer = [](const QSqlQuery &q, int i) { return q.value(i).toLongLong(); };
    auto bytes = [](const QSqlQuery &q, int i) { return q.value(i).toString().toUtf8(); };
    if (!selectRows(QStringLiteral("select iSwkSybt, iMsKbn, iDRKmkCd, iDRHjyKmkCd, iCRKmkCd, iCRHjyKmkCd,"
                                   " iBmnSht from SwkStt where iJknCd = 1"),
            {},
            [&](const QSqlQuery &q) {
                set.patterns.insert(JournalSettings::pair(integer(q, 0), integer(q, 1)),
                    { integer(q, 2), integer(q, 3), integer(q, 4), integer(q, 5), integer(q, 6) });
            },
            err)
        || !selectRows(QStringLiteral("select iUrgShirKbn, cCd, iKmkCd, iHjyKmkCd from KmkTaio where iJknCd = 1"), {},
            [&](const QSqlQuery &q) {
                set.accounts[integer(q, 0)].insert(bytes(q, 1), { integer(q, 2), integer(q, 3) });
            },
            err)
        || !selectRows(QStringLiteral("select iUrgShirKbn, cCd, iBmnCd from BmnTaio where iJknCd = 1"), {},
            [&](const QSqlQuery &q) { set.departments[integer(q, 0)].insert(bytes(q, 1), integer(q, 2)); }, err)
        || !selectRows(QStringLiteral("select iKmkCd, iHjKmkCd, iKrktTaxCd, iKshktTaxCd from KKmk"), {},
            [&](const QSqlQuery &q) {
                set.taxCodes.insert(
                    JournalSettings::pair(integer(q, 0), integer(q, 1)), { integer(q, 2), integer(q, 3) });
            },
            err))
        return false;
    // Department source of a side by its method: 1 the staff code, 2-4 the
    // code of the partner's classification 1-3, otherwise none.
    const int urgMethod = jkn.iUrgNyknBmnSht, shirMethod = jkn.iShirShhriBmnSht;
    auto byClass = [](int method) { return method >= 2 && method <= 4; };
    if ((byClass(urgMethod) || byClass(shirMethod))
        && !selectRows(QStringLiteral("select iMstKbnEDPNo, cMstKbnCd from MstKbn"), {},
            [&](const QSqlQuery &q) { set.classes.insert(integer(q, 0), bytes(q, 1)); }, err))
        return false;

    const int fmt = jkn.iSytrykKsk;
    const bool keeps10000 = fmt == 1 || fmt == 2 || fmt == 5 || fmt == 7 || fmt == 9 || fmt == 11;
    const bool drops10000 = fmt >= 3 && !keeps10000;
    const bool dayOfPeriodEnd = jkn.iSykHh == 2 || jkn.iSykHh == 3;

    std::array<L030JournalRows::Kind, L030JournalRows::kColumns> kinds;
    for (int c = 0; c < L030JournalRows::kColumns; ++c) {
        const QLatin1StringView type(kSwkColumns[c][1]);
        kinds[size_t(c)] = type.startsWith(QLatin1StringView("[money]")) ? L030JournalRows::Kind::Money
            : type.startsWith(QLatin1StringView("[datetime]"))          ? L030JournalRows::Kind::DateTime
            : type.contains(QLatin1StringView("char]"))                 ? L030JournalRows::Kind::Text
                                                                        : L030JournalRows::Kind::Int;
    }
    auto rows = std::make_unique<L030JournalRows>(kinds);
    rows->reserve(m_swkCount);
    enum { E, Day, Sybt, Ms, Cd, Nm, Kb1, Kb2, Kb3, Staff, Rate, TaxKb, Kngk, Gyk, User, Upd, Tokurei, Zei };
    L030JournalRows::Cell out[L030JournalRows::kColumns];
    // One row of the slip work table (numbers and amounts in v, the texts
    // given) into a journal row.
    auto addRow = [&](const std::array<qint64, 18> &v, QByteArrayView cd, QByteArrayView nm, QByteArrayView staff,
                      QByteArrayView updated) {
        const qint64 sybt = v[Sybt], ms = v[Ms], gyk = v[Gyk];
        const bool salesSide = sybt <= 3, reversed = gyk == 1;

        // Accounts of a side: the pattern's (the other side's on a reversed
        // row), else the correspondence per partner and detail kind (the
        // deposit debit, the payment credit) or per partner.
        const auto pattern = set.patterns.constFind(JournalSettings::pair(sybt, ms));
        const bool hasPattern = pattern != set.patterns.constEnd();
        const JournalSettings::Account *perPartner
            = JournalSettings::find(set.accounts, salesSide ? 1 : 2, cd);
        const JournalSettings::Account *perKind
            = JournalSettings::find(set.accounts, ms + (salesSide ? 10 : 30), cd);
        auto side = [&](bool debit) {
            JournalSettings::Account a { 0, 0 };
            if (hasPattern) {
                const bool drColumns = debit != reversed;
                a = drColumns ? JournalSettings::Account { pattern->drKmk, pattern->drHjy }
                              : JournalSettings::Account { pattern->crKmk, pattern->crHjy };
            }
            if (a.kmk != 0)
                return a;
            const JournalSettings::Account *c = sybt == (debit ? 3 : 6) ? perKind : perPartner;
            return c ? *c : JournalSettings::Account { 0, 0 };
        };
        const JournalSettings::Account dr = side(true), cr = side(false);

        // Department: by the pattern's setting, from the side's source code.
        const qint64 bmnSht = hasPattern ? pattern->bmnSht : 0;
        qint64 dept = 0;
        if (bmnSht == 1 || bmnSht == 2 || bmnSht == 3) {
            const int method = salesSide ? urgMethod : shirMethod;
            QByteArrayView source("");
            if (method == 1) {
                source = staff;
            } else if (byClass(method)) {
                const auto it = set.classes.constFind(v[size_t(Kb1 + method - 2)]);
                if (it != set.classes.constEnd())
                    source = *it;
            }
            // (Blanks only: as the engines' trim() sees it.)
            if (std::all_of(source.begin(), source.end(), [](char c) { return c == ' '; })) {
                dept = keeps10000 ? 10000 : 0;
            } else {
                const qint64 *b = JournalSettings::find(set.departments, salesSide ? 1 : 2, source);
                dept = b ? *b : 0;
                if (drops10000 && dept == 10000)
                    dept = 0;
            }
        }
        auto sideDept = [&](bool debit) {
            const qint64 own = debit != reversed ? 1 : 2;
            return bmnSht == own || bmnSht == 3 ? dept : 0;
        };
        auto taxCodes = [&](const JournalSettings::Account &a) {
            const auto it = set.taxCodes.constFind(JournalSettings::pair(a.kmk, a.hjy));
            return it == set.taxCodes.constEnd() ? JournalSettings::TaxCodes { 0, 0 } : *it;
        };
        const qint64 drTax = sideTaxCode(taxCodes(dr).debit, sybt, ms, v[TaxKb]);
        const qint64 crTax = sideTaxCode(taxCodes(cr).credit, sybt, ms, v[TaxKb]);
        const qint64 value = v[Zei] != 0 ? v[Zei] : v[Kngk];
        const bool negative = reversed || ((sybt == 1 || sybt == 2 || sybt == 4 || sybt == 5) && ms >= 2 && ms <= 4);
        const qint64 signedValue = negative ? -value : value;

        auto number = [&](int column, qint64 n) { out[column] = { n, {}, false }; };
        auto text = [&](int column, QByteArrayView t) { out[column] = { 0, t, t.isNull() }; };
        number(0, v[E]);
        text(1, cd);
        number(2, dayOfPeriodEnd ? jkn.iSykKknSry : v[Day]);
        number(3, sybt);
        number(4, ms);
        // The debit side's six columns from 5, the credit side's from 11.
        for (const bool debit : { true, false }) {
            const int at = debit ? 5 : 11;
            const JournalSettings::Account &a = debit ? dr : cr;
            const qint64 tax = debit ? drTax : crTax;
            number(at, a.kmk);
            number(at + 1, a.hjy);
            number(at + 2, sideDept(debit));
            number(at + 3, tax);
            number(at + 4, sideTaxClass(tax, sybt, v[TaxKb], v[Tokurei], jkn, taxMethod));
            number(at + 5, v[Rate]);
        }
        number(17, v[Zei] != 0 ? 0 : signedValue);
        text(18, remarkBytes(sybt, ms));
        text(19, nm);
        number(20, v[User]);
        text(21, updated);
        number(22, v[Zei] != 0 ? signedValue : 0);
        rows->add(out);
    };
    // The rows held in memory, then those of the table.
    auto view = [](const QByteArray &b) { return QByteArrayView(b.isNull() ? "" : b.constData(), b.size()); };
    if (m_workRows) {
        std::array<qint64, 18> v {};
        for (const L030WorkRows::Row &r : m_workRows->rows) {
            const L030WorkRows::Slip &h = m_workRows->slips[size_t(r.slip)];
            using H = L030WorkRows::Slip;
            v = { h.n[H::E], h.n[H::D], h.n[H::W], r.kind, 0, 0, h.n[H::K1], h.n[H::K2], h.n[H::K3], 0, r.rate,
                r.taxKb, r.amount, r.reverse, h.n[H::U], 0, 0, r.tax };
            addRow(v, view(h.partnerCd), view(h.partnerNm), view(h.staffCd),
                h.updatedNull ? QByteArrayView() : view(h.updated));
        }
    }
    const std::unique_ptr<DbRowStream> stream = DbRowStream::open(
        m_db, QStringLiteral("select %1 from %2").arg(columnList(kDnpyColumns, 18), m_swkSource), {}, &err);
    if (!stream)
        return false;
    std::array<qint64, 18> v {};
    while (stream->next()) {
        for (int c : { E, Day, Sybt, Ms, Kb1, Kb2, Kb3, Rate, TaxKb, Gyk, User, Tokurei })
            stream->integer(c, &v[size_t(c)]);
        for (int c : { Kngk, Zei }) {
            if (!stream->units(c, &v[size_t(c)])) {
                err = QStringLiteral("[SQLEXCEPT]%1: %2")
                          .arg(QLatin1StringView(kDnpyColumns[c][0]), QString::fromUtf8(stream->text(c)));
                return false;
            }
        }
        addRow(v, stream->text(Cd), stream->text(Nm), stream->text(Staff), stream->text(Upd));
    }
    if (!stream->error().isEmpty()) {
        err = stream->error();
        return false;
    }
    // A row without an account on a side is left out of the journal; it and
    // a partner name with a double quote are reported in the source's order.
    m_reports.clear();
    for (int i = 0; i < rows->size(); ++i) {
        const bool noAccount = rows->integer(i, 5) == 0 || rows->integer(i, 11) == 0;
        if (noAccount)
            rows->leaveOut(i);
        if (noAccount || rows->bytes(i, 19).contains('"'))
            m_reports.push_back(i);
    }
    std::stable_sort(m_reports.begin(), m_reports.end(), [&rows](int a, int b) {
        for (int c : { 3, 4, 0, 2 }) {
            if (rows->integer(a, c) != rows->integer(b, c))
                return rows->integer(a, c) < rows->integer(b, c);
        }
        return false;
    });
    m_reportAt = 0;
    m_journal = std::move(rows);
    return true;
}

// ---------------------------------------------------------------------------
// Summary and history

bool TL030Proc::OpenSwkSum(int mode, QString &err)
{
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    // Columns by their place among the journal columns.
    enum { E = 0, Cd = 1, Sybt = 3, Ms = 4, DrRate = 10, CrRate = 16 };
    const std::vector<int> L = { 5, 6, 7, 8, 9, 11, 12, 13, 14, 15 };
    std::vector<int> group;
    switch (mode) {
    case 1:
        group = { E, Sybt, Ms, DrRate, CrRate };
        break;
    case 2:
        group = { Cd, Sybt, Ms, DrRate, CrRate };
        break;
    case 3:
        group = { Sybt, Ms, DrRate, CrRate };
        break;
    case 99:
        group = { Sybt, E };
        break;
    default:
        break;
    }
    if (mode == 1 || mode == 2 || mode == 3)
        group.insert(group.end(), L.begin(), L.end());
    m_journal->summarise(group);
    return true;
}

bool TL030Proc::FetchSwkSum(L030SumRow &row, QString &err)
{
    err.clear();
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    if (!m_journal->nextSummary(row)) {
        err = kReadEofCode;
        return false;
    }
    return true;
}

void TL030Proc::CloseSwkSum() { }

bool TL030Proc::WriteKkoSwkSksRrk(QString &err)
{
    m_insert.reset();
    m_insertTable.clear();
    if (!m_journal) {
        err = QStringLiteral("[INTERNAL]");
        return false;
    }
    // One row per slip that gave a journal row (history kind by slip kind),
    // its rows' least updater and update time; a slip exported again keeps
    // its row with these values.
    enum { E = 0, Sybt = 3, User = 20, Updated = 21 };
    const L030JournalRows &rows = *m_journal;
    std::vector<std::pair<quint64, int>> kept; // (kind, slip) and row
    kept.reserve(size_t(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.isLeftOut(i)) {
            kept.push_back({ (quint64(l030::historyKind(int(rows.integer(i, Sybt)))) << 32)
                    | quint32(rows.integer(i, E)),
                i });
        }
    }
    // (Mostly in this order already.)
    if (!std::is_sorted(kept.begin(), kept.end()))
        std::sort(kept.begin(), kept.end());

    struct Drop {
        TTmpMgr *mgr;
        QString name;
        ~Drop()
        {
            if (!name.isEmpty())
                mgr->DeleteTmpTbl(name);
        }
    } drop { m_tmpMgr.get(), {} };
    QString &H = drop.name;
    if (!m_tmpMgr->GetTmpTblNm(H, err)
        || !m_tmpMgr->CreateTmpTbl(H,
            QStringLiteral("[iDnpyShbts] [int] NOT NULL, [iDnpyEDPNo] [int] NOT NULL, [iLstUpdU] [int] NOT NULL,"
                           " [dLstUpdDay] [datetime] NULL"),
            err))
        return false;
    {
        const std::unique_ptr<DbRowWriter> w = DbRowWriter::open(m_db, H,
            { QStringLiteral("iDnpyShbts"), QStringLiteral("iDnpyEDPNo"), QStringLiteral("iLstUpdU"),
                QStringLiteral("dLstUpdDay") },
            &err);
        if (!w)
            return false;
        for (size_t i = 0; i < kept.size();) {
            int user = kept[i].second, updated = kept[i].second;
            size_t j = i + 1;
            for (; j < kept.size() && kept[j].first == kept[i].first; ++j) {
                if (rows.compare(kept[j].second, user, User) < 0)
                    user = kept[j].second;
                // min() passes over NULL.
                if (rows.isNull(updated, Updated)
                    || (!rows.isNull(kept[j].second, Updated) && rows.compare(kept[j].second, updated, Updated) < 0))
                    updated = kept[j].second;
            }
            DbRowWriter::Value v[4];
            v[0].number = qint64(kept[i].first >> 32);
            v[1].number = rows.integer(kept[i].second, E);
            v[2].number = rows.integer(user, User);
            v[3].text = rows.bytes(updated, Updated);
            v[3].null = v[3].text.isNull();
            if (!w->add(v)) {
                err = w->error();
                return false;
            }
            i = j;
        }
        if (!w->finish()) {
            err = w->error();
            return false;
        }
    }
    // (The select's "where" keeps SQLite from reading "on conflict" as a join's "on".)
    return run(QStringLiteral("insert into KkoSwkSksRrk (iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay)"
                              " select iDnpyShbts, iDnpyEDPNo, iLstUpdU, dLstUpdDay from %1 where 1 = 1"
                              " on conflict (iDnpyShbts, iDnpyEDPNo) do update"
                              " set iLstUpdU = excluded.iLstUpdU, dLstUpdDay = excluded.dLstUpdDay")
                   .arg(H),
        {}, err);
}

bool TL030Proc::DeleteTmpTbls(const QString &dnpyTable, const QString &swkTable, QString &err)
{
    m_journal.reset();
    m_workRows.reset();
    m_reports.clear();
    m_insert.reset();
    m_insertTable.clear();
    if (!m_tmpMgr)
        return true;
    if (!dnpyTable.isEmpty())
        m_tmpMgr->DeleteTmpTbl(dnpyTable, err);
    if (!swkTable.isEmpty())
        m_tmpMgr->DeleteTmpTbl(swkTable, err);
    return true;
}
