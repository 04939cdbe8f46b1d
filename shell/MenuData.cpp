/*
 * Reads the function master, the menu bar, the tool bar and the direct menu from the company
 * database and turns their text columns into typed records. The constructor runs the function
 * query once and keeps its rows in memory, and FindSyori answers from those rows without the
 * database. The three layouts are read in first/next pairs on a shared reader: the first call sets
 * columns, condition and order, the next call continues that read, so it needs a successful first
 * call. Menu-bar rows are also tested on a second helper while the read goes on. On a LAN client
 * the restricted codes count as not in use.
 */
#include "shell/MenuData.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/TDbRegistry.h"
#include "platform/db/TQcomConn.h"
#include "base/Cp932.h"
#include "shell/InstallEnv.h"
#include "shell/ShellTypes.h"

namespace
{

// Sub-controls of DoProcAlter. kFromText and kRestart are added to a base value: the first
// function row is read with 256 + 128 + 4 = 388, later ones with 128 + 4 = 132. kFromText goes
// with a whole FROM text in place of a table name.
constexpr long kSelect = 6;
constexpr long kCondition = 0;
constexpr long kOrder = 2;
constexpr long kReadFirst = 3;
constexpr long kReadNext = 4;
constexpr long kFromText = 128;
constexpr long kRestart = 256;

// Columns per query. Each count must match the column list of its query and the positions its
// Set...Info method reads; a new column changes all three.
constexpr int kSyoriValues = 9;
constexpr int kMenuBarValues = 7;
constexpr int kToolBarValues = 4;
constexpr int kDirectMenuValues = 12;

// Leading decimal digits of a text, as the C conversion reads them (empty: 0).
qint16 toShort(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        negative = t.at(i++) == u'-';
    qint64 v = 0;
    // Reading stops at the first non-digit, so "12a" gives 12. It also stops once the value passes
    // 100000, which keeps a long digit string from overflowing; the result is out of range by then
    // and is clamped below, so "1000000" gives 32767.
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        v = v * 10 + (t.at(i).unicode() - u'0');
        if (v > 100000)
            break;
    }
    if (negative)
        v = -v;
    return qint16(qBound(qint64(-32768), v, qint64(32767)));
}

// The limit counts CP932 bytes, not characters: 30 bytes hold 15 two-byte characters.
QString field(const QString &text, int maxBytes)
{
    return cp932::cut(text, maxBytes);
}

// "bmp/" and the stored file name, or empty when there is none or it is too long.
QString imagePath(const QString &stored)
{
    QString s = stored.trimmed();
    if (s.isEmpty())
        return QString();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QStringLiteral("bmp/") + s;
    // The four bytes of "bmp/" count towards the 64, which leaves 60 for the stored name. A longer
    // path is dropped, not cut, because a cut path would name another file.
    return cp932::byteLength(path) > 64 ? QString() : path;
}

// The function query builds codes such as "N070_1_2_3" for the entries of the direct menu.
// SyoriMst knows them as "N070", so master look-ups and the restriction test go through this.
QString lookUpCode(const QString &code)
{
    const QString c = code.trimmed();
    return c.contains(QLatin1String("N070_")) ? QStringLiteral("N070") : c;
}

// The function query: every offered function with the user's rights, and one row
// per user-defined direct-menu entry of "N070" under its own code and name.
const char kSyoriFrom[]
    = "SyoriMst\n"
      " LEFT JOIN (\n"
      "  SELECT (CASE WHEN cSyoriCd = 'N070' THEN iVTabPos ELSE -1 END) AS iVTabPos,\n"
      "    (CASE WHEN cSyoriCd = 'N070' THEN iMenuPos1 ELSE -1 END) AS iMenuPos1,\n"
      "    (CASE WHEN cSyoriCd = 'N070' THEN iMenuPos2 ELSE -1 END) AS iMenuPos2,\n"
      "    cSyoriCd AS cSyoriCd, cMenuNm AS cMenuNm\n"
      "  FROM DirectMenu\n"
      "  WHERE cSyoriCd IS NOT NULL\n"
      "  UNION\n"
      "  SELECT iVTabPos, iMenuPos1, iMenuPos2, cSyoriCd, cMenuNm FROM DirectMenu\n"
      "  WHERE cSyoriCd IN ('N070')\n"
      "  GROUP BY iVTabPos, iMenuPos1, iMenuPos2, cSyoriCd, cMenuNm\n"
      " ) AS DMenu ON DMenu.cSyoriCd = SyoriMst.cSyoriCd\n"
      " LEFT JOIN UserUseSyori ON SyoriMst.cSyoriCd = UserUseSyori.cSyoriCd AND UserUseSyori.iUserCd = ?\n"
      "WHERE SyoriMst.iDMenuID <> -1\n"
      // The master order, then a fixed order for rows of one master row.
      "ORDER BY SyoriMst.iDMenuID, SyoriMst.cSyoriCd, DMenu.iVTabPos, DMenu.iMenuPos1, DMenu.iMenuPos2";

