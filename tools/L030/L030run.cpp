#include "tools/L030/L030run.h"

#include "tools/L030/L030proc.h"
#include "tools/L030/L030writer.h"

#include "platform/db/DbBackend.h"

#include <QDateTime>

TL030Run::TL030Run(TL030Proc &proc, IAccBridge *bridge)
    : m_proc(proc)
    , m_bridge(bridge)
{
}

bool TL030Run::step(int scale, const QString &text)
{
    return !m_progress || m_progress(scale, text);
}

L030RunResult TL030Run::Execute(const StKaisha &kaisha, const QString &path, bool direct)
{
    L030RunResult r;
    L030_R1DATA jkn;
    if (!m_proc.ReadKkoSwkSksJkn(jkn)) {
        r.err = QStringLiteral("0000E_NO_RECORD");
        return r;
    }
    if (direct && (!m_bridge || m_bridge->LoadBridgeDll() != 0)) {
        r.err = QStringLiteral("L030E_NOT_INSTALL");
        return r;
    }
    // The work tables stay in memory during the run: 64 MiB of page
    // cache instead of the default 2 MiB spilling to the file, where the
    // engine takes the setting.
    struct CacheGuard {
        QSqlDatabase db;
        int old;
        ~CacheGuard()
        {
            if (old != 0)
                DbBackend::of(db).setPageCache(db, old);
        }
    };
    const QSqlDatabase db = m_proc.database();
    const CacheGuard cache{ db, DbBackend::of(db).setPageCache(db, -64 * 1024) };
    QString dnpy; // the slip work table (the journal rows are held in memory)
    QString ignored;
    // The first fills' rows stay in memory for this run only.
    struct MemoryGuard {
        TL030Proc &proc;
        ~MemoryGuard() { proc.SetWorkRowsInMemory(false); }
    } memory { m_proc };
    m_proc.SetWorkRowsInMemory(true);
    DbTransaction tx = m_proc.Transaction();
    if (!tx.isActive()) {
        r.err = tx.errorText();
        return r;
    }
    // Every way out before the commit rolls the whole run back.
    auto fail = [&](bool cancelled = false) {
        m_proc.DeleteTmpTbls(dnpy, QString(), ignored);
        tx.rollback();
        r.ok = false;
        r.cancelled = cancelled;
        return r;
    };
    const bool extended = l030::outTypeExtended(jkn.outTypeIndex(), direct);
    if (!step(5, QStringLiteral("伝票抽出中...")) )
        return fail(true);
    if (!m_proc.CreateDnpyTmpTbl(dnpy, r.err))
        return fail();
    if (!step(10))
        return fail(true);
    const bool salesSecond = m_taxMethod / 1000 != 0;
    const bool purchaseSecond = (m_taxMethod % 100) / 10 != 0;
    if ((jkn.iKkUrDnpy == 1 || jkn.iKUrDnpy == 1)
        && !(salesSecond ? m_proc.MakeUrgTmpData2(dnpy, jkn, r.err) : m_proc.MakeUrgTmpData(dnpy, jkn, r.err)))
        return fail();
    if (!step(20))
        return fail(true);
    if (jkn.iNyknDnpy == 1 && !m_proc.MakeNyknTmpData(dnpy, jkn, r.err))
        return fail();
    if (!step(25))
        return fail(true);
    if ((jkn.iKkShirDnpy == 1 || jkn.iGnknShirDnpy == 1)
        && !(purchaseSecond ? m_proc.MakeShirTmpData2(dnpy, jkn, r.err) : m_proc.MakeShirTmpData(dnpy, jkn, r.err)))
        return fail();
    if (!step(30))
        return fail(true);
    if (jkn.iShhriDnpy == 1 && !m_proc.MakeShharTmpData(dnpy, jkn, r.err))
        return fail();
    if (!step(35))
        return fail(true);
    // Older editions were made for rates up to the class-2 rate. Today's
    // slips (10 %, reduced 8 %) are all above it, so the operator decides
    // whether the edition takes them; unasked, the run stops.
    if (jkn.outTypeIndex() < 26 && m_checkClass != 0) {
        QString err;
        if (m_proc.ChkTaxRate(m_checkClass, dnpy, err)) {
            QString rate;
            QString ignoredErr;
            const bool asked = err.isEmpty() && m_askRate
                && m_proc.GetTaxRate(QString::number(m_checkClass), QString(), ignoredErr, rate) && m_askRate(rate);
            if (!asked) {
                r.err = err.isEmpty() ? QStringLiteral("L030E_MISMATCH_TAXRATE") : err;
                return fail();
            }
        }
    }
    if (!step(40, QStringLiteral("形式変換中...")))
        return fail(true);

    int count = 0;
    if (!m_proc.CreateSwkTmpTbl(dnpy, count, r.err))
        return fail();
    TL030Proc::ErrDetails details;
    // One answer holds for the whole run: once the operator chose to go on,
    // every other slip part without an account is left out unasked.
    bool leaveOut = false;
    for (int done = 0;; ++done) {
        const bool made = m_taxMethod != 0 ? m_proc.MakeSwkTmpData2(jkn, qint16(m_taxMethod), details, r.err)
                                           : m_proc.MakeSwkTmpData(jkn, details, r.err);
        if (!made) {
            if (r.err == QLatin1String("0-0-Z000N_READ_EOF"))
                break;
            const bool unmatched = r.err == QLatin1String("L030N_KAMOKU_UNMATCH");
            if (!(unmatched && leaveOut)) {
                r.details = details;
                leaveOut = unmatched && m_ask && m_ask(details);
                if (!leaveOut)
                    return fail();
            }
        }
        if (done % 2000 == 0 && !step(44 + (count > 0 ? 32 * done / count : 0)))
            return fail(true);
    }
    r.err.clear();
    m_proc.CloseSwkSrc();
    if (!step(80, QStringLiteral("仕訳集計中...")))
        return fail(true);

    // The lines go to a temporary file beside the target; it takes the
    // target's name only after the commit.
    TL030JournalFile file(path);
    if (!file.open()) {
        r.err = QStringLiteral("L030E_SIWAKE_NOTOPEN");
        return fail();
    }
    if (!m_proc.OpenSwkSum(jkn.iSykHh, r.err))
        return fail();
    TL030Writer writer(jkn, kaisha, extended, [this](const QString &day) {
        QString err, rate;
        return m_proc.GetTaxRate(QString(), day, err, rate) ? rate : QString();
    });
    if (!file.write(writer.header(m_appVersion, QDateTime::currentDateTime()))) {
        r.err = QStringLiteral("[INTERNAL]");
        return fail();
    }
    TL030Writer::Counters c;
    L030SumRow row;
    QByteArray line;
    while (m_proc.FetchSwkSum(row, r.err)) {
        if (!writer.line(row, c, line)) {
            // A name the file cannot hold would reach the product as "?".
            r.err = QStringLiteral("L030E_INVALID_NAME");
            r.details = { TL030Writer::partnerCode(row), TL030Writer::partnerName(row), {}, {}, {} };
            return fail();
        }
        if (!line.isEmpty() && !file.write(line)) {
            r.err = QStringLiteral("[INTERNAL]");
            return fail();
        }
        if (c.written == 1 && !line.isEmpty())
            r.firstSlipNo = c.slipNo;
    }
    if (r.err != QLatin1String("0-0-Z000N_READ_EOF"))
        return fail();
    r.err.clear();
    m_proc.CloseSwkSum();
    r.count = c.written;
    r.lastSlipNo = c.slipNo;
    if (r.count == 0) {
        r.err = QStringLiteral("0000E_DATA_ZERO");
        return fail();
    }
    // The file goes to the disk while the server writes the history; both
    // are done before the commit.
    if (!file.startFinish()) {
        r.err = QStringLiteral("[INTERNAL]");
        return fail();
    }
    if (!step(95, QStringLiteral("仕訳作成履歴記録中...")))
        return fail(true);
    if (!m_proc.WriteKkoSwkSksRrk(r.err))
        return fail();
    if (!file.finish()) {
        r.err = QStringLiteral("[INTERNAL]");
        return fail();
    }
    jkn.iSwkSksKns = r.count;
    if (jkn.iDnpyNoFbnHh == 3)
        jkn.iKsDnpyNo = r.lastSlipNo + 1;
    if (!m_proc.UpdateKkoSwkSksJkn(jkn, 1, r.err))
        return fail();
    r.err.clear();
    m_proc.DeleteTmpTbls(dnpy, QString(), ignored);
    dnpy.clear();
    if (!step(98))
        return fail(true);
    // From here on nothing asks to stop. The product takes the file before
    // the commit, under its temporary name; the target keeps the previous
    // file until the commit has succeeded.
    if (direct) {
        QString resultFile;
        if (m_bridge->SetSwkData(file.pendingPath(), resultFile) != 0) {
            r.err = QStringLiteral("L030E_FORWARD_ACCDATA");
            return fail();
        }
    }
    if (!m_proc.Commit(tx, r.err)) {
        r.ok = false;
        return r;
    }
    if (!file.publish()) {
        r.err = QStringLiteral("L030E_SIWAKE_NOTOPEN");
        return r;
    }
    step(100);
    r.ok = true;
    return r;
}
