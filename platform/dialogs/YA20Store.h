#pragma once
// Stored preset slips (おきまり伝票): OkmrDnpy and its slots OkmrDnpyMs.
//
// A preset is the exchange record of the preset dialog: 53 header slots,
// then 99 lines of 38 slots (slot j of line i is 53 + 38 i + j). Slot 0 is
// the slip kind (1 estimate, 2 order received, 3 sales slip) and slot 50 the
// number of lines in use. Only non-empty slots are stored, one row each.
// A preset belongs to one slip kind and has a number (1..999999, unique in
// the kind) and a name (at most 30 bytes of CP932).

#include <QList>
#include <QString>
#include <QStringList>

namespace ya20
{

constexpr int kHeadSlots = 53;
constexpr int kLineSlots = 38;
constexpr int kMaxLines = 99;
constexpr int kSlotCount = kHeadSlots + kLineSlots * kMaxLines; // 3815
constexpr int kKindSlot = 0;
constexpr int kLineCountSlot = 50;
constexpr int kNameBytes = 30;
constexpr int kSlotBytes = 255;

inline int lineSlot(int line, int slot)
{
    return kHeadSlots + kLineSlots * line + slot;
}

struct Entry {
    qint64 edp = 0;
    int number = 0;
    QString name;
    int lines = 0;
};

// The presets of a kind, by number.
[[nodiscard]] bool list(int kind, QList<Entry> *entries, QString *error);
// The record of a preset (kSlotCount texts). A stored line count above 99
// is refused with "1000N_MEISAI_99_OVER".
[[nodiscard]] bool load(qint64 edp, QStringList *record, QString *error);
// Stores the record as a preset of the kind in slot 0 under the number and
// name, replacing a preset of that number. Refused: a line count above 99
// ("1000N_MEISAI_99_OVER"), an empty or too long name ("YA20E_NAME"), a
// number out of range ("YA20E_NUMBER"), a slot longer than 255 bytes
// ("YA20E_SLOT"). One transaction; *edp the stored preset.
[[nodiscard]] bool save(const QStringList &record, int number, const QString &name, qint64 *edp, QString *error);
[[nodiscard]] bool remove(qint64 edp, QString *error);
// The next free number of the kind (largest + 1).
[[nodiscard]] bool nextNumber(int kind, int *number, QString *error);

// The line count of a record (slot 50), 0 when empty or not a number.
int lineCount(const QStringList &record);

} // namespace ya20
