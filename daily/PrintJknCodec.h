#pragma once
// The saved print conditions of a slip printing as a keyed block
// (platform/managers/PrintJknBlob.h): a function describes its conditions
// record once, as a table of keys, and packs and unpacks it with these.
//
// A key stands for a flag (saved as 0 or 1), a 16- or 32-bit number, a text
// member or a numbered text slot (limited to its width less the terminating
// zero, in CP932 bytes, cut at a character boundary), or the report number
// the conditions were saved with. Unpacking reads the keys it knows into a
// copy of the record and only then gives it back: a corrupt or truncated
// block changes nothing. Keys the block lacks keep the record's values, so
// the caller sets the defaults of keys that came later into the format
// before it unpacks.

#include "base/Cp932.h"
#include "daily/DailyLog.h"
#include "platform/managers/PrintJknBlob.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <variant>

namespace jkncodec
{

template <class R> struct Text {
    QString R::*member;
    int width; // with the terminating zero
};
// Text slot `index` of the record, reached through the table's slot function.
struct Slot {
    int index;
    int width;
};
struct ReportNo {
};

template <class R>
using Target = std::variant<uint8_t R::*, int16_t R::*, int32_t R::*, Text<R>, Slot, ReportNo>;

template <class R> struct Key {
    const char *key; // UTF-8
    Target<R> target;
};

template <class R> struct Table {
    std::span<const Key<R>> keys;
    QString &(*slot)(R &, int) = nullptr; // for Slot keys
};

namespace detail
{
template <class... Ts> struct Overload : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overload(Ts...) -> Overload<Ts...>;

inline QString fit(const QString &text, int width)
{
    return cp932::cut(text, width - 1);
}
} // namespace detail

template <class R> QByteArray Pack(const Table<R> &table, const R &rec, int32_t reportNo)
{
    using detail::fit;
    prtjkn::Writer w;
    R slots = rec; // the slot function hands out its texts for writing
    for (const Key<R> &k : table.keys) {
        const QString key = QString::fromUtf8(k.key);
        std::visit(detail::Overload {
                       [&](uint8_t R::*m) { w.addInt(key, rec.*m ? 1 : 0); },
                       [&](int16_t R::*m) { w.addInt(key, int32_t(rec.*m)); },
                       [&](int32_t R::*m) { w.addInt(key, rec.*m); },
                       [&](Text<R> t) { w.addText(key, fit(rec.*(t.member), t.width)); },
                       [&](Slot s) { w.addText(key, fit(table.slot(slots, s.index), s.width)); },
                       [&](ReportNo) { w.addInt(key, reportNo); },
                   },
            k.target);
    }
    return w.finish();
}

template <class R>
bool Unpack(const Table<R> &table, const QByteArray &blob, R &rec, int32_t &reportNo, QString &error)
{
    using detail::fit;
    const auto items = prtjkn::Read(blob, error);
    if (!items)
        return false;
    R r = rec;
    int32_t number = reportNo;
    for (const Key<R> &k : table.keys) {
        const prtjkn::Item *it = prtjkn::Find(*items, QString::fromUtf8(k.key));
        const bool isInt = it && it->type == prtjkn::kInt;
        QString text;
        if (it && it->type == prtjkn::kText) {
            bool valid = true;
            text = cp932::decode(it->text, &valid);
            // A broken byte reads as '?', which saves back as it reads.
            if (!valid)
                text.replace(QChar::ReplacementCharacter, QLatin1Char('?'));
        }
        std::visit(detail::Overload {
                       [&](uint8_t R::*m) {
                           if (isInt)
                               r.*m = it->value != 0 ? 1 : 0;
                       },
                       [&](int16_t R::*m) {
                           if (isInt)
                               r.*m = int16_t(it->value & 0xFFFF);
                       },
                       [&](int32_t R::*m) {
                           if (isInt)
                               r.*m = it->value;
                       },
                       [&](Text<R> t) { r.*(t.member) = fit(text, t.width); },
                       [&](Slot s) { table.slot(r, s.index) = fit(text, s.width); },
                       [&](ReportNo) {
                           if (isInt)
                               number = it->value;
                       },
                   },
            k.target);
    }
    rec = r;
    reportNo = number;
    return true;
}

// Unpack for a function's conditions: a broken block is logged with its
// reason and refused with the function's message "<function>E_JKN_BROKEN".
template <class R>
bool UnpackFor(const QString &function, const Table<R> &table, const QByteArray &blob, R &rec,
    int32_t &reportNo, QString &errText)
{
    QString reason;
    if (!Unpack(table, blob, rec, reportNo, reason)) {
        qCWarning(lcDaily) << function << "print condition refused:" << reason;
        errText = function + QStringLiteral("E_JKN_BROKEN");
        return false;
    }
    return true;
}

// Byte limit of a text key (its width less the terminating zero); 0 for others.
template <class R> int TextLimit(const Table<R> &table, const QString &key)
{
    for (const Key<R> &k : table.keys) {
        if (QString::fromUtf8(k.key) != key)
            continue;
        if (auto *t = std::get_if<Text<R>>(&k.target))
            return t->width - 1;
        if (auto *s = std::get_if<Slot>(&k.target))
            return s->width - 1;
    }
    return 0;
}

} // namespace jkncodec
