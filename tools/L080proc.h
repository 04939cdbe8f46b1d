#pragma once
// TL080Proc: the logic of "L080" user processing status.
//
// Lists every running function of the current company database (the rows of
// the management database's RyshShrJky for the company, written by the
// exclusive control of every program on the data) with the user's names from
// Visitor and the function's name from SyoriMst, followed by the rows that
// maintenance mode keeps (company ''), marked "(保守モード)"; sorted by the
// login name and then by the start. It deletes the rows of one user of the
// company, or all maintenance-mode rows.
//
// The management database name is a setting (ManageDb): it is used as an
// identifier only when it is a plain name; an empty or odd name refuses the
// listing and the deletion instead of reaching another table.

#include "platform/db/TqcomGeneralHelper.h"

#include <QString>
#include <QVariantList>

#include <memory>

class TL080Proc
{
public:
    TL080Proc();
    virtual ~TL080Proc();

    TL080Proc(const TL080Proc &) = delete;
    TL080Proc &operator=(const TL080Proc &) = delete;

    // Opens the listing; count: the number of rows it will deliver.
    [[nodiscard]] bool OpenRyshShrJky(long &count, QString &error);
    // The next row; false at the end ("0-0-Z000N_READ_EOF") or on a failure.
    [[nodiscard]] bool ReadRyshShrJky(QString &loginName, QString &userName, QString &functionName,
        QString &start, QString &code, QString &userCode, QString &error);
    [[nodiscard]] bool CloseRyshShrJky(QString &error);

    // Programs logged in on any company, on this company, and the others.
    void GetLoginCount(int &all, int &own, int &rest);

    // The logged-in user's code and names (the password is not kept).
    [[nodiscard]] bool ReadLoginUser(QString &error);

    // Deletes the rows of a user of this company / every maintenance-mode row.
    [[nodiscard]] bool DeleteRyshShrJky(qint16 userCode, QString &error);
    [[nodiscard]] bool DeleteHosyuRyshShrJky(QString &error);

    // The management database name when it is a plain name, else empty.
    static QString GetManageDbName();

    qint16 iUserCd = 0;
    QString cUserName;
    QString cServer;
    QString cDatabase;

private:
    [[nodiscard]] bool Delete(const QString &condition, const QVariantList &values, QString &error);

    std::unique_ptr<TqcomGeneralHelper> pGeneral;
    QString cFromSql;
};
