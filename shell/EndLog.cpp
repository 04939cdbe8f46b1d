/*
 * Writes the company table out as a CP932 text list. The WriteCompanyList without arguments takes
 * the database name from the settings and the folder from the name table, then opens the file;
 * endlog::WriteCompanyList runs the query on KshKnr and writes one line per row fetched. kColumns
 * feeds both sides, its titles the header and its column names the query, so titles and values
 * stay in step.
 */
#include "shell/EndLog.h"

#include "platform/db/TqcomGeneralHelper.h"
#include "base/Cp932.h"
#include "shell/InstallEnv.h"
#include "shell/ShellLog.h"

#include <QFile>
#include <QStringList>

namespace
{

// Column of KshKnr and its title, in file order.
// clang-format off
constexpr struct {
    const char *column;
    const char *title;
} kColumns[] = {
    { "iKshKnrCd",           "会社管理ｺｰﾄﾞ" },
    { "cDataNm",             "データ名" },
    { "cDbNm",               "データベース名" },
    { "cFldNm",              "フォルダー名" },
    { "dLstBackUpDay",       "最終バックアップ日時" },
    { "dLstAutoBackUpDay",   "最終自動バックアップ日時" },
    { "cLstAutoBackUpSaki",  "最終自動バックアップ先" },
    { "cBikou",              "備考" },
    { "iLstBkupShhnKns",     "最終バックアップ時　商品件数" },
    { "iLstBkupTkskKns",     "最終バックアップ時　得意先件数" },
    { "iLstBkupHssskKns",    "最終バックアップ時　発送先件数" },
    { "iLstBkupShrskKns",    "最終バックアップ時　仕入先件数" },
    { "iLstBkupMtsmrKns",    "最終バックアップ時　見積件数" },
    { "iLstBkupJchKns",      "最終バックアップ時　受注件数" },
    { "iLstBkupUrgKns",      "最終バックアップ時　売上件数" },
    { "iLstBkupNyknKns",     "最終バックアップ時　入金件数" },
    { "iLstBkupHtchKns",     "最終バックアップ時　発注件数" },
    { "iLstBkupShirKns",     "最終バックアップ時　仕入件数" },
    { "iLstBkupShharKns",    "最終バックアップ時　支払件数" },
    { "iLstBkupZaikoFrkKns", "最終バックアップ時　在庫振替件数" },
    { "iLstBkupKmttKns",     "最終バックアップ時　組立件数" },
    { "cLstBkupSrvrPass",    "最終バックアップ時（サーバー機上パス）" },
};
// clang-format on
constexpr int kCount = int(std::size(kColumns));

bool writeAll(QIODevice *out, const QByteArray &line)
{
    // A short write counts as a failure too, not only a result of -1.
    return out->write(line) == line.size();
}

} // namespace

QByteArray endlog::HeaderLine()
{
    QStringList titles;
    for (const auto &c : kColumns)
        titles << QString::fromUtf8(c.title);
    return cp932::encode(titles.join(u',')) + "\r\n";
}

QByteArray endlog::DataLine(const QStringList &values)
{
    // Unlike the header, the line ends with a comma: the values 1 and A give "1,A,", so 22 values
    // split at the commas into 23 parts, the last one empty.
    QString line;
    for (const QString &v : values)
        line += v + u',';
    return cp932::encode(line) + "\r\n";
}

int endlog::WriteCompanyList(const QString &manageDb, QIODevice *out)
{
    // One helper carries the whole query, and the third argument picks the step: 0 hands over the
    // condition, 2 the order, 6 the columns, and 4 fetches the next row.
    TqcomGeneralHelper helper;
    const QString table = manageDb + QStringLiteral("..KshKnr");
    QString error;
    QStringList condition { QStringLiteral("iKshKnrCd <> 0") };
    QStringList order { QStringLiteral("iKshKnrCd") };
    QStringList columns;
    for (const auto &c : kColumns)
        columns << QLatin1String(c.column);
    // A list that cannot be read is no list: nothing is written.
    if (helper.DoProcAlter(table, 0, 0, &condition, 1, error) == -1
        || helper.DoProcAlter(table, 0, 2, &order, 1, error) == -1
        || helper.DoProcAlter(table, 0, 6, &columns, kCount, error) == -1) {
        qCWarning(lcShell) << "END.LOG: company list not read:" << error;
        return 0;
    }

    if (!writeAll(out, HeaderLine()))
        return 0;
    for (;;) {
        // Each fetch gets a new list with kCount empty strings, one place per column.
        QStringList row;
        for (int i = 0; i < kCount; ++i)
            row << QString();
        if (helper.DoProcAlter(table, 0, 4, &row, kCount, error) == -1) {
            // The end of the rows also arrives as -1, so only this text tells a complete list from
            // a failed read.
            if (error == QLatin1String("0-0-Z000N_READ_EOF"))
                break;
            qCWarning(lcShell) << "END.LOG: company list not read:" << error;
            return 0;
        }
        if (!writeAll(out, DataLine(row)))
            break;
    }
    return 1;
}

int WriteCompanyList()
{
    QString manageDb;
    // A blank name is refused before the file is opened, because opening truncates the list left
    // by an earlier exit.
    if (!ReadSetting(QStringLiteral("ManageDb"), &manageDb) || manageDb.trimmed().isEmpty())
        return 0;
    const QString folder = NameOf(nameidx::UserFolder);
    if (folder.isEmpty())
        return 0;
    QFile file(folder + QStringLiteral("END.LOG"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return endlog::WriteCompanyList(manageDb.trimmed(), &file);
}
