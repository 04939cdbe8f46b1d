#pragma once
// Saved print conditions: named blobs per function code in PrintJkn.
//
// One keeper per operation. Save writes the blob, its format version and the
// time of the save in one transaction; without the overwrite flag an existing
// name is refused ("D040E_JKN_EXISTS"), with it the row is replaced and keeps
// its weight. Load hands back the blob as stored; it refuses a blob longer
// than the callers' 7,500-byte buffer. Names are at most 50 CP932 bytes.
// Results: true, or false with the error text (a message code, or
// "[SQLEXCEPT]" and the engine's text).

#include <QByteArray>
#include <QString>

class TConditionKeeper
{
public:
    static constexpr int kMaxBlob = 7500;
    static constexpr int kMaxName = 50;

    bool LoadPrntJkn(const QString &functionCode, const QString &name, QByteArray &blob, long &length,
        QString &version, QString &errText);
    bool SavePrntJkn(const QString &functionCode, const QString &name, const QByteArray &blob, long length,
        const QString &version, QString &errText, bool overwrite);
    bool DeletePrntJkn(const QString &functionCode, const QString &name, QString &errText);
    // Does a condition of that name exist? (false also when it cannot be read)
    bool Exists(const QString &functionCode, const QString &name);

private:
    bool checkName(const QString &functionCode, const QString &name, QString &errText) const;
};