// SetSyoriInfo takes these columns by position, so their order is fixed. A direct-menu entry of
// N070 on tab 1 at positions 2 and 3 gets the code "N070_1_2_3" and its own menu name; a blank
// menu name falls back to the master name, which is also selected separately at position 7.
const char *const kSyoriSelect[kSyoriValues] = {
    "CASE WHEN SyoriMst.cSyoriCd = 'N070' THEN trim(SyoriMst.cSyoriCd || '_' || CAST(DMenu.iVTabPos AS "
    "VARCHAR)"
    " || '_' || CAST(DMenu.iMenuPos1 AS VARCHAR) || '_' || CAST(DMenu.iMenuPos2 AS VARCHAR))"
    " ELSE trim(SyoriMst.cSyoriCd) END AS cSyoriCd",
    "CASE WHEN length(trim(coalesce(DMenu.cMenuNm, ''))) <= 0 THEN SyoriMst.cSyoriName ELSE DMenu.cMenuNm END"
    " AS cSyoriName",
    "SyoriMst.cHaitaKb",
    "SyoriMst.iUseFlg",
    "SyoriMst.iAplNigiKb",
    "SyoriMst.cKidouFile",
    "UserUseSyori.iAuthority",
    "SyoriMst.cSyoriName",
    "SyoriMst.iDMenuID",
};

QStringList empties(int n)
{
    return QStringList(n, QString());
}

} // namespace

// IsMenuBarRowUsable puts these codes into its SQL text unbound, so an entry must not contain a
// quote.
const QStringList &TMenuData::RestrictedCodes()
{
    static const QStringList codes { QStringLiteral("A010"), QStringLiteral("A100"), QStringLiteral("L010") };
    return codes;
}

TMenuData::TMenuData(bool isServer)
    : m_conn(std::make_unique<TQcomConn>())
    , m_reader(std::make_unique<TqcomGeneralHelper>())
    , m_checker(std::make_unique<TqcomGeneralHelper>())
    , m_isServer(isServer)
{
    // Without a connection m_syoriFrom stays empty, which makes ReadFirstSyori and ReadNextSyori
    // return -1, and FindSyori finds nothing.
    if (!m_conn->isConnected()) {
        m_loadError = m_conn->errorText();
        return;
    }
    m_syoriFrom = QString::fromUtf8(kSyoriFrom);
    for (const char *s : kSyoriSelect)
        m_syoriColumns << QString::fromUtf8(s);
    // Bound to the one placeholder of the function query, in the join with UserUseSyori. The
    // loaded rows therefore carry the rights of the user at construction and do not follow a later
    // change of user.
    m_syoriValues = { int(m_conn->GetUserCd()) };
    loadRows();
}

TMenuData::~TMenuData() = default;

bool TMenuData::IsLanClient() const
{
    return NameOf(nameidx::LanMarker) == QLatin1String("Lan") && !m_isServer;
}

void TMenuData::loadRows()
{
    StSYORIINFO info;
    int rc = ReadFirstSyori(&info);
    while (rc == 0) {
        m_rows.append(info);
        // Starts each row from defaults, since SetSyoriInfo leaves the record untouched when it
        // gets too few values.
        info = StSYORIINFO();
        rc = ReadNextSyori(&info);
    }
    // The loop ends with a nonzero code both at the end of the data and on an error; m_lastError
    // tells them apart, as readSyori leaves it empty at the end.
    if (!m_lastError.isEmpty()) {
        // A failed query offers nothing, not even the rows read before the failure.
        m_rows.clear();
        m_loadError = m_lastError;
    } else if (m_rows.isEmpty()) {
        // A query that succeeds without rows is a load error too, so the caller gets a reason to
        // show.
        m_loadError = QStringLiteral("使用できる処理がありません。");
    }
}

