/*
 * Turns the JSON text of a screen definition into a TScreenDef, or refuses it with one reason.
 * LoadScreenDef reads the file and passes the bytes to ParseScreenDef, which sends one Reader from
 * the root down through the bars and layouts to their controls, grids and columns. The Reader's
 * error text is the state they share: a method that fails records the reason and still returns a
 * value, so what was read counts only once ok() has been asked at the end. The caller's TScreenDef
 * is assigned after that. The list lookups at the top work on the finished lists.
 */
#include "platform/screen/ScreenDef.h"

#include "base/CDecimal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <climits>
#include <cmath>

// The bound comes from the captions, not from the codes, so an entry without a code of its own
// still gets one: its index. With three captions and no codes, index 2 gives 2 and index 3 gives
// -1.
qint64 TScreenList::codeAt(int index) const
{
    if (index < 0 || index >= captions.size())
        return -1;
    return index < codes.size() ? codes.at(index) : index;
}

// Goes through codeAt, so lists with and without codes are searched alike. When two entries share
// a code the first one wins: codes 10, 20, 20 give index 1 for 20.
int TScreenList::indexOf(qint64 code) const
{
    for (int i = 0; i < captions.size(); ++i) {
        if (codeAt(i) == code)
            return i;
    }
    return -1;
}

namespace
{

// Bounds of a sane definition: beyond them the pixel sizes overflow or the
// grid allocates without end.
constexpr int kMaxCells = 1000;
constexpr int kMaxRows = 99999;
constexpr qint64 kCurrencyLimit = 100000000000000LL; // 10^14, the range of _CDecimal

bool isWhole(const QJsonValue &v, double low, double high)
{
    const double d = v.toDouble();
    return v.isDouble() && std::isfinite(d) && d == std::floor(d) && d >= low && d <= high;
}

const QSet<QString> &controlClasses()
{
    static const QSet<QString> classes { "TLabel", "TLEdit", "TNumEdit", "TZelComboBox", "TZelEditCmbBox",
        "TZelCheckBox", "TZelRadioButton", "TZelButton", "TZelBitBtn", "TRefWin", "TZelEditButton",
        "TZelChipHelp", "TDTPickerEx", "TTabCtrlEx", "TGroupBox", "TPanel" };
    return classes;
}

const QSet<QString> &columnEditors()
{
    static const QSet<QString> editors { "TLEdit", "TNumEdit", "TZelComboBox", "TZelEditCmbBox",
        "TDTPickerEx", "check", "bmp", "none" };
    return editors;
}

// Collects the first error; later checks become no-ops once one is set.
class Reader
{
public:
    QString error;

    bool ok() const { return error.isEmpty(); }

    // Does not stop the caller: reading goes on with fallback values, and the errors these may
    // cause further down are dropped because the first text stays.
    void fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where + ": " + what;
    }

