/*
 * Checks how message definitions are read from tab-separated text and how the error texts that
 * name them are taken apart. Load() and Parse() fill a catalogue that is then searched by code,
 * Fill() puts parameters into a message text, and AnswerOfButton() turns a button position into an
 * answer number. ParseErrorText() splits an error text into entries with row, item, code, kind and
 * parameter, and HasErrorEntry() says whether one of them is an error. Most tests run a table of
 * cases, with a trace naming the case that failed.
 */
#include "platform/msg/TMsgCatalogue.h"

#include "tests/platform/msg/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

// The column line that has to come before the first definition. Comment lines and blank lines may
// stand above it.
const QString header = QStringLiteral("code\tkind\tbuttons\tdefault\ttext\n");

// Checks the catalogue built into the program. The ":/" path is a Qt resource, so the resource has
// to be linked into the test binary.
TEST(MsgCatalogue, ResourceHoldsTheCommonMessages)
{
    TMsgCatalogue cat;
    QString error;
    ASSERT_TRUE(cat.Load(QStringLiteral(":/messages.tsv"), &error)) << error.toStdString();

    // clang-format off
    const char *required[] = {
        "0000E_OUTOFMEMORY", "0000E_SYSTEM_ERROR", "0000E_NO_RECORD",
        "Z000E_CHANGE_ANOTHERUSER", "Z000E_CHANGE_ANOTHERPROC", "Z000E_DELETE_ANOTHERUSER", "Z000N_READ_EOF",
        "SQLEXCEPT", "INTERNAL", "ERR_PRT_001", "ERR_PRT_005", "UNKNOWN",
        "0000E_UNDEFINED", "0000W_UNDEFINED", "0000N_UNDEFINED",
        "1000N_CONFIRM_END", "1000E_PRINT_KENGEN", "1000N_NO_DATA",
    };
    // clang-format on
    for (const char *code : required) {
        SCOPED_TRACE(code);
        // EXPECT lets the loop go on, so one run lists all the codes that are missing.
        EXPECT_NE(cat.Find(QLatin1String(code)), nullptr);
    }

    // Codes of the catalogue's own form carry their kind letter: an E code is an error box.
    for (const QString &code : cat.Codes()) {
        // Names such as SQLEXCEPT have no kind letter at a fixed place, so the rule below cannot
        // be applied to them.
        if (!IsMessageCode(code))
            continue;
        SCOPED_TRACE(code.toStdString());
        const TMsgDef *d = cat.Find(code);
        // The kind letter follows a scope of four characters: in Z000E_CHANGE_ANOTHERUSER index 4
        // is 'E'.
        if (code.at(4) == QLatin1Char('E')) {
            EXPECT_EQ(d->kind, TMsgKind::Error);
            EXPECT_EQ(d->buttons, TMsgButtons::Ok);
        }
    }

    const TMsgDef *end = cat.Find(QStringLiteral("1000N_CONFIRM_END"));
    ASSERT_NE(end, nullptr);
    // Three buttons are needed because the user can save, discard or stay in the window.
    EXPECT_EQ(end->buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(TMsgCatalogue::Fill(end->text, { QStringLiteral("売上伝票") }),
        QStringLiteral("売上伝票の内容が変更されています。\n変更内容を保存しますか？"));
}

TEST(MsgCatalogue, ParsesFieldsAndEscapes)
{
    TMsgCatalogue cat;
    QString error;
    // In these literals "\t" is a real tab that ends a field, while "\\n", "\\t" and "\\\\" reach
    // the parser as a backslash and a character, which it must decode. The first line ends in CR
    // LF, and the CR must not become part of the text.
    ASSERT_TRUE(cat.Parse(QStringLiteral("# comment\n\n") + header
            + QStringLiteral("A000Q_ASK\tQ\tYESNOCANCEL\t3\t一行目\\n二行目\\t\\\\%s\r\n"
                             "B000I_INFO\tI\tOKCANCEL\t2\t100%%\n"),
        &error))
        << error.toStdString();
    EXPECT_EQ(cat.Count(), 2);
    const TMsgDef *d = cat.Find(QStringLiteral("A000Q_ASK"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, TMsgKind::Question);
    EXPECT_EQ(d->buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(d->defaultButton, 3);
    // Parse() decodes the backslash escapes only. The "%s" stays in the text until Fill() replaces
    // it.
    EXPECT_EQ(d->text, QStringLiteral("一行目\n二行目\t\\%s"));
    EXPECT_EQ(cat.Find(QStringLiteral("B000I_INFO"))->defaultButton, 2);
    EXPECT_EQ(cat.Find(QStringLiteral("missing")), nullptr);
}

// Each case has one fault, and the error must contain a word for that fault, so a line refused for
// some other cause does not pass. Default buttons count from 1 up to the number of buttons: 2 is
// too big for OK and 0 is too small for YESNO. An empty fifth field is a text error, not a wrong
// field count.
TEST(MsgCatalogue, RejectsMalformedLines)
{
    struct Case {
        const char *name;
        QString text;
        const char *reason;
    };
    // clang-format off
    const Case cases[] = {
        {"no header",        QStringLiteral("A000E_X\tE\tOK\t1\tx\n"),             "header"},
        {"field count",      header + QStringLiteral("A000E_X\tE\tOK\t1\n"),      "5 fields"},
        {"kind",             header + QStringLiteral("A000E_X\tX\tOK\t1\tx\n"),   "kind"},
        {"buttons",          header + QStringLiteral("A000E_X\tE\tRETRY\t1\tx\n"), "buttons"},
        {"default too big",  header + QStringLiteral("A000E_X\tE\tOK\t2\tx\n"),   "default"},
        {"default zero",     header + QStringLiteral("A000E_X\tE\tYESNO\t0\tx\n"), "default"},
        {"duplicate",        header + QStringLiteral("A000E_X\tE\tOK\t1\tx\nA000E_X\tE\tOK\t1\ty\n"), "twice"},
        {"bad escape",       header + QStringLiteral("A000E_X\tE\tOK\t1\tx\\q\n"), "text"},
        {"empty text",       header + QStringLiteral("A000E_X\tE\tOK\t1\t\n"),    "text"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new catalogue for each case keeps A000E_X of one case from being a duplicate in the
        // next.
        TMsgCatalogue cat;
        QString error;
        EXPECT_FALSE(cat.Parse(c.text, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// Each "%s" or "%d" takes the next parameter as text. A place without a parameter becomes empty,
// so "%s と %s" with only "a" gives "a と ", and parameters left over are ignored. "%%" gives one
// percent sign, and a single "%" at the end stays.
TEST(MsgCatalogue, FillsPlacesInOrder)
{
    struct Case {
        QString text;
        QStringList params;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("%s行目の%s"), { QStringLiteral("3"), QStringLiteral("商品") },
            QStringLiteral("3行目の商品") },
        { QStringLiteral("%s と %s"), { QStringLiteral("a") }, QStringLiteral("a と ") },
        { QStringLiteral("%d件"), { QStringLiteral("12"), QStringLiteral("extra") }, QStringLiteral("12件") },
        { QStringLiteral("100%% 完了 %s"), { QStringLiteral("x") }, QStringLiteral("100% 完了 x") },
        { QStringLiteral("末尾の%"), {}, QStringLiteral("末尾の%") },
        // A parameter is never scanned for places itself.
        { QStringLiteral("%s%s"), { QStringLiteral("%s"), QStringLiteral("b") }, QStringLiteral("%sb") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TMsgCatalogue::Fill(c.text, c.params), c.expected);
    }
}

// Positions count from 1 in the order of the button set. The answers are the Windows message box
// numbers: 1 OK, 2 Cancel, 6 Yes, 7 No. So position 2 means Cancel in OkCancel but No in YesNo.
TEST(MsgCatalogue, AnswersOfButtonPositions)
{
    EXPECT_EQ(TMsgCatalogue::AnswerOfButton(TMsgButtons::Ok, 1), 1);
    EXPECT_EQ(TMsgCatalogue::AnswerOfButton(TMsgButtons::OkCancel, 2), 2);
    EXPECT_EQ(TMsgCatalogue::AnswerOfButton(TMsgButtons::YesNo, 1), 6);
    EXPECT_EQ(TMsgCatalogue::AnswerOfButton(TMsgButtons::YesNo, 2), 7);
    EXPECT_EQ(TMsgCatalogue::AnswerOfButton(TMsgButtons::YesNoCancel, 3), 2);
}

struct ParseCase {
    const char *name;
    QString text;
    // row, item, code, param, kind per entry
    QList<TErrEntry> expected;
};

// Builds an expected entry. The parameter comes last so that the many entries without one can
// leave it out.
TErrEntry entry(
    int row, int item, const QString &code, TErrEntry::Kind kind, const QString &param = QString())
{
    TErrEntry e;
    e.row = row;
    e.item = item;
    e.code = code;
    e.kind = kind;
    e.param = param;
    return e;
}

// Parts are separated by semicolons and may start with "row-item-": "0-24-Z303W_BEFORE_KJNDAY"
// gives row 0, item 24 and a warning. Without a position both numbers are -1. "[SQLEXCEPT]" takes
// the whole rest as its parameter, semicolons included, since database messages may contain them.
// Text that holds no code stays in one piece as an error. "[INTERNAL]" puts a step such as 0006
// into the parameter, but a step that is itself a print code becomes the code.
TEST(MsgCatalogue, SplitsErrorTexts)
{
    using K = TErrEntry::Kind;
    // clang-format off
    const ParseCase cases[] = {
        {"plain code", QStringLiteral("Z000E_CHANGE_ANOTHERUSER"),
         {entry(-1, -1, QStringLiteral("Z000E_CHANGE_ANOTHERUSER"), K::Error)}},
        {"prefixed warning", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY"),
         {entry(0, 24, QStringLiteral("Z303W_BEFORE_KJNDAY"), K::Warning)}},
        {"notice", QStringLiteral("0-0-Z000N_READ_EOF"),
         {entry(0, 0, QStringLiteral("Z000N_READ_EOF"), K::Notice)}},
        {"several", QStringLiteral("0-24-Z303W_BEFORE_KJNDAY;3-12-Z303E_ZAIKO;Z303W_BLACK_WARNING1;"),
         {entry(0, 24, QStringLiteral("Z303W_BEFORE_KJNDAY"), K::Warning),
          entry(3, 12, QStringLiteral("Z303E_ZAIKO"), K::Error),
          entry(-1, -1, QStringLiteral("Z303W_BLACK_WARNING1"), K::Warning)}},
        {"empty parts and blanks", QStringLiteral(" ;;0-1-Z303W_A ; ;"),
         {entry(0, 1, QStringLiteral("Z303W_A"), K::Warning)}},
        {"sql exception keeps its semicolons", QStringLiteral("[SQLEXCEPT]near \";\": syntax error; code 1"),
         {entry(-1, -1, QStringLiteral("SQLEXCEPT"), K::Error, QStringLiteral("near \";\": syntax error; code 1"))}},
        {"code then sql exception", QStringLiteral("0-2-Z303W_A;[SQLEXCEPT]x;y"),
         {entry(0, 2, QStringLiteral("Z303W_A"), K::Warning),
          entry(-1, -1, QStringLiteral("SQLEXCEPT"), K::Error, QStringLiteral("x;y"))}},
        {"internal step", QStringLiteral("[INTERNAL]0006"),
         {entry(-1, -1, QStringLiteral("INTERNAL"), K::Error, QStringLiteral("0006"))}},
        {"internal print step", QStringLiteral("[INTERNAL]ERR_PRT_002"),
         {entry(-1, -1, QStringLiteral("ERR_PRT_002"), K::Error)}},
        {"plain text with semicolon", QStringLiteral("得意先情報の取得に失敗しました;再試行"),
         {entry(-1, -1, QStringLiteral("得意先情報の取得に失敗しました;再試行"), K::Error)}},
        {"common code", QStringLiteral("0000E_OUTOFMEMORY"),
         {entry(-1, -1, QStringLiteral("0000E_OUTOFMEMORY"), K::Error)}},
        {"negative prefix", QStringLiteral("-1-0-Z303E_X"),
         {entry(-1, 0, QStringLiteral("Z303E_X"), K::Error)}},
        {"a position without a message is an empty part", QStringLiteral("1-2-;0-1-Z303W_A;1-2-"),
         {entry(0, 1, QStringLiteral("Z303W_A"), K::Warning)}},
        {"a position below -1 is no position", QStringLiteral("1--2-Z303E_X"),
         {entry(-1, -1, QStringLiteral("1--2-Z303E_X"), K::Error)}},
        {"empty", QString(), {}},
    };
    // clang-format on
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TErrEntry> got = ParseErrorText(c.text);
        // ASSERT stops here on a wrong count, because the loop below indexes both lists with the
        // same number.
        ASSERT_EQ(got.size(), c.expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Adds the entry's index to the failure message, next to the case name.
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].row, c.expected[i].row);
            EXPECT_EQ(got[i].item, c.expected[i].item);
            EXPECT_EQ(got[i].code, c.expected[i].code);
            EXPECT_EQ(got[i].param, c.expected[i].param);
            EXPECT_EQ(got[i].kind, c.expected[i].kind);
        }
    }
}

// The kind of a code is its letter after the scope: a warning whose name
// holds "E_" (CHANGE_, BEFORE_) stays a warning.
TEST(MsgCatalogue, ErrorTextHoldsAnErrorByTheKindLetter)
{
    // One error among several entries is enough for true, and text without a code counts as an
    // error. Empty text has no entries and gives false, although TMMHelper::DispErrMsg() treats it
    // as a failure.
    struct Case {
        const char *text;
        bool error;
    };
    // clang-format off
    const Case cases[] = {
        {"0-0-Z303W_CHANGE_SEIKYUJYOUTAI", false},
        {"0-24-Z303W_BEFORE_KJNDAY", false},
        {"1-5-Z303W_BEFORE_JYUTYUDAY;0-0-Z303W_CHANGE_SEIKYUJYOUTAI", false},
        {"1000N_GET_NUMBER_INFO", false},
        {"D040W_CHANGE_DATAID", false},
        {"", false},
        {"0-0-Z000E_CHANGE_ANOTHERUSER", true},
        {"0-24-Z303W_BEFORE_KJNDAY;1-9-Z303E_SHHN_NOTFOUND", true},
        {"0000E_OUTOFMEMORY", true},
        {"[SQLEXCEPT]database is locked", true},
        {"[INTERNAL]0006", true},
        {"得意先情報の取得に失敗しました", true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases are UTF-8 and include Japanese text, so they are converted explicitly.
        EXPECT_EQ(HasErrorEntry(QString::fromUtf8(c.text)), c.error);
    }
}

} // namespace
