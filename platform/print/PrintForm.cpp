/*
 * Reads form layouts from JSON and paints them. Load finds a form's file by code and passes its
 * text to parseKept, which runs Parse when the text is new; ForFunction then swaps in the parts
 * and line count of one function's variant. PaintSheet draws a form part by part and looks up
 * values by the id that prtfield::Id builds, so PlacedFields has to build its ids the same way.
 * Coordinates are tenths of a millimetre relative to the part, and the factor k turns them into
 * device units.
 */
#include "platform/print/PrintForm.h"

#include "platform/print/Barcode.h"
#include "platform/print/PrtTypes.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

// Id(1, 2, 3, 1, 42) gives F012030100042: part 01, section 2, row 03, group 01, item 00042.
QString prtfield::Id(int part, int section, int row, int group, int item)
{
    // Values outside these ranges would not fit the fixed 13 characters, so they take the printf
    // route, where a number may widen the text.
    if (part < 0 || part > 99 || section < 0 || section > 9 || row < 0 || row > 99 || group < 0 || group > 99
        || item < 0 || item > 99999)
        return QString::asprintf("F%02d%1d%02d%02d%05d", part, section, row, group, item);
    // The same text without the printf machinery: every page asks for it a few hundred times.
    QChar id[13];
    id[0] = QLatin1Char('F');
    int at = 1;
    const auto put = [&](int value, int digits) {
        for (int d = digits - 1; d >= 0; --d, value /= 10)
            id[at + d] = QLatin1Char(char('0' + value % 10));
        at += digits;
    };
    put(part, 2);
    put(section, 1);
    put(row, 2);
    put(group, 2);
    put(item, 5);
    return QString(id, 13);
}

