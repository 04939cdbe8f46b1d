#pragma once
// Environment settings of a user: what the main window shows and how.
//
// Kept in the company database's UserKinouStt as settings number 1 (環境設定),
// one slot per setting, in the order of StENV (slot 2 the direct menu …
// slot 9 the title bar). A setting without a row, or with a text that is
// not a number in its range, has its default. SaveEnvData writes them all in
// one transaction.
//
// GetSymbolColor gives the background colour of a slip window's grid: each
// slip function has its colour (a data table), shown when the user's symbol
// colour setting is on; -1 otherwise. Colours are Windows colour numbers
// (0x00BBGGRR).
//
// Process-wide through Instance; Release empties the instance in place, so
// a pointer taken from Instance never dangles (relogin, test seam).

#include <QString>

struct StENV {
    int iDirectMenu = 1; // 0 hide, 1 show the direct menu
    int iToolBar = 1; // 0 hidden
    int iMenuIcon = 1; // menu items with their tool-bar pictures
    int iStatusBar = 1; // 0 hidden
    int iBackMode = 1; // background picture: 1..4
    int iBackTile = 1; // 1 tiled, 0 centred
    int iSymbolColor = 1; // slip windows in their function's colour
    int iTitleBar = 1; // title bar of the function windows in colour
    int iExitBackup = 1; // backup at exit: 1 automatic, 2 the operator chooses the file, 3 none
};

class TEnvMgr
{
public:
    static constexpr int kSettingsNo = 1;
    static constexpr int kFirstSlot = 2;

    static TEnvMgr *Instance();
    static void Release();

    // Reads the user's settings (kind: the settings number, 1). False when
    // they cannot be read; the record then holds the defaults.
    [[nodiscard]] bool ReLoad(qint16 user, int kind = kSettingsNo);
    // 0 and the record (defaults before any ReLoad).
    int GetEnvData(StENV &rec) const;
    // The colour of a slip function, or -1.
    int GetSymbolColor(const QString &code) const;

    // Writes the user's settings; false with lastError when they cannot be written.
    [[nodiscard]] bool SaveEnvData(qint16 user, const StENV &rec);

    QString lastError() const { return m_error; }

    TEnvMgr(const TEnvMgr &) = delete;
    TEnvMgr &operator=(const TEnvMgr &) = delete;

private:
    TEnvMgr() = default;

    StENV m_rec;
    QString m_error;
};