int TMenuData::ReadFirstSyori(StSYORIINFO *info)
{
    if (!info || m_syoriFrom.isEmpty())
        return -1;
    m_lastError.clear();
    QString error;
    QStringList none;
    // DoProcAlter takes a pointer to a changeable list, so it gets a copy and m_syoriColumns stays
    // as built.
    QStringList columns = m_syoriColumns;
    // Condition and order are set empty because the FROM text carries its own WHERE and ORDER BY.
    if (m_reader->DoProcAlter(m_syoriFrom, 0, kCondition, &none, 0, error) != 0
        || m_reader->DoProcAlter(m_syoriFrom, 0, kOrder, &none, 0, error) != 0
        || m_reader->DoProcAlter(
               m_syoriFrom, 0, kFromText + kSelect, &columns, kSyoriValues, m_syoriValues, error)
            != 0) {
        m_lastError = error;
        return -1;
    }
    return readSyori(info, kRestart + kFromText + kReadNext);
}

int TMenuData::ReadNextSyori(StSYORIINFO *info)
{
    if (!info || m_syoriFrom.isEmpty())
        return -1;
    return readSyori(info, kFromText + kReadNext);
}

int TMenuData::readSyori(StSYORIINFO *info, long subCtrl)
{
    // After a skipped row the read goes on without kRestart; keeping it would fetch the first row
    // again and the loop would not end.
    for (;;) {
        QString error;
        QStringList values = empties(kSyoriValues);
        const long rc
            = m_reader->DoProcAlter(m_syoriFrom, 0, subCtrl, &values, kSyoriValues, m_syoriValues, error);
        if (rc != 0) {
            m_lastError = TqcomGeneral::IsReadEof(error) ? QString() : error;
            return int(rc);
        }
        if (SetSyoriInfo(values, info))
            return 0;
        // A row whose code does not fit its field is not offered; read on.
        subCtrl = kFromText + kReadNext;
    }
}

bool TMenuData::SetSyoriInfo(const QStringList &values, StSYORIINFO *info) const
{
    if (values.size() < 8)
        return true;
    const QString code = values.at(0).trimmed();
    // An overlong code is refused, not cut, because a shortened code could match another function.
    if (cp932::byteLength(code) > shellcode::kMaxCodeBytes)
        return false;
    info->cSyoriCd = code;
    info->cSyoriName = field(values.at(1), 30);
    info->iHaitaKb = toShort(values.at(2));
    info->iUseFlg = toShort(values.at(3));
    info->iAplNigiKb = toShort(values.at(4));
    info->cKidouFile = field(values.at(5), 255);
    info->iAuthority = toShort(values.at(6));
    info->cMasterName = field(values.at(7), 30);
    // The row stays in the list with its use flag off, so FindSyori still returns it and its
    // caller has to look at iUseFlg. This must follow the assignment of the stored flag, which
    // would otherwise overwrite it.
    if (!IsSyoriAvailable(info->cSyoriCd))
        info->iUseFlg = 0;
    return true;
}

bool TMenuData::IsSyoriAvailable(const QString &code) const
{
    if (!IsLanClient())
        return true;
    return !RestrictedCodes().contains(lookUpCode(code));
}

int TMenuData::ReadFirstMenuBar(StMENUBARINFO *info)
{
    return readMenuBar(info, true);
}

int TMenuData::ReadNextMenuBar(StMENUBARINFO *info)
{
    return readMenuBar(info, false);
}