namespace prtform
{
namespace
{

Align alignOf(const QString &s)
{
    if (s == QLatin1String("right"))
        return Align::Right;
    if (s == QLatin1String("center"))
        return Align::Center;
    return Align::Left;
}

// A missing number reads as 0; for texts and fields a width of 0 has its own meaning in drawText.
QRectF rectOf(const QJsonObject &o)
{
    return QRectF(o.value(QLatin1String("x")).toDouble(), o.value(QLatin1String("y")).toDouble(),
        o.value(QLatin1String("w")).toDouble(), o.value(QLatin1String("h")).toDouble());
}

bool parseBlock(const QJsonObject &o, Block &b, QString &error)
{
    b.rowPitch = o.value(QLatin1String("rowPitch")).toDouble(50);
    b.columns = o.value(QLatin1String("columns")).toInt(1);
    b.colPitch = o.value(QLatin1String("colPitch")).toDouble(0);
    // PaintSheet divides by the column count, so 0 must be refused here.
    if (b.columns < 1 || b.columns > 9) {
        error = QStringLiteral("block columns out of range");
        return false;
    }
    for (const QJsonValue &v : o.value(QLatin1String("texts")).toArray()) {
        const QJsonObject t = v.toObject();
        Text x;
        x.rect = rectOf(t);
        x.text = t.value(QLatin1String("text")).toString();
        x.size = t.value(QLatin1String("size")).toDouble(9);
        x.font = t.value(QLatin1String("font")).toString();
        x.align = alignOf(t.value(QLatin1String("align")).toString());
        x.bold = t.value(QLatin1String("bold")).toBool();
        b.texts.append(x);
    }
    for (const QJsonValue &v : o.value(QLatin1String("rules")).toArray()) {
        const QJsonArray a = v.toArray();
        if (a.size() < 4) {
            error = QStringLiteral("rule needs x1, y1, x2, y2");
            return false;
        }
        b.rules.append(Rule { a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble(),
            a.size() > 4 ? a.at(4).toDouble() : 2 });
    }
    for (const QJsonValue &v : o.value(QLatin1String("boxes")).toArray()) {
        const QJsonObject t = v.toObject();
        b.boxes.append(Box { rectOf(t), t.value(QLatin1String("width")).toDouble(2),
            t.value(QLatin1String("fill")).toString() });
    }
    for (const QJsonValue &v : o.value(QLatin1String("fields")).toArray()) {
        const QJsonObject t = v.toObject();
        Field f;
        f.section = t.value(QLatin1String("s")).toInt(1);
        f.row = t.value(QLatin1String("r")).toInt(0);
        f.group = t.value(QLatin1String("g")).toInt(1);
        f.item = t.value(QLatin1String("i")).toInt(0);
        // Section 2 fields are repeated once per form line, and the line number then takes the
        // place of the field's own row in the id.
        f.detail = f.section == 2;
        f.rect = rectOf(t);
        f.size = t.value(QLatin1String("size")).toDouble(9);
        f.font = t.value(QLatin1String("font")).toString();
        f.align = alignOf(t.value(QLatin1String("align")).toString());
        const QString kind = t.value(QLatin1String("kind")).toString();
        f.kind = kind == QLatin1String("gs1-128") ? FieldKind::Gs1_128
            : kind == QLatin1String("ocr")        ? FieldKind::Ocr
                                                  : FieldKind::Text;
        // These limits keep the ids at 13 characters. A missing item number reads as 0 and is
        // refused.
        if (f.item <= 0 || f.item > 99999 || f.group < 0 || f.group > 99 || f.row < 0 || f.row > 99
            || (f.section != 1 && f.section != 2 && f.section != 9)) {
            error = QStringLiteral("field out of range: item %1").arg(f.item);
            return false;
        }
        b.fields.append(f);
    }
    return true;
}

// An absent slip object arrives as an empty one and passes with the defaults given here.
bool parseSlip(const QJsonObject &o, SlipLayout &s, QString &error)
{
    s.style = o.value(QLatin1String("style")).toString();
    const QString pagination = o.value(QLatin1String("pagination")).toString();
    const QString consecutive = o.value(QLatin1String("consecutive")).toString();
    s.payment = o.value(QLatin1String("payment")).toString();
    s.details = o.value(QLatin1String("details")).toBool(true);
    s.totals = o.value(QLatin1String("totals")).toBool(false);
    s.stub = o.value(QLatin1String("stub")).toBool(false);
    s.shipNote = o.value(QLatin1String("shipNote")).toBool(true);
    s.ownDetails = o.value(QLatin1String("ownDetails")).toBool(true);
    s.onePagePerSlip = pagination == QLatin1String("slip");
    s.consecutive = consecutive == QLatin1String("always") ? SlipLayout::Consecutive::Always
        : consecutive == QLatin1String("withoutStub")      ? SlipLayout::Consecutive::WithoutStub
                                                           : SlipLayout::Consecutive::No;
    // A misspelt value would silently print another layout.
    if ((!pagination.isEmpty() && !s.onePagePerSlip && pagination != QLatin1String("lines"))
        || (!consecutive.isEmpty() && s.consecutive == SlipLayout::Consecutive::No
            && consecutive != QLatin1String("no"))
        || !(s.payment.isEmpty() || s.payment == QLatin1String("postal")
            || s.payment == QLatin1String("agency") || s.payment == QLatin1String("barcode"))) {
        error = QStringLiteral("slip layout: unknown value");
        return false;
    }
    return true;
}

int pixelSize(double points, double k)
{
    // A point is 1/72 inch and an inch is 254 tenths of a millimetre. At k = 1, 9 points are
    // 31.75, rounded to 32. The floor of 1 is there because QFont does not accept a pixel size of
    // 0.
    return std::max(1, int(points * 254.0 / 72.0 * k + 0.5));
}

QRectF scaled(const QRectF &r, double ox, double oy, double k)
{
    return QRectF((r.x() + ox) * k, (r.y() + oy) * k, r.width() * k, r.height() * k);
}

void drawText(
    QPainter &p, const QRectF &r, const QString &text, const FontCache::Face &face, Align align, bool shrink)
{
    if (text.isEmpty())
        return;
    const double w = face.metrics.horizontalAdvance(text);
    // Text 125 wide in a box of 100 gets a stretch of 80. Text 500 wide would need 20 but stops at
    // 30, so it may run over the edge, which TextDontClip allows.
    if (shrink && r.width() > 0 && w > r.width()) {
        QFont narrow = face.font;
        narrow.setStretch(std::max(30, int(100.0 * r.width() / w)));
        p.setFont(narrow);
    } else {
        p.setFont(face.font);
    }
    const Qt::Alignment h = align == Align::Right ? Qt::AlignRight
        : align == Align::Center                  ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    // A box without a width takes the text's own plus 1, so the text starts at the box's x and the
    // alignment has next to no effect.
    QRectF box = r;
    if (box.width() <= 0)
        box.setWidth(w + 1);
    p.drawText(box, int(h | Qt::AlignVCenter | Qt::TextDontClip), text);
}

// The parts of a sheet, each over a block of the form.
bool parseParts(const QJsonArray &list, const Form &form, QList<Part> &parts, QString &error)
{
    // The order of the list matters: the position, counted from 1, becomes the part number in the
    // field ids.
    for (const QJsonValue &v : list) {
        const QJsonObject t = v.toObject();
        Part part { t.value(QLatin1String("x")).toDouble(), t.value(QLatin1String("y")).toDouble(),
            t.value(QLatin1String("block")).toString(), t.value(QLatin1String("title")).toString(),
            t.value(QLatin1String("kind")).toString() };
        // The blocks must be in the form before its parts are read, which is the order Parse
        // keeps.
        if (!form.blocks.contains(part.block)) {
            error = QStringLiteral("part uses unknown block %1").arg(part.block);
            return false;
        }
        parts.append(part);
    }
    // The same limit applies to a variant, so a variant without parts of its own is refused.
    if (parts.isEmpty() || parts.size() > 9) {
        error = QStringLiteral("form needs 1 to 9 parts");
        return false;
    }
    return true;
}

} // namespace

std::optional<Form> Parse(const QByteArray &json, QString &error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // False for broken JSON and also for valid JSON whose top level is not an object.
    if (!doc.isObject()) {
        error = pe.errorString();
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    Form form;
    form.code = o.value(QLatin1String("code")).toString();
    form.number = o.value(QLatin1String("number")).toInt();
    form.name = o.value(QLatin1String("name")).toString();
    form.paperName = o.value(QLatin1String("paper")).toString(QStringLiteral("A4"));
    // In tenths of a millimetre: 2100 by 2970 is A4 upright.
    form.width = o.value(QLatin1String("width")).toDouble(2100);
    form.height = o.value(QLatin1String("height")).toDouble(2970);
    form.lines = o.value(QLatin1String("lines")).toInt();
    form.sampleNote = o.value(QLatin1String("sampleNote")).toString();
    if (const QJsonArray r = o.value(QLatin1String("sampleRect")).toArray(); r.size() == 4)
        form.sampleRect
            = QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
    for (const QJsonValue &v : o.value(QLatin1String("functions")).toArray())
        form.functions << v.toString();
    if (!parseSlip(o.value(QLatin1String("slip")).toObject(), form.slip, error))
        return std::nullopt;
    form.family = o.value(QLatin1String("family")).toString();
    // The empty first entry lets a form leave out its family.
    static const QStringList families = { QString(), QStringLiteral("detailInvoice"),
        QStringLiteral("summaryInvoice"), QStringLiteral("depositReceipt"), QStringLiteral("salesReceipt"),
        QStringLiteral("labelSheet"), QStringLiteral("tag"), QStringLiteral("shippingForm") };
    if (!families.contains(form.family)) {
        error = QStringLiteral("unknown form family: %1").arg(form.family);
        return std::nullopt;
    }
    // At most 99 lines, because a row has two digits in the field id. Zero lines are allowed and
    // place no detail fields.
    if (form.code.isEmpty() || form.width <= 0 || form.height <= 0 || form.lines < 0 || form.lines > 99) {
        error = QStringLiteral("form header incomplete");
        return std::nullopt;
    }
    const QJsonObject blocks = o.value(QLatin1String("blocks")).toObject();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        Block b;
        if (!parseBlock(it.value().toObject(), b, error))
            return std::nullopt;
        form.blocks.insert(it.key(), b);
    }
    if (!parseParts(o.value(QLatin1String("parts")).toArray(), form, form.parts, error))
        return std::nullopt;
    for (const QJsonValue &v : o.value(QLatin1String("variants")).toArray()) {
        const QJsonObject t = v.toObject();
        // Name and line count fall back to the form's own, while function, number and parts must
        // be given.
        Variant var { t.value(QLatin1String("function")).toString(), t.value(QLatin1String("number")).toInt(),
            t.value(QLatin1String("name")).toString(form.name),
            t.value(QLatin1String("lines")).toInt(form.lines), {} };
        if (var.function.isEmpty() || var.number <= 0 || var.lines < 0 || var.lines > 99) {
            error = QStringLiteral("variant header incomplete");
            return std::nullopt;
        }
        if (!parseParts(t.value(QLatin1String("parts")).toArray(), form, var.parts, error))
            return std::nullopt;
        form.variants.append(var);
    }
    return form;
}

// Returns a copy in which the first variant for the function replaces number, name, line count and
// parts; blocks, size and slip settings stay. The copy's variant list is emptied, so calling this
// again on the result changes nothing. Without a matching variant the copy is unchanged.
Form Form::ForFunction(const QString &function) const
{
    for (const Variant &v : variants) {
        if (v.function != function)
            continue;
        Form f = *this;
        f.number = v.number;
        f.name = v.name;
        f.lines = v.lines;
        f.parts = v.parts;
        f.functions = { function };
        f.variants.clear();
        return f;
    }
    return *this;
}

// Looks the face up by kind, boldness and final pixel size. Point sizes that round to the same
// pixel count share one entry, and a name other than ocr and mincho gets the gothic list.
const FontCache::Face &FontCache::Get(const QString &name, double points, double k, bool bold)
{
    const quint64 face = name == QLatin1String("ocr") ? 1 : name == QLatin1String("mincho") ? 2 : 0;
    const int pixels = pixelSize(points, k);
    // Pixels fill the low 32 bits, bold is bit 32 and the face starts at bit 40, so bold mincho at
    // 32 pixels is 2 << 40 | 1 << 32 | 32.
    const quint64 key = face << 40 | quint64(bold ? 1 : 0) << 32 | quint64(quint32(pixels));
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second;
    QFont f;
    if (face == 1)
        f.setFamily(QStringLiteral("OCR B"));
    else if (face == 2)
        f.setFamilies({ QStringLiteral("IPAMincho"), QStringLiteral("IPAPMincho"),
            QStringLiteral("Noto Serif CJK JP") });
    else
        f.setFamilies({ QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
            QStringLiteral("Noto Sans CJK JP") });
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferOutline);
    return m_faces.emplace(key, Face { f, QFontMetricsF(f) }).first->second;
}

