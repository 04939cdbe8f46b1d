#pragma once
// Print forms as data: resources/forms/<form code>.json.
//
// A form is a paper size (0.1 mm), a part count with the origin of each part
// on the sheet, the detail lines per page, and one block of fixed drawing
// (texts, rules, boxes) and fields per part. A field is placed by its print
// field identifier (part, section, row, group, item): a block names section,
// row, group and item, the part comes from the part that uses the block, and
// a detail field stands for rows 1 .. lines, one row pitch apart. Positions
// and sizes are in 0.1 mm from the part's origin, font sizes in points.
//
// Field kinds: "text" (default), "ocr" (OCR-B), "gs1-128" (barcode of the
// field's digits, application identifier 91 in front).
//
// What the sheet is to the printing function is in the form too, so that a
// new form is a new file: each part's "kind" (what that part of the sheet is:
// "copy", "bill", "receipt", "delivery", "goods", "kept", "pay"; none: the
// part is numbered by its place; a function's variant places its receipt by
// its parts' kinds), a "slip" block (SlipLayout below) and the form's
// "family" (Form::family).

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

class QPainter;

namespace prtform
{

enum class Align { Left, Center, Right };
enum class FieldKind { Text, Ocr, Gs1_128 };

struct Text {
    QRectF rect; // 0.1 mm
    QString text;
    double size = 9; // points
    QString font; // "gothic", "mincho", "ocr"
    Align align = Align::Left;
    bool bold = false;
};

struct Rule {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 2; // 0.1 mm
};

struct Box {
    QRectF rect;
    double width = 2;
    QString fill; // "#rrggbb" or empty
};

struct Field {
    int section = 1;
    int row = 0; // detail fields: ignored, rows 1 .. lines
    int group = 1;
    int item = 0;
    bool detail = false;
    QRectF rect;
    double size = 9;
    QString font;
    Align align = Align::Left;
    FieldKind kind = FieldKind::Text;
    bool shrink = true; // a text wider than its box is narrowed to fit
};

struct Block {
    double rowPitch = 50;
    // Detail rows laid out across before down (label sheets): row n sits in
    // column (n - 1) % columns, colPitch apart, and line (n - 1) / columns.
    int columns = 1;
    double colPitch = 0;
    QList<Text> texts;
    QList<Rule> rules;
    QList<Box> boxes;
    QList<Field> fields;
};

struct Part {
    double x = 0, y = 0;
    QString block;
    QString title; // drawn by texts whose text is "{title}"
    QString kind; // what this part of the sheet is ("pay": a payment slip); empty: none named
};

// How a printing function lays slips onto the form's sheets.
struct SlipLayout {
    enum class Consecutive { No, Always, WithoutStub };
    // The header and line layout the function fills ("A", "B", "C", "D",
    // "unified", "pay"; each function knows its own styles).
    QString style;
    bool onePagePerSlip = false; // "pagination": "slip" (else slips are cut by detail lines)
    // The parts of a sheet carry consecutive slips rather than copies of one
    // ("withoutStub": only while the kept stub is not printed).
    Consecutive consecutive = Consecutive::No;
    bool details = true; // detail lines and footer are printed
    bool totals = false; // the footer carries the slip's totals
    QString payment; // payment slip kind: "postal", "agency", "barcode"; empty: none
    bool stub = false; // a receipt with a kept stub ("控") to choose
    bool shipNote = true; // the ship-to note in the header
    // The own company's account, address and contact lines may be chosen
    // for print ("ownDetails": false: the form has no place for them).
    bool ownDetails = true;

    // The payment slip carries a collection agency's code (OCR or barcode).
    bool agencyPayment() const { return payment == u"agency" || payment == u"barcode"; }

    bool operator==(const SlipLayout &) const = default;
};

// The same sheet as another function prints it: its own number, name, lines
// and parts (over the form's blocks), listed for that function only.
struct Variant {
    QString function;
    int number = 0;
    QString name;
    int lines = 0;
    QList<Part> parts;
};

struct Form {
    QString code;
    int number = 0;
    QString name;
    QString paperName; // engine text 1
    double width = 2100, height = 2970; // 0.1 mm
    int lines = 0;
    QList<Part> parts;
    QHash<QString, Block> blocks;
    SlipLayout slip;
    // What the printing functions tell the form apart as: "detailInvoice",
    // "summaryInvoice" (the billing's invoices), "depositReceipt",
    // "salesReceipt" (the receipts of the deposits), "labelSheet", "tag",
    // "shippingForm" (the labels: a sheet of labels, one tag or one shipping
    // form a page); empty: none of these.
    QString family;
    QStringList functions; // function codes whose form lists show it (empty: its own code's)
    QString sampleNote; // drawn on a payment slip while its settings are the samples
    QRectF sampleRect { 570, 2, 700, 36 }; // where, from the payment slip's origin
    QList<Variant> variants;

    int partCount() const { return int(parts.size()); }
    // The kind of part n (1-based); empty outside the form.
    QString partKind(int n) const { return n >= 1 && n <= parts.size() ? parts.at(n - 1).kind : QString(); }
    bool hasPartKind(const QString &kind) const;
    // The form as the function prints it (itself when it has no variant for it).
    Form ForFunction(const QString &function) const;
};

// Barcode settings of the payment slips (EanSetting.ini).
struct BarcodeSetting {
    int moduleWidth = 16; // 0.01 mm
    int adjustment = 0; // 0 none, 1 narrower bars, 2 narrower bars and wider spaces
};

// Reads a form from JSON; an error text says what is wrong.
std::optional<Form> Parse(const QByteArray &json, QString &error);
// The form file of a code from the forms folder (resources or the user's copy).
std::optional<Form> Load(const QString &code, QString &error);
// Every form of a function code ("D040", "D090"), by form number, each in
// the function's variant; every form and every variant for an empty code.
QList<Form> ListForFunction(const QString &functionCode);

// The form of a code, read when the code changes; a code without a readable
// form gives an empty form (no parts, default slip layout) and its error.
class FormOfCode
{
public:
    const Form &Get(const QString &code);
    const QString &Error() const { return m_error; }

private:
    Form m_form;
    bool m_read = false;
    QString m_error;
};

// The fonts of the forms with their metrics, made once per face, pixel size
// and weight: a print run draws thousands of texts in a handful of fonts.
class FontCache
{
public:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };
    // name: "gothic" (also empty), "mincho", "ocr"; k: device dots per 0.1 mm.
    const Face &Get(const QString &name, double points, double k, bool bold = false);
    int size() const { return int(m_faces.size()); }

private:
    std::unordered_map<quint64, Face> m_faces;
};

// The identifiers of every field the form places (detail fields in each of
// its rows): what PaintSheet can draw.
QSet<QString> PlacedFields(const Form &form);

// Paints one sheet: the fixed drawing of every part and the values of the
// fields present in `values` (print field identifier -> text). The painter
// draws in device pixels; dotsPerMm converts. A print run passes its font
// cache; without one the sheet makes its own.
void PaintSheet(QPainter &p, const Form &form, const QHash<QString, QString> &values, double dotsPerTenthMm,
    const BarcodeSetting &barcode, bool sample, FontCache *fonts = nullptr);

} // namespace prtform