    // A missing key gives the fallback, but a key that is present with null, a text or a fraction
    // is an error. The limits of int are checked before toInt, which would otherwise answer with
    // its own default for a number it cannot hold.
    int integer(const QJsonObject &o, const char *key, int fallback, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!isWhole(v, INT_MIN, INT_MAX)) {
            fail(where, QString("\"%1\" is not an integer").arg(key));
            return fallback;
        }
        return v.toInt();
    }

    bool boolean(const QJsonObject &o, const char *key, bool fallback, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isBool()) {
            fail(where, QString("\"%1\" is not true or false").arg(key));
            return fallback;
        }
        return v.toBool();
    }

    QString text(const QJsonObject &o, const char *key, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isString()) {
            fail(where, QString("\"%1\" is not a text").arg(key));
            return {};
        }
        return v.toString();
    }

    // A pair [a, b] of integers.
    void pair(const QJsonObject &o, const char *key, int &a, int &b, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        // Leaves a and b as they are, so the defaults set in the definition structs stay in force.
        if (v.isUndefined())
            return;
        const QJsonArray arr = v.toArray();
        if (!v.isArray() || arr.size() != 2 || !isWhole(arr.at(0), 0, kMaxCells)
            || !isWhole(arr.at(1), 0, kMaxCells)) {
            fail(where, QString("\"%1\" is not a pair of integers in 0 to %2").arg(key).arg(kMaxCells));
            return;
        }
        a = arr.at(0).toInt();
        b = arr.at(1).toInt();
    }

    // Style words may be written as numbers or as "0x..." texts.
    quint32 word(const QJsonObject &o, const char *key, bool &present, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        present = !v.isUndefined();
        if (!present)
            return 0;
        if (isWhole(v, 0, UINT_MAX))
            return static_cast<quint32>(v.toDouble());
        if (v.isString()) {
            bool ok = false;
            // Base 0 lets the prefix decide: "0x10" is 16, "16" is 16 too, and a leading zero as
            // in "010" reads as octal, 8. A negative or too large number leaves ok false.
            const quint32 n = v.toString().toUInt(&ok, 0);
            if (ok)
                return n;
        }
        fail(where, QString("\"%1\" is not a style word").arg(key));
        return 0;
    }

    // A colour: a Windows colour number (0x00BBGGRR) or "#RRGGBB".
    quint32 colour(const QJsonObject &o, const char *key, bool &present, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        present = !v.isUndefined();
        if (!present)
            return 0;
        if (isWhole(v, 0, UINT_MAX))
            return static_cast<quint32>(v.toDouble());
        const QString s = v.toString();
        if (v.isString() && s.size() == 7 && s.startsWith('#')) {
            bool ok = false;
            // The text has red first, the Windows number has it in the low byte, so the outer
            // bytes change places: "#FF8000" reads as 0xFF8000 and becomes 0x0080FF, with green 80
            // left in the middle.
            const quint32 rgb = s.mid(1).toUInt(&ok, 16);
            if (ok)
                return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        }
        fail(where, QString("\"%1\" is not a colour").arg(key));
        return 0;
    }

    // A currency value (×10,000) from a number or a decimal text.
    qint64 currency(const QJsonValue &v, const QString &where, const char *key)
    {
        QString s;
        // Fixed notation with four places keeps an exponent out of the text and rounds to the
        // ten-thousandth, the smallest step of the result: 0.12345678 becomes "0.1235".
        if (v.isDouble())
            s = QString::number(v.toDouble(), 'f', 4);
        else if (v.isString())
            s = v.toString();
        else {
            fail(where, QString("\"%1\" is not a number").arg(key));
            return 0;
        }
        const _CDecimal d(s);
        // Checked before multiplying: a whole part below 10^14 times 10,000 stays below 10^18,
        // which a qint64 holds.
        if (d.integerPart() >= quint64(kCurrencyLimit)) {
            fail(where, QString("\"%1\" is out of range").arg(key));
            return 0;
        }
        // The sign goes on both parts: -1.5 is 1 and 5000 with sign -1, giving -10000 - 5000 =
        // -15000. With the sign on the whole part alone it would come out as -5000.
        return static_cast<qint64>(d.integerPart()) * 10000 * d.sign()
            + static_cast<qint64>(d.fraction()) * d.sign();
    }

    TScreenList list(const QJsonObject &o, const QString &where)
    {
        TScreenList l;
        const QJsonValue v = o.value("list");
        if (v.isUndefined())
            return l;
        if (!v.isArray()) {
            fail(where, "\"list\" is not an array");
            return l;
        }
        for (const QJsonValue &e : v.toArray()) {
            if (!e.isString()) {
                fail(where, "a list entry is not a text");
                return l;
            }
            l.captions << e.toString();
        }
        const QJsonValue c = o.value("codes");
        if (c.isUndefined())
            return l;
        const QJsonArray codes = c.toArray();
        // Equal counts keep code i with caption i; a shorter list would let codeAt fall back to
        // indexes halfway and mix the two kinds of code.
        if (!c.isArray() || codes.size() != l.captions.size()) {
            fail(where, "\"codes\" must give one code per list entry");
            return l;
        }
        for (const QJsonValue &e : codes) {
            // A code is answered times 10,000 and at this limit gives 10^18, still within a
            // qint64. Whole numbers up to 10^14 are also exact as double.
            if (!isWhole(e, -double(kCurrencyLimit), double(kCurrencyLimit))) {
                fail(where, "a list code is not a number");
                return l;
            }
            l.codes << static_cast<qint64>(e.toDouble());
        }
        return l;
    }

    TScreenCtrlDef control(const QJsonObject &o, const QString &where)
    {
        TScreenCtrlDef c;
        c.cls = text(o, "class", where);
        // An absent class gives an empty text, which is not in the set, so the class is in effect
        // required.
        if (!controlClasses().contains(c.cls))
            fail(where, QString("unknown control class \"%1\"").arg(c.cls));
        c.area = integer(o, "area", 0, where);
        c.kind = integer(o, "kind", 1, where);
        c.item = integer(o, "item", 0, where);
        // A label and an input can share area, kind and item: their default indexes, 0 and 1, keep
        // the two addresses apart.
        c.index = integer(o, "index", c.cls == "TLabel" ? 0 : 1, where);
        pair(o, "pos", c.x, c.y, where);
        pair(o, "size", c.w, c.h, where);
        c.label = text(o, "label", where);
        c.list = list(o, where);
        c.bytes = integer(o, "bytes", 0, where);
        if (c.bytes < 0)
            fail(where, "\"bytes\" is negative");
        c.style = word(o, "style", c.hasStyle, where);
        c.decimals = integer(o, "decimals", 0, where);
        if (c.decimals < 0 || c.decimals > 4)
            fail(where, "\"decimals\" must lie in 0 to 4");
        const bool hasMin = o.contains("min"), hasMax = o.contains("max");
        // One bound is enough to switch the range on. The missing one is set to 10^18 below or
        // above zero, beyond what currency() can return, so a "min" of 0 alone leaves the top
        // open.
        if (hasMin || hasMax) {
            c.hasRange = true;
            c.minValue = hasMin ? currency(o.value("min"), where, "min") : -100000000000000LL * 10000;
            c.maxValue = hasMax ? currency(o.value("max"), where, "max") : 100000000000000LL * 10000;
            if (c.minValue > c.maxValue)
                fail(where, "\"min\" is above \"max\"");
        }
        c.threeState = boolean(o, "threeState", false, where);
        c.enabled = boolean(o, "enabled", true, where);
        c.visible = boolean(o, "visible", true, where);
        // A reference button is the mouse's way to its field's list (Space in the field).
        c.skip = boolean(o, "skip", c.cls == "TRefWin", where);
        c.align = text(o, "align", where);
        c.editKind = integer(o, "editKind", 0, where);
        c.color = colour(o, "color", c.hasColor, where);
        c.bkColor = colour(o, "bkColor", c.hasBkColor, where);
        c.name = text(o, "name", where);
        const QJsonValue page = o.value("page");
        // A control without "page" keeps tabItem 0 and belongs to no tab control. Whether the
        // named tab control exists is checked in layout(), once the controls of the layout are
        // read.
        if (!page.isUndefined()) {
            const QJsonArray p = page.toArray();
            if (!page.isArray() || p.size() != 2 || !p.at(0).isDouble() || !p.at(1).isDouble())
                fail(where, "\"page\" must be [tab control item, page index]");
            else {
                c.tabItem = p.at(0).toInt();
                c.tabPage = p.at(1).toInt();
            }
        }
        if (c.w <= 0 || c.h <= 0)
            fail(where, "the size must be positive");
        if (c.cls == "TTabCtrlEx" && c.list.isEmpty())
            fail(where, "a tab control needs its page captions in \"list\"");
        return c;
    }

    TScreenColumnDef column(const QJsonObject &o, const QString &where)
    {
        TScreenColumnDef c;
        c.item = integer(o, "item", 0, where);
        // The item code is the column's address, so 0, which is also what a missing key gives, is
        // refused here, while a control may have it.
        if (c.item == 0)
            fail(where, "a column needs an item code");
        c.title = text(o, "title", where);
        c.width = integer(o, "width", 8, where);
        c.editor = o.contains("editor") ? text(o, "editor", where) : QString("TLEdit");
        if (!columnEditors().contains(c.editor))
            fail(where, QString("unknown cell editor \"%1\"").arg(c.editor));
        c.decimals = integer(o, "decimals", 0, where);
        if (c.decimals < 0 || c.decimals > 4)
            fail(where, "\"decimals\" must lie in 0 to 4");
        bool present = false;
        c.style = word(o, "style", present, where);
        c.numStyle = word(o, "numStyle", c.hasNumStyle, where);
        c.bytes = integer(o, "bytes", 0, where);
        c.list = list(o, where);
        c.align = text(o, "align", where);
        c.readOnly = boolean(o, "readOnly", false, where);
        c.color = colour(o, "color", c.hasColor, where);
        c.bkColor = colour(o, "bkColor", c.hasBkColor, where);
        c.caption = text(o, "caption", where);
        if (c.width <= 0 || c.width > kMaxCells)
            fail(where, QString("the width must lie in 1 to %1").arg(kMaxCells));
        if (c.bytes < 0)
            fail(where, "\"bytes\" is negative");
        return c;
    }

    TScreenGridDef grid(const QJsonObject &o, const QString &where)
    {
        TScreenGridDef g;
        g.area = integer(o, "area", 1, where);
        g.kind = integer(o, "kind", 1, where);
        pair(o, "pos", g.x, g.y, where);
        pair(o, "size", g.w, g.h, where);
        g.rows = integer(o, "rows", 1, where);
        g.offered = integer(o, "offered", -1, where);
        g.titles = boolean(o, "titles", true, where);
        g.anchor = text(o, "anchor", where);
        g.name = text(o, "name", where);
        if (g.rows < 1 || g.rows > kMaxRows)
            fail(where, QString("a grid holds 1 to %1 rows").arg(kMaxRows));
        if (g.offered > g.rows)
            fail(where, "\"offered\" is above \"rows\"");
        if (!g.anchor.isEmpty() && g.anchor != "right" && g.anchor != "bottom" && g.anchor != "fill")
            fail(where, QString("unknown anchor \"%1\"").arg(g.anchor));
        const QJsonArray cols = o.value("columns").toArray();
        if (cols.isEmpty())
            fail(where, "a grid needs its columns");
        QSet<int> items;
        for (int i = 0; i < cols.size(); ++i) {
            const QString w = QString("%1 column %2").arg(where).arg(i);
            g.columns << column(cols.at(i).toObject(), w);
            // The columns are addressed by item code, so one grid cannot hold a code twice. The
            // repeat is still added to the list, but the recorded error discards the definition.
            if (items.contains(g.columns.last().item))
                fail(w, QString("item %1 appears twice").arg(g.columns.last().item));
            items.insert(g.columns.last().item);
        }
        return g;
    }

    void bars(const QJsonObject &o, TScreenDef &def)
    {
        const QJsonValue title = o.value("titleBar");
        if (!title.isUndefined()) {
            // Presence alone turns the bar on; of the accepted forms only a plain false turns it
            // off again. A text or an object's "text" also gives the title, while true leaves
            // titleText empty.
            def.hasTitleBar = true;
            if (title.isString())
                def.titleText = title.toString();
            else if (title.isObject())
                def.titleText = text(title.toObject(), "text", QStringLiteral("screen"));
            else if (!title.isBool())
                fail(QStringLiteral("screen"), "\"titleBar\" must be true, a text or an object");
            else
                def.hasTitleBar = title.toBool();
        }
        const QJsonValue fkeys = o.value("functionBar");
        if (!fkeys.isUndefined()) {
            const QJsonArray arr = fkeys.toArray();
            if (!fkeys.isArray() || arr.size() > 24)
                fail(QStringLiteral("screen"), "\"functionBar\" must list at most 24 captions");
            def.hasFunctionBar = true;
            for (const QJsonValue &v : arr) {
                if (!v.isString())
                    fail(QStringLiteral("screen"), "a function-key caption is not a text");
                def.functionKeys << v.toString();
            }
            // Filled up to 24 so that each position exists whatever the file gave: 12 captions
            // leave positions 12 to 23, Shift+F1 onwards, blank.
            while (def.functionKeys.size() < 24)
                def.functionKeys << QString();
        }
    }

    TScreenLayoutDef layout(const QJsonObject &o, const QString &where)
    {
        TScreenLayoutDef l;
        l.name = text(o, "name", where);
        pair(o, "size", l.w, l.h, where);
        // An address names one control; decorative controls (item 0) are not addressed.
        QSet<QString> seen;
        const QJsonArray ctrls = o.value("controls").toArray();
        for (int i = 0; i < ctrls.size() && ok(); ++i) {
            const QString w = QString("%1 control %2").arg(where).arg(i);
            l.controls << control(ctrls.at(i).toObject(), w);
            const TScreenCtrlDef &c = l.controls.last();
            if (c.item == 0)
                continue;
            // The slashes keep the numbers apart: 1 and 12 would otherwise give the same text as
            // 11 and 2.
            const QString key = QString("%1/%2/%3/%4").arg(c.area).arg(c.kind).arg(c.item).arg(c.index);
            if (seen.contains(key))
                fail(w,
                    QString("address %1/%2/%3/%4 appears twice")
                        .arg(c.area)
                        .arg(c.kind)
                        .arg(c.item)
                        .arg(c.index));
            seen.insert(key);
        }
        QSet<QString> columns;
        const QJsonArray grids = o.value("grids").toArray();
        for (int i = 0; i < grids.size() && ok(); ++i) {
            const QString w = QString("%1 grid %2").arg(where).arg(i);
            l.grids << grid(grids.at(i).toObject(), w);
            for (const TScreenColumnDef &c : l.grids.last().columns) {
                const TScreenGridDef &g = l.grids.last();
                const QString key = QString("%1/%2/%3").arg(g.area).arg(g.kind).arg(c.item);
                // Area and kind are part of the key, so grids that differ in either may use the
                // same item code. A repeat inside one grid was recorded by grid() already, and
                // that first message stays.
                if (columns.contains(key))
                    fail(w, QString("item %1 is a column of two grids").arg(c.item));
                columns.insert(key);
            }
        }
        // Controls on pages need their tab control in the same layout.
        for (const TScreenCtrlDef &c : std::as_const(l.controls)) {
            if (c.tabItem == 0)
                continue;
            // The whole list is searched because a tab control may stand after the controls on its
            // pages. Only the class and the item code have to match, not area or kind.
            bool found = false;
            for (const TScreenCtrlDef &t : std::as_const(l.controls))
                found = found || (t.cls == "TTabCtrlEx" && t.item == c.tabItem);
            if (!found)
                fail(where, QString("tab control %1 is missing").arg(c.tabItem));
        }
        return l;
    }
};

} // namespace