bool Form::hasPartKind(const QString &kind) const
{
    return std::any_of(parts.cbegin(), parts.cend(), [&](const Part &p) { return p.kind == kind; });
}

static QStringList formFolders()
{
    QStringList dirs;
    // The folder from the environment comes first, so a file there takes precedence over the
    // built-in form of the same code.
    const QString env = qEnvironmentVariable("FDK_FORMS_DIR");
    if (!env.isEmpty())
        dirs << env;
    dirs << QStringLiteral(":/forms");
    return dirs;
}

// The forms parsed from their files, by path, each kept with the text it was
// parsed from: the form lists and a print run's start read the same files
// again and again, and a file whose text changed is parsed anew.
static std::optional<Form> parseKept(const QString &path, const QByteArray &json, QString &error)
{
    struct Kept {
        QByteArray json;
        Form form;
    };
    static QMutex lock;
    static QHash<QString, Kept> kept;
    // Held during the parse as well, so two threads asking for the same new file do not parse it
    // twice.
    QMutexLocker guard(&lock);
    const auto hit = kept.constFind(path);
    if (hit != kept.constEnd() && hit->json == json)
        return hit->form;
    auto form = Parse(json, error);
    // A failed parse drops the older entry, so the next request parses the file again even if its
    // text is the same.
    if (form)
        kept.insert(path, Kept { json, *form });
    else
        kept.remove(path);
    return form;
}

