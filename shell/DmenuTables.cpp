/*
 * Decides which button stands where in the direct menu, working on plain data. Build() walks the
 * rows once with three running positions (page, group, item) and matches rows to actions through
 * RowName() and FindActionIndex(). Conversion entries take a second path: TakeConversionEntries()
 * reads their codes from an ini file and resets its count, and ApplyConversionEntries() lays them
 * over tab 9 of tables already built. A button stores its action's index plus one, so the action
 * list must keep its order afterwards.
 */
#include "shell/DmenuTables.h"

#include "shell/MenuData.h"
#include "shell/ShellLog.h"

#include <QFile>
#include <QSaveFile>

bool dmenu::TabFlags::Available(int tab) const
{
    switch (tab) {
    case 1:
        return tab1 || (!tab2 && !tab3);
    case 2:
        return tab2;
    case 3:
        return tab3;
    case 4:
    case 9:
        return true;
    default:
        return false;
    }
}

// Ordinary codes must match exactly, including case. A user entry such as "N070_1_2_3" is found by
// its full name in any case, or by the bare "N070", which gives the first user entry in the list.
int dmenu::FindActionIndex(const QList<TDMenuAction> &actions, const QString &name)
{
    const QString searched = name.trimmed();
    const bool searchedUser = searched.contains(QLatin1String("N070_"));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString &own = actions.at(i).name;
        if (!own.contains(QLatin1String("N070_"))) {
            if (!searchedUser && own == searched)
                return int(i);
            continue;
        }
        if (searched.compare(QLatin1String("N070"), Qt::CaseInsensitive) == 0)
            return int(i);
        if (searchedUser && own.compare(searched, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A row with code "N070" at tab 1, positions 2 and 3 becomes "N070_1_2_3", which keeps several
// user entries apart; other codes are returned unchanged.
QString dmenu::RowName(const StDIRECTMENUINFO &row)
{
    const QString code = row.cSyoriCd;
    if (code.trimmed().compare(QLatin1String("N070"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1_%2_%3_%4").arg(code).arg(row.iVTabPos).arg(row.iMenuPos1).arg(row.iMenuPos2);
    return code;
}

namespace
{

TDMenuButton functionButton(const TDMenuAction &action, int index, const StDIRECTMENUINFO &row,
    const QString &installFolder)
{
    TDMenuButton b;
    // Shifted by one so that 0 can mark an empty slot.
    b.command = index + 1;
    b.caption = action.caption;
    // An empty image name stays empty; with the folder in front it would look like a path.
    b.image1 = row.cImage1.isEmpty() ? QString() : installFolder + row.cImage1;
    b.image2 = row.cImage5.isEmpty() ? QString() : installFolder + row.cImage5;
    b.state = action.enabled ? 1 : 2;
    return b;
}

// The command stays 0, so a heading carries a caption and pictures but starts nothing.
TDMenuButton headingButton(const StDIRECTMENUINFO &row, const QString &installFolder)
{
    TDMenuButton b;
    b.caption = row.cMenuNm;
    b.image1 = row.cImage1.isEmpty() ? QString() : installFolder + row.cImage1;
    b.image2 = row.cImage5.isEmpty() ? QString() : installFolder + row.cImage5;
    b.state = 1;
    return b;
}

// Looks at the first letter alone, in either case.
bool startsDaily(const QString &name)
{
    if (name.isEmpty())
        return false;
    return QStringLiteral("DGIEHJFKN").contains(name.at(0).toUpper());
}

} // namespace

// p, g and j are the page, group and item to be filled next. A heading is held back in pageHead or
// groupHead and written when its page or group closes, because only then is it known to have
// content. For one tab with two filled groups, the second group's heading writes groupHeads[0][0]
// and moves g to 1; the end of the rows writes groupHeads[0][1] and the page heading.
TDMenuTables dmenu::Build(const QList<TDMenuAction> &actions, const QList<StDIRECTMENUINFO> &rows,
    const TabFlags &tabs, const QString &installFolder)
{
    TDMenuTables t;
    int p = 0, g = 0, j = 0, lastTab = -1;
    StDIRECTMENUINFO pageHead, groupHead;
    auto writeGroupHead = [&] {
        if (p < TDMenuTables::kPages && g < TDMenuTables::kGroups)
            t.groupHeads[p][g] = headingButton(groupHead, installFolder);
    };
    auto writePageHead = [&] {
        if (p < TDMenuTables::kPages)
            t.pageHeads[p] = headingButton(pageHead, installFolder);
    };
    for (const StDIRECTMENUINFO &row : rows) {
        const QString name = RowName(row);
        const int e = FindActionIndex(actions, name);
        // Kind 2 alone does not make a heading: a row whose name matches an action is treated as a
        // function.
        if (e < 0 && row.iMenuKb == 2) {
            if (row.iVTabPos != lastTab) {
                if (g != 0 || (row.iVTabPos == 4 && j != 0)) {
                    if (j != 0)
                        writeGroupHead();
                    writePageHead();
                    ++p;
                    g = 0;
                }
                pageHead = row;
                lastTab = row.iVTabPos;
                j = 0;
            } else {
                // When the group in progress is still empty, the new heading replaces the pending
                // one and g stays, so no gap arises.
                if (j != 0) {
                    writeGroupHead();
                    ++g;
                }
                groupHead = row;
                j = 0;
            }
            continue;
        }
        // Leaving before j is raised means a hidden function uses no slot and the following
        // buttons close up.
        if (e < 0 || !actions.at(e).visible || !tabs.Available(row.iVTabPos))
            continue;
        const TDMenuButton button = functionButton(actions.at(e), e, row, installFolder);
        bool placed = false;
        if (row.iVTabPos == 4) {
            if (j < TDMenuTables::kTab4) {
                t.tab4[j] = button;
                placed = true;
            }
        } else if (row.iVTabPos == 9) {
            if (j < TDMenuTables::kTab9) {
                t.tab9[j] = button;
                placed = true;
            }
        } else if (p < TDMenuTables::kPages && g < TDMenuTables::kGroups && j < TDMenuTables::kItems) {
            t.items[p][g][j] = button;
            placed = true;
        }
        // Tests the placed flag so that a row dropped for lack of room cannot set the start
        // position.
        if (placed && !t.startSet && startsDaily(name)) {
            t.startPage = p;
            t.startGroup = g;
            t.startSet = true;
        }
        // Counts dropped rows as well: a sixteenth item finds j at 15, is not stored, and j still
        // moves on.
        ++j;
    }
    if (g != 0) {
        if (j != 0)
            writeGroupHead();
        writePageHead();
    }
    return t;
}

// k advances for codes that have an action, so unknown ones leave no gap. With three codes of
// which the second is unknown, slots 0 and 1 are replaced and slot 2 keeps the button from
// Build().
void dmenu::ApplyConversionEntries(TDMenuTables &tables, const QList<TDMenuAction> &actions,
    const QStringList &codes, const QString &installFolder)
{
    int k = 0;
    for (const QString &code : codes) {
        if (code.isEmpty() || k >= TDMenuTables::kTab9)
            continue;
        StDIRECTMENUINFO row;
        row.cSyoriCd = code;
        row.cImage1 = QStringLiteral("bmp/") + code + QStringLiteral("N.bmp");
        row.cImage5 = QStringLiteral("bmp/") + code + QStringLiteral("I.bmp");
        const int e = FindActionIndex(actions, RowName(row));
        if (e < 0)
            continue;
        tables.tab9[k++] = functionButton(actions.at(e), e, row, installFolder);
    }
}

namespace
{

// The value of key in section of a plain ini text (the file is ours and the
// peer's, so it is read and written as lines, without Qt's escaping).
QString iniValue(const QStringList &lines, const QString &section, const QString &key)
{
    // The first matching key inside the section wins; a missing key gives an empty string.
    bool inSection = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

// Hands the entries over once: the codes are read first, then the count is cleared in the file.
QStringList dmenu::TakeConversionEntries(const QString &iniFile)
{
    QFile in(iniFile);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(in.readAll()).split(u'\n');
    in.close();
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    const QString section = QStringLiteral("ConvInfo");
    // A missing or non-numeric count also converts to 0 and leaves the file untouched.
    const int count = iniValue(lines, section, QStringLiteral("count")).toInt();
    if (count == 0)
        return {};
    QStringList codes;
    // Keys have two digits, ID01 to ID99, hence the limit. A missing key adds an empty code, which
    // ApplyConversionEntries() skips.
    for (int i = 1; i <= count && i <= 99; ++i)
        codes << iniValue(lines, section, QStringLiteral("ID%1").arg(i, 2, 10, QLatin1Char('0'))).left(19);

    // count = 0 written back, the rest of the file unchanged.
    bool inSection = false;
    for (QString &l : lines) {
        const QString t = l.trimmed();
        if (t.startsWith(u'[')) {
            inSection = t.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (inSection && eq > 0 && t.left(eq).trimmed().compare(QLatin1String("count"), Qt::CaseInsensitive) == 0)
            l = t.left(eq).trimmed() + QStringLiteral("=0");
    }
    // QSaveFile replaces the old file at commit. If that fails, the old count remains and the same
    // codes are returned again next time.
    QSaveFile out(iniFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(lines.join(QStringLiteral("\r\n")).toLocal8Bit());
        if (!out.commit())
            qCWarning(lcShell) << "direct-menu settings file not written:" << out.errorString();
    }
    return codes;
}
