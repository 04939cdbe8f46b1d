#pragma once
// Driving a slip logic object as its window does: values committed item by
// item, a new slip typed header and lines, a save with a check pass first.
// The sales slip's tests use it; a second slip kind's tests reuse it as is.

#include "daily/D040/D040proc.h"
#include "daily/SlipProc.h"
#include "platform/msg/TMsgCatalogue.h"

#include "tests/platform/bizobj/slip/SlipTestEnv.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace sliptyping
{

// An item to type: item code and text.
struct Item {
    int code;
    const char *text;
};

// The window's commit: store the value, then hand it over; the message.
inline QString Commit(TSlipProc &p, long code, short flag, long row, const QString &text, long mode = 1)
{
    p.SetData(code, flag, row, text);
    QString err;
    (void)p.SetField(code, flag, err, 0, row, QString(), mode);
    return err;
}

inline QString Head(const TSlipProc &p, long code)
{
    return p.GetData(code, 0, 0);
}

inline QString Line(const TSlipProc &p, long row, long code)
{
    return p.GetData(code, 1, row);
}

// A new slip with header items and lines typed item by item; the messages.
inline QString TypeSlip(TSlipProc &p, const QList<Item> &header, const QList<QList<Item>> &lines)
{
    QString err;
    EXPECT_EQ(p.NewDnpy(err), 1) << err.toStdString();
    QString all;
    for (const Item &i : header)
        all += Commit(p, i.code, 0, 0, QString::fromUtf8(i.text));
    for (int row = 0; row < lines.size(); ++row)
        for (const Item &i : lines.at(row))
            all += Commit(p, i.code, 1, row, QString::fromUtf8(i.text));
    return all;
}

// A value the kind refuses at its commit, with its message, and the good
// value the window puts back.
struct Refusal {
    const char *name;
    long code;
    short flag; // 0 header, 1 line 0
    const char *text;
    const char *message;
    const char *good;
};

// Each refusal committed, its message checked, and the good value committed again.
inline void ExpectRefusals(TSlipProc &p, std::initializer_list<Refusal> cases)
{
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Commit(p, c.code, c.flag, 0, QString::fromLatin1(c.text)), QString::fromLatin1(c.message));
        ASSERT_EQ(Commit(p, c.code, c.flag, 0, QString::fromLatin1(c.good)), QString());
    }
}

// Saves the working slip with a check pass and a real pass; the error (empty: saved).
inline QString Save(TSlipProc &p, bool isNew)
{
    QString err;
    const short check = isNew ? p.HozonNew(1, err) : p.HozonUpd(1, err);
    if (!check && HasErrorEntry(err))
        return err;
    if (!(isNew ? p.HozonNew(0, err) : p.HozonUpd(0, err)))
        return err;
    return QString();
}

} // namespace sliptyping

// The sample company with a sales slip logic object on today's date.
class D040ProcEnv : public SlipTestEnv
{
protected:
    void SetUp() override
    {
        SlipTestEnv::SetUp();
        proc = makeProc();
    }
    void TearDown() override
    {
        proc.reset();
        SlipTestEnv::TearDown();
    }

    static std::unique_ptr<TD040Proc> makeProc()
    {
        auto p = std::make_unique<TD040Proc>();
        EXPECT_EQ(p->Init(), 1);
        p->UrgDnpyObject()->engine().setToday(kToday);
        return p;
    }

    std::unique_ptr<TD040Proc> proc;
};
