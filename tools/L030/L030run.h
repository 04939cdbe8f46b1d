#pragma once
// One journal creation run, all or nothing.
//
// Inside one transaction of the engine's connection: the slip work table and
// its fills, the tax-rate check, the journal rows, the summarised lines
// written to a temporary file beside the target, the creation history and
// the conditions' run record (count, next start number). The transaction
// commits only when every step succeeded (and, for a direct transfer, the
// accounting product took the file), and only then does the file replace
// the target; otherwise the transaction is rolled back and the target keeps
// the previous file, so a failed or cancelled run leaves no history that
// would skip its slips next time and no half file under the final name.
//
// A partner name with a character CP932 cannot hold stops the run with
// "L030E_INVALID_NAME" (details [0] code, [1] name) instead of reaching the
// product as "?".

#include "tools/L030/L030types.h"

#include <QString>

#include <array>
#include <functional>

class TL030Proc;

// The accounting product's bridge for a direct transfer. The shipped
// implementation answers "not installed"; tests use a fake.
class IAccBridge
{
public:
    virtual ~IAccBridge() = default;
    // 0 when the product's bridge can be used.
    virtual int LoadBridgeDll() = 0;
    // Hands the journal file over; 0 when the product took it.
    virtual int SetSwkData(const QString &path, QString &resultFile) = 0;
    virtual int CloseAccData() = 0;
};

class TNoAccBridge : public IAccBridge
{
public:
    int LoadBridgeDll() override { return -1; }
    int SetSwkData(const QString &, QString &) override { return -1; }
    int CloseAccData() override { return 0; }
};

struct L030RunResult {
    bool ok = false;
    bool cancelled = false;
    QString err; // message code or error text
    std::array<QString, 5> details; // of a missing account
    int count = 0; // journal lines written
    int firstSlipNo = 0;
    int lastSlipNo = 0;
};

class TL030Run
{
public:
    // Progress 0 to 100 with a text (empty: keep); false asks to stop.
    using Progress = std::function<bool(int scale, const QString &text)>;
    // Asked when an account is missing; true goes on without that slip part.
    using AskContinue = std::function<bool(const std::array<QString, 5> &details)>;

    TL030Run(TL030Proc &proc, IAccBridge *bridge = nullptr);

    void setProgress(Progress p) { m_progress = std::move(p); }
    void setAskContinue(AskContinue a) { m_ask = std::move(a); }
    // Asked when an older format meets rates above its class's rate (the
    // rate in percent); true writes them anyway. Without it the run stops.
    using AskTaxRate = std::function<bool(const QString &rate)>;
    void setAskTaxRate(AskTaxRate a) { m_askRate = std::move(a); }
    void setAppVersion(const QString &v) { m_appVersion = v; }
    // Tax-rate class whose rate the older formats may not exceed (2); 0: no check.
    void setTaxRateCheckClass(int code) { m_checkClass = code; }
    // The company's tax-method code (read by the dialog at show time):
    // thousands digit the second sales fill, tens digit the second purchase
    // fill, non-zero the second journal generator.
    void setTaxMethod(int code) { m_taxMethod = code; }

    // The stored conditions are read back and used; direct sends the file
    // through the bridge before anything is committed.
    L030RunResult Execute(const StKaisha &kaisha, const QString &path, bool direct);

private:
    bool step(int scale, const QString &text = QString());

    TL030Proc &m_proc;
    IAccBridge *m_bridge;
    Progress m_progress;
    AskContinue m_ask;
    AskTaxRate m_askRate;
    QString m_appVersion;
    int m_checkClass = 2;
    int m_taxMethod = 0;
};