bool ParseScreenDef(const QByteArray &json, TScreenDef &out, QString &error)
{
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    if (perr.error != QJsonParseError::NoError) {
        error = QString("offset %1: %2").arg(perr.offset).arg(perr.errorString());
        return false;
    }
    if (!doc.isObject()) {
        error = "the definition is not a JSON object";
        return false;
    }
    Reader r;
    const QJsonObject root = doc.object();
    // Built up in a local so that out keeps its old content on each failing path.
    TScreenDef def;
    def.code = r.text(root, "screen", "screen");
    def.caption = r.text(root, "caption", "screen");
    r.bars(root, def);
    const QJsonArray layouts = root.value("layouts").toArray();
    if (layouts.isEmpty())
        r.fail("screen", "no layouts");
    for (int i = 0; i < layouts.size() && r.ok(); ++i)
        def.layouts << r.layout(layouts.at(i).toObject(), QString("layout %1").arg(i));
    if (!r.ok()) {
        error = r.error;
        return false;
    }
    out = def;
    return true;
}

bool LoadScreenDef(const QString &path, TScreenDef &out, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The parser's reason gets the path in front, so a message reads file, place, fault, such as
    // "x.json: layout 0 control 3: the size must be positive".
    if (!ParseScreenDef(file.readAll(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
