// Form files: what a form file may say and what is refused, the slip layout
// and part kinds a printing function reads, and the form lists.
#include "tests/platform/print/PrintTestSupport.h"

#include "platform/print/PrintForm.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A one-part form; `change` edits it before it is parsed.
QByteArray formJson(const std::function<void(QJsonObject &)> &change)
{
    // The literal must stay valid JSON: on a syntax error fromJson gives a null document and
    // object() an empty object, without any message. The first row of the refusal table, which
    // parses the form unchanged, would show that.
    QJsonObject o = QJsonDocument::fromJson(R"({
        "code": "T901A00", "number": 901, "lines": 2,
        "parts": [ { "x": 0, "y": 0, "block": "b" } ],
        "blocks": { "b": { "fields": [ { "s": 2, "g": 1, "i": 10, "x": 0, "y": 0, "w": 10, "h": 5 } ] } }
    })")
                        .object();
    // The change works on the top-level object in place. Nested objects and arrays come out of
    // QJsonObject as copies, so a change that edits one has to insert it again under its key.
    change(o);
    return QJsonDocument(o).toJson();
}

QJsonObject json(const char *text)
{
    // Text with a syntax error becomes an empty object here, with no error raised. Take care with
    // the literals of the refused rows below, since an empty object may be refused for a reason
    // other than the one the row names.
    return QJsonDocument::fromJson(text).object();
}

// Each row makes one change to a form that parses, so the change is what decides the result. A new
// rule of the parser belongs here as a refused row, with an accepted row next to it where the
// limit is easy to get wrong.
TEST(PrintFormFile, RefusesWhatItCannotPrint)
{
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> change;
        bool ok;
    };
    // Replaces the whole "blocks" object by a single block that starts with two empty lists, one
    // of which is then overwritten. The block keeps the name "b" because the base form's part
    // refers to it; another name would get the form refused for an unknown block instead.
    const auto blockWith = [](const char *key, const char *item) {
        // The inner lambda is called long after blockWith has returned, so it captures by value.
        // What it copies are pointers to string literals, which live as long as the program.
        return [=](QJsonObject &o) {
            QJsonObject b = json(R"({ "rules": [], "fields": [] })");
            b.insert(QLatin1String(key), QJsonDocument::fromJson(item).array());
            o.insert(QStringLiteral("blocks"), QJsonObject { { QStringLiteral("b"), b } });
        };
    };
    const auto slip = [](const char *text) {
        return [=](QJsonObject &o) { o.insert(QStringLiteral("slip"), json(text)); };
    };
    const auto variant = [](const char *text) {
        // A form holds a list of variants, so the one object is wrapped in an array.
        return [=](QJsonObject &o) { o.insert(QStringLiteral("variants"), QJsonArray { json(text) }); };
    };
    // The field rows sit just outside the accepted ranges: item 0 and 100000, group -1 and 100,
    // section 3. The accepted row for group 0 gives no x, y, w or h, which shows that a missing
    // position or size is not what gets the other field rows refused.
    const Case cases[] = {
        { "as it stands", [](QJsonObject &) {}, true },
        { "no code", [](QJsonObject &o) { o.remove(QStringLiteral("code")); }, false },
        { "100 lines", [](QJsonObject &o) { o.insert(QStringLiteral("lines"), 100); }, false },
        { "no part", [](QJsonObject &o) { o.insert(QStringLiteral("parts"), QJsonArray()); }, false },
        { "ten parts",
            [](QJsonObject &o) {
                // Ten parts that name the known block "b", so that their number is what the parser
                // objects to.
                QJsonArray parts;
                for (int i = 0; i < 10; ++i)
                    parts.append(json(R"({ "block": "b" })"));
                o.insert(QStringLiteral("parts"), parts);
            },
            false },
        { "part of an unknown block",
            [](QJsonObject &o) {
                // The base form defines just the block "b", so "x" refers to nothing.
                o.insert(QStringLiteral("parts"), QJsonArray { json(R"({ "block": "x" })") });
            },
            false },
        { "field item 0", blockWith("fields", R"([ { "s": 1, "i": 0 } ])"), false },
        { "field item 100000", blockWith("fields", R"([ { "s": 1, "i": 100000 } ])"), false },
        { "field section 3", blockWith("fields", R"([ { "s": 3, "i": 1 } ])"), false },
        // Group 00 is a group of its own (a label's code without postal-code digits).
        { "field group 0", blockWith("fields", R"([ { "s": 1, "g": 0, "i": 1 } ])"), true },
        { "field group -1", blockWith("fields", R"([ { "s": 1, "g": -1, "i": 1 } ])"), false },
        { "field group 100", blockWith("fields", R"([ { "s": 1, "g": 100, "i": 1 } ])"), false },
        { "rule of three numbers", blockWith("rules", "[ [ 1, 2, 3 ] ]"), false },
        { "slip layout in full",
            slip(R"({ "style": "C", "pagination": "slip", "consecutive": "withoutStub", "details": false,
                      "totals": true, "payment": "barcode", "stub": true, "shipNote": false })"),
            true },
        { "pagination misspelt", slip(R"({ "pagination": "slips" })"), false },
        { "consecutive misspelt", slip(R"({ "consecutive": "allways" })"), false },
        { "unknown payment slip", slip(R"({ "payment": "cash" })"), false },
        { "family of the invoices",
            [](QJsonObject &o) { o.insert(QStringLiteral("family"), QStringLiteral("summaryInvoice")); }, true },
        { "family misspelt",
            [](QJsonObject &o) { o.insert(QStringLiteral("family"), QStringLiteral("summaryinvoice")); }, false },
        { "variant of another function", variant(R"({ "function": "T902", "number": 9021,
                                                    "parts": [ { "block": "b" } ] })"),
            true },
        { "variant without a function", variant(R"({ "number": 9021, "parts": [ { "block": "b" } ] })"),
            false },
        { "variant without a number", variant(R"({ "function": "T902", "parts": [ { "block": "b" } ] })"),
            false },
        { "variant without parts", variant(R"({ "function": "T902", "number": 9021 })"), false },
        { "variant of an unknown block",
            variant(R"({ "function": "T902", "number": 9021, "parts": [ { "block": "x" } ] })"), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each row, so that a message left by an earlier refusal cannot satisfy
        // the check below.
        QString err;
        const auto form = prtform::Parse(formJson(c.change), err);
        EXPECT_EQ(form.has_value(), c.ok) << err.toStdString();
        // A refusal has to say why. For an accepted form nothing is asked of the error text.
        if (!c.ok) {
            EXPECT_FALSE(err.isEmpty());
        }
    }
}