int TMenuData::readMenuBar(StMENUBARINFO *info, bool first)
{
    if (!info || !m_conn->isConnected())
        return -1;
    const QString table = QStringLiteral("MenuBar");
    QString error;
    // These settings go to m_reader. The row test below queries the same table with other columns
    // and conditions, and uses m_checker so that it does not replace them in the middle of the
    // read.
    if (first) {
        QStringList columns { QStringLiteral("iMenuPos1"), QStringLiteral("iMenuPos2"),
            QStringLiteral("iMenuPos3"), QStringLiteral("iMenuKb"), QStringLiteral("cSyoriCd"),
            QStringLiteral("cMenuNm"), QStringLiteral("cAccessKey") };
        QStringList none;
        QStringList order { QStringLiteral("iMenuPos1"), QStringLiteral("iMenuPos2"),
            QStringLiteral("iMenuPos3") };
        if (m_reader->DoProcAlter(table, 0, kSelect, &columns, kMenuBarValues, error) != 0
            || m_reader->DoProcAlter(table, 0, kCondition, &none, 0, error) != 0
            || m_reader->DoProcAlter(table, 0, kOrder, &order, 3, error) != 0)
            return -1;
    }
    long subCtrl = first ? kRestart + kReadNext : kReadNext;
    for (;;) {
        QStringList values = empties(kMenuBarValues);
        const long rc = m_reader->DoProcAlter(table, 0, subCtrl, &values, kMenuBarValues, error);
        // Returned for the end of the rows and for an error alike; info is then unchanged.
        if (rc != 0)
            return int(rc);
        // Set before the row test, so that a skipped first row does not restart the read.
        subCtrl = kReadNext;
        if (!IsMenuBarRowUsable(values))
            continue;
        SetMenuBarInfo(values, info);
        return 0;
    }
}

void TMenuData::SetMenuBarInfo(const QStringList &values, StMENUBARINFO *info) const
{
    if (values.size() < kMenuBarValues)
        return;
    info->iMenuPos1 = toShort(values.at(0));
    info->iMenuPos2 = toShort(values.at(1));
    info->iMenuPos3 = toShort(values.at(2));
    info->iMenuKb = toShort(values.at(3));
    const QString code = values.at(4).trimmed();
    // Unlike in the function list, an overlong code does not drop the row; the entry comes back
    // with an empty code.
    info->cSyoriCd = cp932::byteLength(code) > shellcode::kMaxCodeBytes ? QString() : code;
    info->cMenuNm = field(values.at(5), 32);
    info->cAccessKey = values.at(6);
}

// Decides whether a menu-bar row is shown. A row of kind 1 needs its own function in use. Other
// rows need at least one usable function in their group, so a heading with nothing below it
// disappears: kind 2 at positions 3 and 2 looks for rows with iMenuPos1 = 3 and iMenuPos2 = 2,
// while another kind, or kind 2 with second position 0, looks through all of iMenuPos1 = 3.
bool TMenuData::IsMenuBarRowUsable(const QStringList &values)
{
    if (values.size() < kMenuBarValues)
        return true;
    const qint16 pos1 = toShort(values.at(0));
    const qint16 pos2 = toShort(values.at(1));
    const qint16 kind = toShort(values.at(3));
    QStringList conditions;
    QVariantList bound;
    if (kind == 1) {
        conditions << QStringLiteral("cSyoriCd = ?");
        bound << values.at(4).trimmed();
    } else {
        conditions << QStringLiteral("iMenuPos1 = ?");
        bound << int(pos1);
        if (kind == 2 && pos2 != 0) {
            conditions << QStringLiteral("iMenuPos2 = ?");
            bound << int(pos2);
        }
    }
    // Has no placeholder of its own, so the values in bound keep matching the conditions added
    // before it. The restricted codes are appended inside the subquery, before its closing
    // bracket.
    QString inUse = QStringLiteral("cSyoriCd IN (SELECT cSyoriCd FROM SyoriMst WHERE iUseFlg = 1");
    if (IsLanClient()) {
        for (const QString &c : RestrictedCodes())
            inUse += QStringLiteral(" AND cSyoriCd <> '%1'").arg(c); // fixed codes of this file
    }
    inUse += u')';
    conditions << inUse;

    const QString table = QStringLiteral("MenuBar");
    QString error;
    QStringList select { QStringLiteral("cSyoriCd") };
    QStringList none;
    // If the test cannot be set up the row is hidden.
    if (m_checker->DoProcAlter(table, 0, kOrder, &none, 0, error) != 0
        || m_checker->DoProcAlter(table, 0, kSelect, &select, 1, error) != 0
        || m_checker->DoProcAlter(table, 0, kCondition, &conditions, long(conditions.size()), bound, error)
            != 0)
        return false;
    QStringList row = empties(1);
    // One row is enough to prove that a usable function exists.
    return m_checker->DoProcAlter(table, 0, kRestart + kReadFirst, &row, 1, error) == 0;
}