std::optional<Form> Load(const QString &code, QString &error)
{
    // One capital letter, three digits, a capital and two digits, as in A123B45. The code becomes
    // a file name, and this keeps path separators out of it.
    static const QRegularExpression ok(QStringLiteral("^[A-Z][0-9]{3}[A-Z][0-9]{2}$"));
    if (!ok.match(code.trimmed()).hasMatch()) {
        error = QStringLiteral("bad form code");
        return std::nullopt;
    }
    for (const QString &dir : formFolders()) {
        const QString path = QDir(dir).filePath(code.trimmed() + QStringLiteral(".json"));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The first file that opens decides. When it does not parse, the next folder is not tried.
        return parseKept(path, f.readAll(), error);
    }
    error = QStringLiteral("no form file for %1").arg(code);
    return std::nullopt;
}

// Keeps the form of the last code asked for. A failed load is remembered too, as a default form
// that carries the code, so asking again for the same code does not go back to the files. The
// returned reference shows another form once a different code is asked for.
const Form &FormOfCode::Get(const QString &code)
{
    const QString c = code.trimmed();
    if (m_read && m_form.code == c)
        return m_form;
    m_error.clear();
    auto form = Load(c, m_error);
    m_form = form ? std::move(*form) : Form();
    m_form.code = c;
    m_read = true;
    return m_form;
}

