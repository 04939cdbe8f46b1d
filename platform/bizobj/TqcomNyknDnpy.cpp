/*
 * Describes customer deposits to the slip engine and adds what a deposit does beyond its own rows:
 * carrying an import key and reconciling a sales slip. The tables and makeKind form the
 * description; the constructor installs three hooks in the engine. For a new deposit, setNewRows
 * supplies extra column values for the insert, and the after-write hook then reconciles the sales
 * slip in m_kshkmTarget. For a changed deposit the after-write hook writes the key and releases
 * sales slips, and the after-remove hook releases them on deletion. m_importKey and m_kshkmTarget
 * hold the request for a save, m_reconciledNo its outcome.
 */
#include "platform/bizobj/TqcomNyknDnpy.h"

#include "platform/bizobj/SlipSettings.h"
#include "platform/bizobj/TKshkmEditer.h"
#include "platform/bizobj/TSlipReader.h"
#include "platform/db/DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using slip::ColType;
using slip::Column;
using slip::LineRole;
namespace refs = slip::refs;

// clang-format off
const int TqcomNyknDnpy::kHeadKmkTbl[kHeadCount] = {
    -1, 21001, 21002, 1115, 1116, 1009, 1048, 1049, 2012, 21038, 21039, 21040, 21041,
    21010, 21011, 21012, 21013, 21014, 21015, 21016, 21017, 21018, 21019,
    21020, 21021, 21022, 21023, 21024, 21025, 21026, 21027, 21028, 21029,
    2022, 2036, 1007, 1008,
};

// 2012 is position 5 here and position 8 in the header, both stored as iKshkmZumi, so a deposit
// carries its reconciled mark at two levels. The codes are not ascending: 21042 to 21045 take
// positions 7 to 10, ahead of 21030 to 21037 at 11 to 18.
const int TqcomNyknDnpy::kMeisaiKmkTbl[kLineItems] = {
    21046, 21003, 21006, 21007, 21005, 2012, 2026, 21042, 21043, 21044, 21045,
    21030, 21031, 21032, 21033, 21034, 21035, 21036, 21037,
};
// clang-format on

