#pragma once
// Saved conditions: named blobs per function code, print conditions in
// PrintJkn, search conditions in KnskJkn (a keeper made with Store::Search).
//
// Search conditions are kept under the function code with its last
// character "1" ("D040" -> "D041"); callers pass the function's own code.
//
// One keeper per operation. Save writes the blob, its format version and the
// time of the save in one transaction; without the overwrite flag an existing
// name is refused ("D040E_JKN_EXISTS"), with it the row is replaced and keeps
// its weight. Load hands back the blob as stored; it refuses a blob longer
// than the callers' 7,500-byte buffer. Names are at most 50 CP932 bytes (the
// width of cJknNm in both stores) of characters CP932 holds, without control
// characters ("..._NAME_CHAR"). A print condition may be saved and loaded
// under a name of blanks (kept as the empty name); a search condition may not,
// and neither store deletes by it ("..._NAME_EMPTY").
// Results: true, or false with the error text (a message code, or
// "[SQLEXCEPT]" and the engine's text). The codes of a search keeper start
// "YA10E_JKN_", those of a print keeper "D040E_JKN_".

#include <QByteArray>
#include <QString>
#include <QStringList>

class TConditionKeeper
{
public:
    static constexpr int kMaxBlob = 7500;
    static constexpr int kMaxName = 50;

    enum class Store { Print, Search };
    explicit TConditionKeeper(Store store = Store::Print)
        : m_store(store)
    {
    }

    bool LoadPrntJkn(const QString &functionCode, const QString &name, QByteArray &blob, long &length,
        QString &version, QString &errText);
    bool SavePrntJkn(const QString &functionCode, const QString &name, const QByteArray &blob, long length,
        const QString &version, QString &errText, bool overwrite);
    bool DeletePrntJkn(const QString &functionCode, const QString &name, QString &errText);
    // Does a condition of that name exist? (false also when it cannot be read)
    bool Exists(const QString &functionCode, const QString &name);
    // The names of the function's conditions, higher weight first, then by name.
    bool Names(const QString &functionCode, QStringList &names, QString &errText);

    // The code a search condition of the function is kept under ("D040" -> "D041").
    static QString SearchDispId(const QString &functionCode);
    // Does the saved condition exist? Kind 0 search (the common search of
    // "G090" by its title in KyotuKnsk), 1 print. False also when it cannot be read.
    static bool ExistsJoken(int kind, const QString &name, const QString &functionCode);

private:
    bool checkName(
        const QString &functionCode, const QString &name, QString &errText, bool blankOk = false) const;
    QString table() const;
    QString dispId(const QString &functionCode) const;
    QString code(const char *suffix) const;

    Store m_store;
};
