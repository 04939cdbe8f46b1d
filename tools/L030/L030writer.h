#pragma once
// The journal file for the accounting product: CP932, CR LF, the two
// "//QFD" header lines (output formats 1 to 29), then one line per
// summarised journal row, in layout A (formats 0, 1, 4, 6, 8, 10) or B.
// Every field is enclosed in double quotes and written as it stands.
//
// The summarised row is the engine's 25 texts (TL030Proc::FetchSwkSum);
// amounts are the row server's texts and are written unchanged, except the
// gross amount, which is computed exactly and written as whole yen.

#include "tools/L030/L030types.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <array>
#include <functional>
#include <future>

class TL030Writer
{
public:
    // Slip number of the last written line, the count of lines and of the
    // summarised rows read.
    struct Counters {
        int written = 0;
        int slipNo = 0;
        int lineNo = 0;
        int rows = 0;
    };
    // Rate in percent in force on a date (yyyymmdd); empty when unknown.
    using RateOnDay = std::function<QString(const QString &day)>;

    TL030Writer(const L030_R1DATA &jkn, const StKaisha &kaisha, bool extended, RateOnDay rateOnDay);

    // The two header lines, or nothing for output format 0.
    QByteArray header(const QString &appVersion, const QDateTime &now) const;
    // One line for a summarised row into out. A row whose amount and tax are
    // both 0 gives no line; when it is the first row it still takes the
    // start number, so the first written line carries the start number + 1.
    // False when a text of the row (the partner name) holds a character
    // CP932 cannot hold: nothing is to be written.
    [[nodiscard]] bool line(const L030SumRow &row, Counters &c, QByteArray &out) const;
    // Partner code and name of a summarised row.
    static QString partnerCode(const L030SumRow &row);
    static QString partnerName(const L030SumRow &row);

    bool layoutA() const { return m_layoutA; }

    // A name or remark field's last texts and their bytes, cut or padded to
    // the field's width (a slip's lines repeat them, the remarks of its
    // sales and tax lines in turn).
    struct Padded {
        struct Entry {
            QString text;
            qsizetype width = -2; // -1: no width; -2: nothing kept yet
            QByteArray bytes;
        };
        std::array<Entry, 4> entries;
        size_t next = 0; // the entry to take next
    };

private:
    L030_R1DATA m_jkn;
    StKaisha m_kaisha;
    bool m_extended;
    bool m_layoutA;
    RateOnDay m_rateOnDay;
    mutable QHash<QString, QByteArray> m_encoded; // names and remarks in CP932
    mutable Padded m_lastName, m_lastRemark;
    mutable QString m_remark; // the remark field of the line being made
};

// The journal file of one run. The lines go to a temporary file beside the
// target, and the target is replaced (one rename) only by publish, which the
// run calls after its database work has committed: a run that fails at any
// point before, its commit included, leaves the previous file as it was.
// The temporary file goes when the object does, unless it was published.
class TL030JournalFile
{
public:
    explicit TL030JournalFile(const QString &target);

    // Creates the temporary file; false when it cannot be made (or the
    // target is a folder).
    [[nodiscard]] bool open();
    // False on a failed or short write (of this or an earlier line: the
    // lines go out in blocks).
    [[nodiscard]] bool write(const QByteArray &bytes);
    // The last lines written and their way to the disk started beside the
    // caller's own work; false on a write error.
    [[nodiscard]] bool startFinish();
    // Everything on the disk (waits for a started finish) and the file
    // closed; false on a write error.
    [[nodiscard]] bool finish();
    // The finished file under its temporary name (for a hand-over before
    // it is published).
    QString pendingPath() const { return m_file.fileName(); }
    // The finished file takes the target's name; when it cannot, it stays
    // under its temporary name.
    [[nodiscard]] bool publish();

private:
    // The lines are written to the file in blocks.
    static constexpr qsizetype kBlock = 1 << 16;
    bool writeBlock();

    QString m_target;
    QTemporaryFile m_file;
    QByteArray m_block;
    // The sync of a started finish; last, so that it ends before the file closes.
    std::future<bool> m_sync;
};