namespace
{
// Named too: the slip kinds' tables stay apart when files are compiled together.
namespace nykn
{

// clang-format off
const Column kHeadColumns[] = {
    {0, "iNyknEDPNo", ColType::Key, 0, nullptr},
    {1, "cNyknDnpyNo", ColType::Text, 13, nullptr},
    {2, "iNyknDnpyDay", ColType::Date, 0, nullptr},
    {3, "iTkskEDPNo", ColType::Master, 0, &refs::kCustomer},
    {4, "cTkskNm", ColType::Text, 60, nullptr},
    {5, "iJshTntshEDPNo", ColType::Master, 0, &refs::kStaff},
    {6, "iFsn1", ColType::Int, 0, nullptr},
    {7, "iFsn2", ColType::Int, 0, nullptr},
    {8, "iKshkmZumi", ColType::Int, 0, nullptr},
    {9, "cNyknDnpyFChr1", ColType::Text, 40, nullptr},
    {10, "cNyknDnpyFChr2", ColType::Text, 40, nullptr},
    {11, "cNyknDnpyFChr3", ColType::Text, 40, nullptr},
    {12, "cNyknDnpyFChr4", ColType::Text, 40, nullptr},
    {13, "cNyknDnpyTsk01", ColType::Text, 40, nullptr},
    {14, "cNyknDnpyTsk02", ColType::Text, 40, nullptr},
    {15, "cNyknDnpyTsk03", ColType::Text, 40, nullptr},
    {16, "cNyknDnpyTsk04", ColType::Text, 40, nullptr},
    {17, "cNyknDnpyTsk05", ColType::Text, 40, nullptr},
    {18, "cNyknDnpyTsk06", ColType::Text, 40, nullptr},
    {19, "cNyknDnpyTsk07", ColType::Text, 40, nullptr},
    {20, "cNyknDnpyTsk08", ColType::Text, 40, nullptr},
    {21, "cNyknDnpyTsk09", ColType::Text, 40, nullptr},
    {22, "cNyknDnpyTsk10", ColType::Text, 40, nullptr},
    {23, "cNyknDnpyTsk11", ColType::Text, 40, nullptr},
    {24, "cNyknDnpyTsk12", ColType::Text, 40, nullptr},
    {25, "cNyknDnpyTsk13", ColType::Text, 40, nullptr},
    {26, "cNyknDnpyTsk14", ColType::Text, 40, nullptr},
    {27, "cNyknDnpyTsk15", ColType::Text, 40, nullptr},
    {28, "cHrkmNo", ColType::Text, 50, nullptr},
    {29, "cNyknDnpyTsk17", ColType::Text, 40, nullptr},
    {30, "cNyknDnpyTsk18", ColType::Text, 40, nullptr},
    {31, "cNyknDnpyTsk19", ColType::Text, 40, nullptr},
    {32, "cNyknDnpyTsk20", ColType::Text, 40, nullptr},
    {33, "mTtlKngk", ColType::Money, 0, nullptr},
    {34, "iMsGyouSu", ColType::Int, 0, nullptr},
    {35, "iLstUpdU", ColType::Int, 0, nullptr},
    {36, "dLstUpdDay", ColType::DateTime, 0, nullptr},
};

// The rows run in step with kMeisaiKmkTbl, so position 6 is code 2026 there and mKngk here. In the
// header table, position 28 interrupts the numbered columns: code 21025 is stored in cHrkmNo with
// 50 characters, not in a column of the cNyknDnpyTsk series. The import key column cTrkmKey is in
// neither table and therefore has no place in the buffer.
const Column kLineColumns[] = {
    {-1, "iNyknEDPNo", ColType::Key, 0, nullptr},
    {0, "iNyknMsNo", ColType::LineNo, 0, nullptr},
    {1, "iNyknMsKb", ColType::Int, 0, nullptr},
    {2, "iTgtKjtDay", ColType::Date, 0, nullptr},
    {3, "cTgtNo", ColType::Text, 20, nullptr},
    {4, "cBikou", ColType::Text, 60, nullptr},
    {5, "iKshkmZumi", ColType::Int, 0, nullptr},
    {6, "mKngk", ColType::Money, 0, nullptr},
    {7, "cNyknMsFChr1", ColType::Text, 40, nullptr},
    {8, "cNyknMsFChr2", ColType::Text, 40, nullptr},
    {9, "cNyknMsFChr3", ColType::Text, 40, nullptr},
    {10, "cNyknMsFChr4", ColType::Text, 40, nullptr},
    {11, "cNyknMsTsk01", ColType::Text, 40, nullptr},
    {12, "cNyknMsTsk02", ColType::Text, 40, nullptr},
    {13, "cNyknMsTsk03", ColType::Text, 40, nullptr},
    {14, "cNyknMsTsk04", ColType::Text, 40, nullptr},
    {15, "cNyknMsTsk05", ColType::Text, 40, nullptr},
    {16, "cNyknMsTsk06", ColType::Text, 40, nullptr},
    {17, "cNyknMsTsk07", ColType::Text, 40, nullptr},
    {18, "cNyknMsTsk08", ColType::Text, 40, nullptr},
};

// Work codes of the deposit kinds (KoteiKbn 21003): every one is a payment.
const slip::RoleOfWork kRoles[] = {
    {1, LineRole::Payment}, {2, LineRole::Payment}, {3, LineRole::Payment}, {4, LineRole::Payment},
    {5, LineRole::Payment}, {6, LineRole::Payment}, {7, LineRole::Payment}, {8, LineRole::Payment},
};
// clang-format on

// Items of the engine's rules this kind has not: no tax, no products, no
// billing customer or billing days of its own.
const int kAbsentHead[] = { 1012, 1053, 1062, 1063, 1187, 1188, 2005, 2008, 2009, 2010, 2016, 2017, 2018,
    2019, 2020, 2021, 2028, 2032, 2037 };
// The amount 2026 is not listed, although its neighbours 2023 to 2025 are, because a deposit line
// has an amount but no tax split. The header likewise lacks 2016 to 2021 and keeps the total 2022.
const int kAbsentLine[] = { 1012, 1013, 1014, 1018, 1019, 1020, 1021, 1028, 1032, 1086, 1087, 1088, 1089,
    1091, 1092, 1093, 1129, 2023, 2024, 2025, 2031, 10024, 19001 };

// An empty deposit line: the amount may be 0.
const int kNyknEmptyZero[] = { 2026 };

// Both codes are line items: 21006 is position 2 (iTgtKjtDay) and 21007 is position 3 (cTgtNo).
const slip::PaymentRules kRules(21006, 21007);

slip::Kind makeKind()
{
    // Initialisers follow the declaration order of slip::Kind. The customer items are 1115 and
    // 1116, header positions 3 and 4, where an order uses 1041 and 1042. .emptyLine names 2026, so
    // an amount of 0 does not by itself make a line count as filled.
    return {
        .name = "NyknDnpy",
        .msgScope = "Z304",
        .headTable = "NyknDnpy",
        .lineTable = "NyknDnpyMs",
        .keyColumn = "iNyknEDPNo",
        .lineNoColumn = "iNyknMsNo",
        .headCount = TqcomNyknDnpy::kHeadCount,
        .lineItems = TqcomNyknDnpy::kLineItems,
        .maxLines = TqcomNyknDnpy::kMaxLines,
        .headCodes = TqcomNyknDnpy::kHeadKmkTbl,
        .lineCodes = TqcomNyknDnpy::kMeisaiKmkTbl,
        .headColumns = kHeadColumns,
        .headColumnCount = int(std::size(kHeadColumns)),
        .lineColumns = kLineColumns,
        .lineColumnCount = int(std::size(kLineColumns)),
        .items = {
            .number = 21001,
            .date = 21002,
            .trKind = 0,
            .sellKind = 0,
            .taxTiming = 0,
            .akaden = 0,
            .redSourceNo = 0,
            .customer = 1115,
            .customerName = 1116,
            .honorific = 0,
            .invoiceIssued = 0,
            .collectDay = 0,
            .lineNo = 21046,
        },
        .edpCounter = 104,
        .settingsNo = 10,
        .lineKindItem = 21003,
        .roles = kRoles,
        .roleCount = int(std::size(kRoles)),
        .rules = &kRules,
        .absentHead = kAbsentHead,
        .absentHeadCount = int(std::size(kAbsentHead)),
        .absentLine = kAbsentLine,
        .absentLineCount = int(std::size(kAbsentLine)),
        .settings = &slip::kDepositSettings,
        .emptyLine = {
            .zero = kNyknEmptyZero,
            .zeroCount = int(std::size(kNyknEmptyZero)),
        },
    };
}

} // namespace nykn
} // namespace

