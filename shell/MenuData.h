#pragma once
// TMenuData: the main program's reader of the menu definitions of the
// company database.
//
// It reads the function master SyoriMst with the logged-in user's rights
// (UserUseSyori) and the names of the direct-menu entries (DirectMenu), the
// main menu (MenuBar), the tool bar (ToolBar) and the direct menu, and looks
// up a function's name, a user's name and the company's data name. Every read
// goes through the general row server (TqcomGeneralHelper::DoProcAlter) with
// bound values; the Read members query afresh on each pass and return the
// result of the last row-server call: 0 a row was delivered, anything else
// no (further) row or a failure.
//
// The function rows are loaded once, by the constructor. When the user's
// function query fails or delivers no row, no function is offered at all
// (LoadError says why); the rights of another user are never taken instead.
//
// Fixed-width fields of the original are limits here, counted in CP932
// bytes: codes 30 (a row with a longer code is not delivered), names 30 and
// 32, the start file 255 and image paths 64 (longer texts are cut, never
// inside a character; a longer image path is dropped).

#include "platform/db/TqcomGeneralHelper.h"

#include <QList>
#include <QString>

#include <memory>

class TQcomConn;

struct StSYORIINFO {
    QString cSyoriCd; // the code; "N070_<tab>_<pos1>_<pos2>" for a user-defined direct-menu entry
    QString cSyoriName; // the direct-menu name when one is set, else the master name
    qint16 iHaitaKb = 0; // exclusivity class
    qint16 iUseFlg = 0; // 1 = in use (shown)
    qint16 iAuthority = 0; // 1 or more: the user may run it
    qint16 iAplNigiKb = 0; // launch kind
    QString cKidouFile; // start file of an outside program
    QString cMasterName; // SyoriMst.cSyoriName itself
};

struct StMENUBARINFO {
    qint16 iMenuPos1 = 0;
    qint16 iMenuPos2 = 0;
    qint16 iMenuPos3 = 0;
    qint16 iMenuKb = 0; // 1 command, 2 menu head, 3 separator
    QString cSyoriCd;
    QString cMenuNm;
    QString cAccessKey;
};

struct StTOOLBARINFO {
    qint16 iMenuPos = 0;
    qint16 iMenuKb = 0; // 1 button, 3 separator
    QString cSyoriCd;
    QString cImage; // "bmp/" followed by the stored file, relative to the install folder; empty without
};

struct StDIRECTMENUINFO {
    qint16 iMenuPos1 = 0;
    qint16 iMenuPos2 = 0;
    qint16 iMenuKb = 0; // 2 a heading
    QString cSyoriCd;
    QString cMenuNm;
    QString cImage1;
    QString cImage2;
    QString cImage3;
    QString cImage4;
    qint16 iExtraNo = 0;
    qint16 iVTabPos = 0;
    QString cImage5;
};

class TMenuData
{
public:
    // Restricted functions of the LAN edition's client machines.
    static const QStringList &RestrictedCodes();

    // isServer: the machine holds the data (only the LAN edition asks).
    explicit TMenuData(bool isServer = true);
    ~TMenuData();

    TMenuData(const TMenuData &) = delete;
    TMenuData &operator=(const TMenuData &) = delete;

    // Why no function is offered; empty when the rows were loaded.
    QString LoadError() const { return m_loadError; }
    int SyoriCount() const { return int(m_rows.size()); }

    [[nodiscard]] int ReadFirstSyori(StSYORIINFO *info);
    [[nodiscard]] int ReadNextSyori(StSYORIINFO *info);
    [[nodiscard]] int ReadFirstMenuBar(StMENUBARINFO *info);
    [[nodiscard]] int ReadNextMenuBar(StMENUBARINFO *info);
    [[nodiscard]] int ReadFirstToolBar(StTOOLBARINFO *info);
    [[nodiscard]] int ReadNextToolBar(StTOOLBARINFO *info);
    [[nodiscard]] int ReadFirstDirectMenu(StDIRECTMENUINFO *info);
    [[nodiscard]] int ReadNextDirectMenu(StDIRECTMENUINFO *info);

    // The server name; its length, -1 without connection.
    int GetServerName(QString &name) const;
    // The company's data name, or "[保守モード]" when the database has none; its length, -1 without
    // connection.
    int GetDataName(QString &name);
    // The function's master name; -1 when a set-up call fails, else the last call's result.
    int GetSyoriName(const QString &code, QString &name);
    // The user's name; -1 when a set-up call fails, else the last call's result.
    int GetUserName(qint16 user, QString &name);
    // The loaded row of info->cSyoriCd (compared without regard to case) copied over info.
    bool FindSyori(StSYORIINFO *info) const;

    bool IsLanClient() const;

private:
    int readSyori(StSYORIINFO *info, long subCtrl);
    int readMenuBar(StMENUBARINFO *info, bool first);
    int readToolBar(StTOOLBARINFO *info, bool first);
    int readDirectMenu(StDIRECTMENUINFO *info, bool first);
    bool SetSyoriInfo(const QStringList &values, StSYORIINFO *info) const;
    void SetMenuBarInfo(const QStringList &values, StMENUBARINFO *info) const;
    void SetToolBarInfo(const QStringList &values, StTOOLBARINFO *info) const;
    void SetDirectMenuInfo(const QStringList &values, StDIRECTMENUINFO *info) const;
    bool IsMenuBarRowUsable(const QStringList &values);
    bool IsSyoriAvailable(const QString &code) const;
    void loadRows();
    int lookUp(const QString &table, const QString &column, const QString &condition, const QVariant &value,
        QString &text);

    std::unique_ptr<TQcomConn> m_conn;
    std::unique_ptr<TqcomGeneralHelper> m_reader;
    std::unique_ptr<TqcomGeneralHelper> m_checker;
    QString m_syoriFrom;
    QStringList m_syoriColumns;
    QVariantList m_syoriValues;
    bool m_isServer;
    QList<StSYORIINFO> m_rows;
    QString m_loadError;
    QString m_lastError; // of the last function-query read; empty at the end of the rows
};