TEST(PrintFormFile, SlipLayoutAndPartKindsAsTheFileSaysThem)
{
    QString err;
    // Nothing said: one slip per part copy, cut by lines, details printed, ship-to note on.
    auto plain = prtform::Parse(formJson([](QJsonObject &) {}), err);
    // An assertion, not an expectation, because the following lines dereference the optional.
    ASSERT_TRUE(plain) << err.toStdString();
    // Equality with a default-made layout shows that an absent "slip" changes nothing. It would
    // still hold if the defaults themselves changed, which is why three of them are checked by
    // value as well.
    EXPECT_EQ(plain->slip, prtform::SlipLayout());
    EXPECT_TRUE(plain->slip.details);
    EXPECT_TRUE(plain->slip.shipNote);
    EXPECT_TRUE(plain->slip.ownDetails);
    // Part numbers start at 1. This part exists but names no kind, which reads as an empty string.
    EXPECT_EQ(plain->partKind(1), QString());

    // The three switches that are on by default (details, shipNote, ownDetails) are turned off
    // here, so a key the parser ignored would show up as a wrong value.
    auto full = prtform::Parse(formJson([](QJsonObject &o) {
        o.insert(QStringLiteral("slip"),
            json(R"({ "style": "pay", "pagination": "slip", "consecutive": "always", "details": false,
                      "totals": true, "payment": "agency", "stub": true, "shipNote": false,
                      "ownDetails": false })"));
        o.insert(QStringLiteral("parts"),
            QJsonArray { json(R"({ "block": "b", "kind": "bill" })"),
                json(R"({ "block": "b", "y": 350, "kind": "pay" })") });
    }),
        err);
    ASSERT_TRUE(full) << err.toStdString();
    const prtform::SlipLayout &s = full->slip;
    EXPECT_EQ(s.style, QStringLiteral("pay"));
    // Pagination is a word in the file and a flag in the layout: "slip" turns into onePagePerSlip.
    // The word for consecutive numbering becomes an enumerator in the same way.
    EXPECT_TRUE(s.onePagePerSlip);
    EXPECT_EQ(s.consecutive, prtform::SlipLayout::Consecutive::Always);
    EXPECT_FALSE(s.details);
    EXPECT_TRUE(s.totals);
    EXPECT_EQ(s.payment, QStringLiteral("agency"));
    EXPECT_TRUE(s.stub);
    EXPECT_FALSE(s.shipNote);
    EXPECT_FALSE(s.ownDetails);
    EXPECT_EQ(full->partKind(1), QStringLiteral("bill"));
    EXPECT_EQ(full->partKind(2), QStringLiteral("pay"));
    // The form has two parts. Asking for a third is allowed and gives an empty kind.
    EXPECT_EQ(full->partKind(3), QString());
    EXPECT_TRUE(full->hasPartKind(QStringLiteral("pay")));
    EXPECT_FALSE(full->hasPartKind(QStringLiteral("receipt")));
}