QList<Form> ListForFunction(const QString &functionCode)
{
    QList<Form> out;
    QStringList seen;
    for (const QString &dir : formFolders()) {
        const QStringList names = QDir(dir).entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        for (const QString &n : names) {
            const QString code = n.chopped(5);
            if (seen.contains(code))
                continue;
            QString err;
            auto f = Load(code, err);
            if (!f)
                continue;
            // Without a function code the list takes in each form that loads, followed by one copy
            // per variant; the sort below then orders them by number alone.
            if (functionCode.isEmpty()) {
                seen << code;
                out.append(*f);
                for (const Variant &v : std::as_const(f->variants))
                    out.append(f->ForFunction(v.function));
                continue;
            }
            const bool variant = std::any_of(f->variants.cbegin(), f->variants.cend(),
                [&](const Variant &v) { return v.function == functionCode; });
            // A form without a function list belongs to the function its code starts with: A123B45
            // is listed for A123.
            const bool listed = variant
                || (f->functions.isEmpty() ? code.startsWith(functionCode)
                                           : f->functions.contains(functionCode));
            if (listed) {
                seen << code;
                out.append(f->ForFunction(functionCode));
            }
        }
    }
    // A function's own forms first (the first is its default), then the
    // forms it shares with another function, each by number.
    const auto own
        = [&](const Form &f) { return !functionCode.isEmpty() && f.code.startsWith(functionCode); };
    // Own forms numbered 3 and 2 and a shared one numbered 1 come out as 2, 3, 1. Equal numbers
    // keep the order in which they were found.
    std::stable_sort(out.begin(), out.end(),
        [&](const Form &a, const Form &b) { return own(a) != own(b) ? own(a) : a.number < b.number; });
    return out;
}

// Gives the ids that PaintSheet would look up, using the same loops over parts, fields and rows. A
// form of 20 lines with one detail field in each of two parts yields 40 ids; an id that occurs
// twice is held once.
QSet<QString> PlacedFields(const Form &form)
{
    QSet<QString> ids;
    for (int pi = 0; pi < form.parts.size(); ++pi) {
        const auto block = form.blocks.constFind(form.parts.at(pi).block);
        if (block == form.blocks.constEnd())
            continue;
        for (const Field &f : block->fields) {
            const int rows = f.detail ? form.lines : 1;
            for (int row = 1; row <= rows; ++row)
                ids.insert(prtfield::Id(pi + 1, f.section, f.detail ? row : f.row, f.group, f.item));
        }
    }
    return ids;
}