int TMenuData::ReadFirstToolBar(StTOOLBARINFO *info)
{
    return readToolBar(info, true);
}

int TMenuData::ReadNextToolBar(StTOOLBARINFO *info)
{
    return readToolBar(info, false);
}

// Reads one row per call and, unlike readMenuBar, does not test whether its function is in use;
// such rows are returned as well.
int TMenuData::readToolBar(StTOOLBARINFO *info, bool first)
{
    if (!info || !m_conn->isConnected())
        return -1;
    const QString table = QStringLiteral("ToolBar");
    QString error;
    if (first) {
        QStringList columns { QStringLiteral("iMenuPos"), QStringLiteral("iMenuKb"),
            QStringLiteral("cSyoriCd"), QStringLiteral("cImage") };
        QStringList none;
        QStringList order { QStringLiteral("iMenuPos") };
        if (m_reader->DoProcAlter(table, 0, kSelect, &columns, kToolBarValues, error) != 0
            || m_reader->DoProcAlter(table, 0, kCondition, &none, 0, error) != 0
            || m_reader->DoProcAlter(table, 0, kOrder, &order, 1, error) != 0)
            return -1;
    }
    QStringList values = empties(kToolBarValues);
    const long rc = m_reader->DoProcAlter(
        table, 0, first ? kRestart + kReadNext : kReadNext, &values, kToolBarValues, error);
    if (rc == 0)
        SetToolBarInfo(values, info);
    return int(rc);
}

void TMenuData::SetToolBarInfo(const QStringList &values, StTOOLBARINFO *info) const
{
    if (values.size() < kToolBarValues)
        return;
    info->iMenuPos = toShort(values.at(0));
    info->iMenuKb = toShort(values.at(1));
    const QString code = values.at(2).trimmed();
    info->cSyoriCd = cp932::byteLength(code) > shellcode::kMaxCodeBytes ? QString() : code;
    info->cImage = imagePath(values.at(3));
}

int TMenuData::ReadFirstDirectMenu(StDIRECTMENUINFO *info)
{
    return readDirectMenu(info, true);
}

int TMenuData::ReadNextDirectMenu(StDIRECTMENUINFO *info)
{
    return readDirectMenu(info, false);
}

int TMenuData::readDirectMenu(StDIRECTMENUINFO *info, bool first)
{
    if (!info || !m_conn->isConnected())
        return -1;
    const QString table = QStringLiteral("DirectMenu");
    QString error;
    if (first) {
        // SetDirectMenuInfo reads the values by position, 0 to 11, in this order.
        QStringList columns { QStringLiteral("iVTabPos"), QStringLiteral("iMenuPos1"),
            QStringLiteral("iMenuPos2"), QStringLiteral("iMenuKb"), QStringLiteral("cSyoriCd"),
            QStringLiteral("cMenuNm"), QStringLiteral("cImage1"), QStringLiteral("cImage2"),
            QStringLiteral("cImage3"), QStringLiteral("cImage4"), QStringLiteral("cImage5"),
            QStringLiteral("iExtraNo") };
        QStringList none;
        QStringList order { QStringLiteral("iVTabPos"), QStringLiteral("iMenuPos1"),
            QStringLiteral("iMenuPos2") };
        if (m_reader->DoProcAlter(table, 0, kSelect, &columns, kDirectMenuValues, error) != 0
            || m_reader->DoProcAlter(table, 0, kCondition, &none, 0, error) != 0
            || m_reader->DoProcAlter(table, 0, kOrder, &order, 3, error) != 0)
            return -1;
    }
    QStringList values = empties(kDirectMenuValues);
    const long rc = m_reader->DoProcAlter(
        table, 0, first ? kRestart + kReadNext : kReadNext, &values, kDirectMenuValues, error);
    if (rc == 0)
        SetDirectMenuInfo(values, info);
    return int(rc);
}