// Another function prints the same sheet as its own form: its number, name,
// lines and parts; every other function keeps the form as it stands.
TEST(PrintFormFile, AFunctionsVariantOfTheSheet)
{
    QString err;
    auto form = prtform::Parse(formJson([](QJsonObject &o) {
        // toObject() returns a copy, so the extended object is put back under "blocks" below.
        // Without that the variant would name an unknown block "c" and the form would be refused.
        QJsonObject blocks = o.value(QStringLiteral("blocks")).toObject();
        blocks.insert(QStringLiteral("c"), json(R"({ "fields": [] })"));
        o.insert(QStringLiteral("blocks"), blocks);
        o.insert(QStringLiteral("variants"), QJsonArray { json(R"({ "function": "T902", "number": 9021,
            "name": "T902 sheet", "lines": 0,
            "parts": [ { "block": "c", "kind": "bill" }, { "block": "b", "y": 100, "kind": "pay" } ] })") });
    }),
        err);
    ASSERT_TRUE(form) << err.toStdString();
    // T901 has no entry under "variants", so it gets the number and the single part of the form
    // itself.
    const prtform::Form own = form->ForFunction(QStringLiteral("T901"));
    EXPECT_EQ(own.number, 901);
    EXPECT_EQ(own.partCount(), 1);
    const prtform::Form other = form->ForFunction(QStringLiteral("T902"));
    // The code stays that of the file, as the variant changes how the sheet is printed and not
    // which file it comes from.
    EXPECT_EQ(other.code, QStringLiteral("T901A00"));
    EXPECT_EQ(other.number, 9021);
    EXPECT_EQ(other.name, QStringLiteral("T902 sheet"));
    // Zero is a value given by the variant, not a sign that it is missing: the form's own 2 must
    // not show through.
    EXPECT_EQ(other.lines, 0);
    EXPECT_EQ(other.partKind(1), QStringLiteral("bill"));
    EXPECT_EQ(other.partKind(2), QStringLiteral("pay"));
    // The list counts from 0 while partKind counts from 1, so index 1 is the part that partKind(2)
    // reports as "pay".
    EXPECT_EQ(other.parts.at(1).y, 100);
    // The result belongs to the function it was made for and lists no other.
    EXPECT_EQ(other.functions, QStringList { QStringLiteral("T902") });
}

TEST(PrintFormFile, FormsAreFoundByCodeAndByFunction)
{
    printtest::UseTestForms();
    QString err;
    // Codes are checked before a file name is made of them.
    for (const char *bad : { "../T900A00", "T900A0", "t900a00", "T900A00.json" }) {
        SCOPED_TRACE(bad);
        // The bad codes are a path in front, one character too few, small letters and a file
        // extension.
        EXPECT_FALSE(prtform::Load(QString::fromLatin1(bad), err));
    }
    // A well-formed code with no form behind it fails as well, this time in the lookup.
    EXPECT_FALSE(prtform::Load(QStringLiteral("T999A00"), err));
    ASSERT_TRUE(prtform::Load(QStringLiteral("T900A00"), err)) << err.toStdString();

    const QList<prtform::Form> listed = prtform::ListForFunction(QStringLiteral("T900"));
    // Stops here on a wrong count, since first() must not be called on an empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().code, QStringLiteral("T900A00"));
    EXPECT_TRUE(prtform::ListForFunction(QStringLiteral("T901")).isEmpty());

    // The form of a code is read again only when the code changes.
    prtform::FormOfCode of;
    // The address is kept to tell later whether Get hands out the same object. It points to a form
    // held by `of`, so it must not be used after `of` is gone.
    const prtform::Form *first = &of.Get(QStringLiteral("T900A00"));
    EXPECT_EQ(first->number, 900100);
    EXPECT_EQ(first->partKind(2), QStringLiteral("pay"));
    // Blanks around a code do not make it another code, so this call must not count as a change.
    EXPECT_EQ(&of.Get(QStringLiteral(" T900A00 ")), first);
    // An unknown code still gives a form to work with: no parts and the default layout, with the
    // reason in Error(). Nothing is read through `first` from here on, because this call may
    // replace what it points to.
    const prtform::Form &none = of.Get(QStringLiteral("T999A00"));
    EXPECT_EQ(none.partCount(), 0);
    EXPECT_EQ(none.slip, prtform::SlipLayout());
    EXPECT_FALSE(of.Error().isEmpty());
}

// A form file edited while the program runs is read as it now stands, by
// code and in the function's list, whatever was read of it before.
TEST(PrintFormFile, AnEditedFormFileIsReadAnew)
{
    fdktest::EnsureApplication();
    // qgetenv gives an empty array for an unset variable, which is why the end of the test unsets
    // it again when this is empty.
    const QByteArray kept = qgetenv("FDK_FORMS_DIR");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("FDK_FORMS_DIR", dir.path().toLocal8Bit());
    const QString path = dir.filePath(QStringLiteral("T902A00.json"));
    // The file is closed, and so flushed to disk, when `f` goes out of scope; the Load that
    // follows a write depends on it. An ASSERT inside a lambda needs a void return type and leaves
    // just the lambda, not the test.
    const auto write = [&](const QByteArray &text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // The names used below are four characters of three bytes each in UTF-8 and the line counts
    // have one digit, so the good versions of the file have equal length.
    const auto named = [](const char *name, int lines) {
        return formJson([=](QJsonObject &o) {
            o.insert(QStringLiteral("code"), QStringLiteral("T902A00"));
            o.insert(QStringLiteral("name"), QString::fromUtf8(name));
            o.insert(QStringLiteral("lines"), lines);
        });
    };
    const auto listed = [] {
        // Looks the form up by its code, as the list might hold others. The "(none)" below keeps
        // an unlisted form apart from one whose name is empty.
        for (const prtform::Form &f : prtform::ListForFunction(QStringLiteral("T902")))
            if (f.code == u"T902A00")
                return f.name;
        return QStringLiteral("(none)");
    };
    struct Step {
        const char *what;
        QByteArray text;
        const char *name; // null: the file is refused
        int lines;
    };
    // Same length each time: an edit need not change the file's size.
    const Step steps[] = {
        { "first", named("請求書一", 2), "請求書一", 2 },
        { "edited", named("請求書二", 3), "請求書二", 3 },
        { "broken", QByteArray("{ \"code\": "), nullptr, 0 },
        { "mended", named("請求書三", 4), "請求書三", 4 },
        { "back to the first", named("請求書一", 2), "請求書一", 2 },
    };
    // The order of the steps matters: each one finds what the step before may have left in memory.
    // The last returns to the first text, so an old result would have to be told from a new
    // reading by more than its content.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        write(step.text);
        QString err;
        const auto form = prtform::Load(QStringLiteral("T902A00"), err);
        // The broken file must not be answered with the form read one step earlier, neither by
        // code nor in the list.
        if (!step.name) {
            EXPECT_FALSE(form);
            EXPECT_FALSE(err.isEmpty());
            EXPECT_EQ(listed(), QStringLiteral("(none)"));
            continue;
        }
        ASSERT_TRUE(form) << err.toStdString();
        EXPECT_EQ(form->name, QString::fromUtf8(step.name));
        EXPECT_EQ(form->lines, step.lines);
        EXPECT_EQ(listed(), QString::fromUtf8(step.name));
    }
    if (kept.isEmpty())
        qunsetenv("FDK_FORMS_DIR");
    else
        qputenv("FDK_FORMS_DIR", kept);
}

// Every function that prints on the payment-slip forms finds them in its
// form list: the sales slips, the batch issue and the billing.
TEST(PrintFormFile, PaymentSlipFormsAreListedForEveryFunctionThatPrintsThem)
{
    fdktest::EnsureApplication();
    const QByteArray kept = qgetenv("FDK_FORMS_DIR");
    qunsetenv("FDK_FORMS_DIR"); // the program's own forms
    // The forms carry codes that begin with D040, yet D060 and D080 have to find them too, so the
    // list cannot go by the start of the code alone.
    for (const char *function : { "D040", "D060", "D080" }) {
        QStringList codes;
        for (const prtform::Form &f : prtform::ListForFunction(QString::fromLatin1(function)))
            codes << f.code;
        for (const char *form : { "D040N08", "D040N09", "D040G10", "D040G11" })
            EXPECT_TRUE(codes.contains(QLatin1String(form))) << function << " " << form;
    }
    // The variable was unset above, so there is something to put back just when it had a value.
    if (!kept.isEmpty())
        qputenv("FDK_FORMS_DIR", kept);
}

// What each of the program's forms is to the functions that print it: its
// family, its payment slip and of which kind, and where the deposits' print
// puts a receipt on it. Every form not in the table is none of these.
TEST(PrintFormFile, TheProgramsFormsSayWhatTheyAre)
{
    fdktest::EnsureApplication();
    const QByteArray kept = qgetenv("FDK_FORMS_DIR");
    qunsetenv("FDK_FORMS_DIR");
    struct Case {
        const char *code;
        const char *family;
        const char *payment;
        // True for the payment kinds "agency" and "barcode", false for "postal" and for a form
        // without a payment slip.
        bool agency;
        QList<int> receiptParts; // in the deposits' print
    };
    const Case cases[] = {
        { "D080A00", "detailInvoice", "", false, {} },
        { "D080B00", "summaryInvoice", "", false, {} },
        { "D090B00", "depositReceipt", "", false, { 1, 2, 3 } },
        { "D090B08", "depositReceipt", "", false, { 1, 2, 3 } },
        { "D040B00", "salesReceipt", "", false, { 2 } },
        { "D040B08", "salesReceipt", "", false, { 2 } },
        { "D040N00", "", "postal", false, {} },
        { "D040O00", "", "postal", false, {} },
        { "D040G00", "", "postal", false, {} },
        { "D040G08", "", "postal", false, {} },
        { "D040H00", "", "postal", false, {} },
        { "D040H08", "", "postal", false, {} },
        { "D040N08", "", "agency", true, {} },
        { "D040G10", "", "agency", true, {} },
        { "D040N09", "", "barcode", true, {} },
        { "D040G11", "", "barcode", true, {} },
        { "D070A00", "labelSheet", "", false, {} },
        { "D070B00", "tag", "", false, {} },
        { "D070C00", "tag", "", false, {} },
        { "D070D00", "shippingForm", "", false, {} },
    };
    // Collects the codes of the table, so that the second half of the test can pass over them.
    QStringList named;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        named << QString::fromLatin1(c.code);
        QString err;
        const auto form = prtform::Load(QString::fromLatin1(c.code), err);
        ASSERT_TRUE(form) << err.toStdString();
        EXPECT_EQ(form->family, QLatin1String(c.family));
        EXPECT_EQ(form->slip.payment, QLatin1String(c.payment));
        EXPECT_EQ(form->slip.agencyPayment(), c.agency);
        // The receipts are counted on the form as D090 prints it, since a variant may give that
        // function other parts than the form has by itself.
        const prtform::Form deposits = form->ForFunction(QStringLiteral("D090"));
        QList<int> receipts;
        // Parts are numbered from 1 to partCount() inclusive. For D040B00 the loop has to collect
        // 2 and nothing else.
        for (int n = 1; n <= deposits.partCount(); ++n)
            if (deposits.partKind(n) == u"receipt")
                receipts << n;
        EXPECT_EQ(receipts, c.receiptParts);
    }
    const QList<prtform::Form> all = prtform::ListForFunction(QString());
    // Without forms beyond the table the loop below would check nothing and still pass.
    EXPECT_GT(all.size(), named.size());
    for (const prtform::Form &f : all) {
        // These were compared with their own row above. A new form with a family or a payment slip
        // fails below until it gets a row.
        if (named.contains(f.code))
            continue;
        SCOPED_TRACE(f.code.toStdString());
        EXPECT_TRUE(f.family.isEmpty());
        EXPECT_TRUE(f.slip.payment.isEmpty());
    }
    if (!kept.isEmpty())
        qputenv("FDK_FORMS_DIR", kept);
}

} // namespace