// Draws each part in layers: boxes, rules, fixed texts, then values, so a box fill does not cover
// the text of its own part. The caller's painter state is restored at the end.
void PaintSheet(QPainter &p, const Form &form, const QHash<QString, QString> &values, double k,
    const BarcodeSetting &barcode, bool sample, FontCache *fonts)
{
    // Used when the caller gives no cache. It lasts for this call only, so passing one saves
    // building the fonts again for each sheet.
    FontCache own;
    FontCache &faces = fonts ? *fonts : own;
    p.save();
    for (int pi = 0; pi < form.parts.size(); ++pi) {
        const Part &part = form.parts.at(pi);
        const auto block = form.blocks.constFind(part.block);
        if (block == form.blocks.constEnd())
            continue;
        const Block &b = *block;
        const double ox = part.x, oy = part.y;
        for (const Box &box : b.boxes) {
            const QRectF r = scaled(box.rect, ox, oy, k);
            if (!box.fill.isEmpty())
                p.fillRect(r, QColor(box.fill));
            if (box.width > 0) {
                // Line widths are in tenths of a layout unit: 2 becomes 0.2 * k.
                p.setPen(QPen(Qt::black, box.width * k / 10.0));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
        }
        for (const Rule &r : b.rules) {
            p.setPen(QPen(Qt::black, r.width * k / 10.0));
            p.drawLine(QPointF((r.x1 + ox) * k, (r.y1 + oy) * k), QPointF((r.x2 + ox) * k, (r.y2 + oy) * k));
        }
        p.setPen(Qt::black);
        for (const Text &t : b.texts) {
            // The placeholder must be the whole text. It lets parts that share a block carry
            // different titles.
            const QString text = t.text == QLatin1String("{title}") ? part.title : t.text;
            drawText(
                p, scaled(t.rect, ox, oy, k), text, faces.Get(t.font, t.size, k, t.bold), t.align, false);
        }
        for (const Field &f : b.fields) {
            const int rows = f.detail ? form.lines : 1;
            for (int row = 1; row <= rows; ++row) {
                const QString id = prtfield::Id(pi + 1, f.section, f.detail ? row : f.row, f.group, f.item);
                const auto v = values.constFind(id);
                // Missing and empty values leave the place blank, barcodes included.
                if (v == values.constEnd() || v->isEmpty())
                    continue;
                QRectF r = f.rect;
                // Lines fill across the columns first. With 3 columns, row 5 moves 4 % 3 = 1
                // column pitch to the right and 4 / 3 = 1 row pitch down; the integer division has
                // to happen before the multiplication.
                if (f.detail)
                    r.translate((row - 1) % b.columns * b.colPitch, (row - 1) / b.columns * b.rowPitch);
                const QRectF dr = scaled(r, ox, oy, k);
                if (f.kind == FieldKind::Gs1_128) {
                    // moduleWidth is divided by 10 like the line widths, and k * 10 is the number
                    // of device units per millimetre that PaintGs1_128 expects.
                    barcode::PaintGs1_128(
                        p, dr, *v, barcode.moduleWidth / 10.0 * k, barcode.adjustment, k * 10.0);
                    continue;
                }
                // The last argument lets ordinary values shrink to their box, while OCR text keeps
                // its natural width.
                drawText(p, dr, *v,
                    faces.Get(f.kind == FieldKind::Ocr ? QStringLiteral("ocr") : f.font, f.size, k), f.align,
                    f.kind != FieldKind::Ocr);
            }
        }
        // sampleRect is relative to the part, so the note moves with each pay part.
        if (sample && !form.sampleNote.isEmpty() && part.kind == QLatin1String("pay")) {
            p.save();
            p.setPen(QColor(200, 0, 0));
            drawText(p, scaled(form.sampleRect, ox, oy, k), form.sampleNote,
                faces.Get(QString(), 10, k, true), Align::Left, true);
            p.restore();
        }
    }
    p.restore();
}

} // namespace prtform