const slip::Kind &TqcomNyknDnpy::kind()
{
    // One shared description, built at the first call; its pointers lead to tables of static
    // storage, so they stay valid.
    static const slip::Kind k = nykn::makeKind();
    return k;
}

// The hooks below keep this object's address, so they work only while it stays where it was
// constructed. run and mark are local variables; the hooks copy them, since a reference would
// dangle once the constructor returns.
TqcomNyknDnpy::TqcomNyknDnpy()
    : TSlipObject(kind())
{
    // Their statements are the engine's, kept prepared for a run of saves (an import).
    const kshkm::Run run = [this](const QString &sql, const QVariantList &values, QString *dbError) {
        return engine().runKept(sql, values, dbError);
    };
    const kshkm::RunReturning mark
        = [this](const QString &sql, const QVariantList &values, QList<QVariantList> *rows,
              QString *dbError) { return engine().runReturning(sql, values, rows, dbError); };
    // Returning false reports failure in one of two ways: code is set when a rule refuses the
    // save, dbError when the database failed.
    engine().setAfterWrite(
        [this, run, mark](const QSqlDatabase &, qint64 edp, bool isNew, QString *code, QString *dbError) {
            // Taken into a local variable because the target is reset just below, so that the next
            // new deposit does not reconcile the same sales slip. At 0 or less the hook ends in
            // success without calling reconcile.
            const qint64 urg = isNew ? m_kshkmTarget : 0;
            // Cleared first, so that a save which reconciles nothing does not show the number of
            // an earlier one.
            m_reconciledNo.clear();
            if (isNew)
                m_kshkmTarget = 0;
            // A new deposit's insert wrote its import key.
            const QString key = isNew ? QString() : m_importKey;
            // The key serves one save; left in place, it would go to the next deposit as well.
            m_importKey.clear();
            if (!key.isEmpty()) {
                QSqlError failure;
                // The statement has four placeholders, which take the key and the EDP number twice
                // in the same order.
                const QSqlQuery *k = engine().runKept(
                    QLatin1String(kImportKeyWrite), { key, edp, key, edp }, dbError, &failure);
                if (!k) {
                    // Another import registered the row meanwhile (the index is unique).
                    if (dberror::isUniqueViolation(failure)) {
                        // The duplicate is reported as a refusal, so the database text is removed
                        // and the code alone remains. Other failures keep their text in dbError.
                        dbError->clear();
                        *code = QStringLiteral("D090E_TORIKOMI_ZUMI");
                    }
                    return false;
                }
                // The statement ran without error but wrote no row; the caller gets the same code
                // as for a duplicate, so both ways of meeting a used key look alike.
                if (k->numRowsAffected() == 0) {
                    *code = QStringLiteral("D090E_TORIKOMI_ZUMI");
                    return false;
                }
            }
            if (!isNew) {
                // Saved again for another customer: the sales slip it paid is no longer paid by it.
                int released = 0;
                // The fourth argument differs from the delete hook, which passes false: here a
                // sales slip of the same customer stays paid. The count in released is not used.
                return kshkm::release(run, edp, true, &released, dbError);
            }
            // The sales slip must be billed to the deposit's customer as written.
            return urg <= 0 || kshkm::reconcile(run, mark, urg, edp, code, dbError, &m_reconciledNo);
        });
    // A new deposit's import key and reconciled marks go in with its rows; a
    // key another deposit holds already is refused by its unique index.
    engine().setNewRows([this] {
        TSlipEngine::NewRows rows;
        // A key that was set goes into the INSERT itself, so the row never exists without it. It
        // is cleared here, and the after-write hook then finds none to write.
        if (!m_importKey.isEmpty()) {
            rows.head.append({ QStringLiteral("cTrkmKey"), m_importKey });
            rows.refused = QStringLiteral("D090E_TORIKOMI_ZUMI");
            // Gives both the column and its index, because databases differ in which of the two a
            // uniqueness error names.
            rows.refusedBy = QStringList { QStringLiteral("cTrkmKey"), QStringLiteral("ix_NyknDnpy_trkm") };
            m_importKey.clear();
        }
        // The target is read but not reset, since the after-write hook still needs it to
        // reconcile. Reset here, the deposit would be marked as reconciled with no sales slip
        // behind it.
        if (m_kshkmTarget > 0) {
            rows.head.append({ QStringLiteral("iKshkmZumi"), 1 });
            rows.lines.append({ QStringLiteral("iKshkmZumi"), 1 });
        }
        return rows;
    });
    // A deleted deposit pays nothing: the sales slip it reconciled is open again.
    engine().setAfterRemove([run](const QSqlDatabase &, qint64 edp, QString *, QString *dbError) {
        // Filled by release, but not needed here: a deposit that had paid nothing is deleted just
        // the same.
        int released = 0;
        return kshkm::release(run, edp, false, &released, dbError);
    });
}
