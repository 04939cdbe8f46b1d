#pragma once
// The pack-size and quantity formulas (IriSuKsnshk) and their evaluation.
//
// A formula is an arithmetic expression over the three values the operator
// types, written A, B and C (also ａ/Ａ…, ①②③): numbers with up to four
// decimals, + - * / (also × ÷ and full-width signs), parentheses and unary
// minus. Evaluation is in _CDecimal (four decimals, products and quotients
// cut beyond the fourth); the answer is then rounded to the formula's
// decimals (iKsnDecKetaSu, 0..4) by its rounding (iKsnHsShr: 1 cut, 2 up,
// 3 half up). Kind 1 yields the pack size (1028), kind 2 the quantity (1087).

#include "base/CDecimal.h"

#include <QList>
#include <QString>

namespace ya40
{

struct Formula {
    int code = 0;
    int kind = 0; // 1 pack size, 2 quantity
    QString name;
    QString text;
    QString captions[3]; // captions of the three values ("縦" ...), "値1".. when empty
    int decimals = 0;
    int rounding = 3;
};

// Every formula in code order; false with the error text on a read failure.
[[nodiscard]] bool readAll(QList<Formula> *formulas, QString *error);
// One formula; false with "0-0-Z000N_READ_EOF" when there is none of the code.
[[nodiscard]] bool read(int code, Formula *formula, QString *error);

// Parses and computes. False with a message code: "YA40E_FORMULA" when the
// text is not a formula, "YA40E_ZERODIV" on a division by zero,
// "YA40E_OVERFLOW" when a value leaves the decimal's range.
[[nodiscard]] bool evaluate(const QString &text, const _CDecimal values[3], _CDecimal *answer, QString *error);

// evaluate, then rounded by the formula; the answer as a plain text with
// the formula's decimals ("12", "3.50").
[[nodiscard]] bool answer(const Formula &f, const QString values[3], QString *text, QString *error);

// Which of A, B and C the text uses (bit 0 A, 1 B, 2 C).
int usedValues(const QString &text);

} // namespace ya40
