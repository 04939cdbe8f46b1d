#pragma once
// TL040Proc: the logic of the payment-form printing: the user's payment-form
// settings block, the own-company record, the digit boxes and the print right.

#include "platform/managers/PayFormBlock.h"

#include <QByteArray>
#include <QString>

struct StCMP;

class TL040Proc
{
public:
    TL040Proc() = default;
    virtual ~TL040Proc() = default;

    // The 165-byte block of slot 38; false when the file or slot cannot be used.
    virtual bool SavePrnSetting(const QByteArray &block);
    virtual bool LoadPrnSetting(QByteArray &block);
    // The own-company record; always true (a record that cannot be read is empty).
    virtual bool GetCmpData(StCMP &cmp);
    // Trimmed, upper case, blanks in front up to width characters; a text that
    // is blank stays as it is, a longer one gets no blanks.
    static QString AlignRight(const QString &text, int width);
    // The login user's iVisitorNInt1, -1 when it cannot be read (bit 0 set: no print right).
    virtual long ReadVisitorFlag();
    // The login user's code; false without a connection.
    bool GetUserCd(int &code);
};