void TMenuData::SetDirectMenuInfo(const QStringList &values, StDIRECTMENUINFO *info) const
{
    if (values.size() < kDirectMenuValues)
        return;
    info->iVTabPos = toShort(values.at(0));
    info->iMenuPos1 = toShort(values.at(1));
    info->iMenuPos2 = toShort(values.at(2));
    info->iMenuKb = toShort(values.at(3));
    const QString code = values.at(4).trimmed();
    info->cSyoriCd = cp932::byteLength(code) > shellcode::kMaxCodeBytes ? QString() : code;
    info->cMenuNm = field(values.at(5), 32);
    info->cImage1 = imagePath(values.at(6));
    info->cImage2 = imagePath(values.at(7));
    info->cImage3 = imagePath(values.at(8));
    info->cImage4 = imagePath(values.at(9));
    info->cImage5 = imagePath(values.at(10));
    info->iExtraNo = toShort(values.at(11));
}

// Returns the length of the name, not 0 for success as the read methods do; GetDataName does the
// same.
int TMenuData::GetServerName(QString &name) const
{
    if (!m_conn)
        return -1;
    name = m_conn->GetServer();
    return int(name.size());
}

int TMenuData::GetDataName(QString &name)
{
    if (!m_conn || !m_conn->isConnected())
        return -1;
    QString manageDb;
    if (!ReadSetting(QStringLiteral("ManageDb"), &manageDb) || manageDb.trimmed().isEmpty())
        manageDb = TDbRegistry::instance().manageDbName();
    manageDb = manageDb.trimmed();
    // The management database name becomes part of the SQL text, where it cannot be bound, so it
    // has to pass as an identifier first. The company database name is bound, and compared without
    // regard to case.
    QString text;
    // Not found or not readable: the maintenance name below.
    if (SqlDialect::isIdentifier(manageDb)
        && lookUp(manageDb + QStringLiteral("..KshKnr"), QStringLiteral("cDataNm"),
               QStringLiteral("lower(cDbNm) = lower(?)"), m_conn->GetDatabase(), text)
            != 0)
        text.clear();
    name = text.isEmpty() ? QStringLiteral("[保守モード]") : text;
    return int(name.size());
}

// An entry code such as "N070_1_2_3" gives the master name of N070, not the entry's own menu name;
// that one is in cSyoriName of the loaded rows.
int TMenuData::GetSyoriName(const QString &code, QString &name)
{
    return lookUp(QStringLiteral("SyoriMst"), QStringLiteral("cSyoriName"), QStringLiteral("cSyoriCd = ?"),
        lookUpCode(code), name);
}

int TMenuData::GetUserName(qint16 user, QString &name)
{
    return lookUp(
        QStringLiteral("Visitor"), QStringLiteral("cName"), QStringLiteral("iUserCd = ?"), int(user), name);
}

// Reads one column of the first matching row. Returns 0 when found; otherwise the result is
// nonzero and text keeps its old value, so callers should not take it as cleared.
int TMenuData::lookUp(const QString &table, const QString &column, const QString &condition,
    const QVariant &value, QString &text)
{
    QString error;
    QStringList select { column };
    QStringList conditions { condition };
    QStringList none;
    if (m_reader->DoProcAlter(table, 0, kOrder, &none, 0, error) != 0
        || m_reader->DoProcAlter(table, 0, kSelect, &select, 1, error) != 0
        || m_reader->DoProcAlter(table, 0, kCondition, &conditions, 1, QVariantList { value }, error) != 0)
        return -1;
    QStringList row = empties(1);
    const long rc = m_reader->DoProcAlter(table, 0, kRestart + kReadFirst, &row, 1, error);
    if (rc == 0)
        text = row.value(0);
    return int(rc);
}

// info is both key and result: its cSyoriCd is compared without regard to case or outer blanks,
// and on a match the whole record is replaced, the code then in its stored spelling. If a code
// occurs more than once, the first row in query order wins. Without a match info is unchanged.
// Codes are compared whole, so "N070" does not find "N070_1_2_3".
bool TMenuData::FindSyori(StSYORIINFO *info) const
{
    if (!info || m_rows.isEmpty())
        return false;
    for (const StSYORIINFO &row : m_rows) {
        if (row.cSyoriCd.compare(info->cSyoriCd.trimmed(), Qt::CaseInsensitive) == 0) {
            *info = row;
            return true;
        }
    }
    return false;
}
