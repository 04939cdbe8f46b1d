#pragma once
// The process's memory beside a benchmark's time: the peak resident size
// while one side ran. Writing 5 to /proc/self/clear_refs starts the peak
// anew at the current size (Linux); VmHWM is the peak since.

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>
#include <malloc.h>

namespace benchmem
{

// A value of /proc/self/status in kB (key with its colon, "VmHWM:"); -1 when unknown.
inline long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The heap trimmed (what earlier runs freed given back), then the peak
// started anew at the current size.
inline void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The peak as it stood when the side's own work ended (-1: not yet), so
// that reading its results back to compare them is not counted.
inline long &heldPeakKb()
{
    static long kb = -1;
    return kb;
}
inline void holdPeak()
{
    if (heldPeakKb() < 0)
        heldPeakKb() = statusKb("VmHWM:");
}

// Measures from its making to report(), or to holdPeak() when that comes
// first: counters peak_MB (the process's peak resident size in that time)
// and start_MB (its size at the start).
class Peak
{
public:
    Peak()
    {
        resetPeak();
        heldPeakKb() = -1;
        m_start = statusKb("VmRSS:");
    }
    void report(benchmark::State &state) const
    {
        const long peak = heldPeakKb() >= 0 ? heldPeakKb() : statusKb("VmHWM:");
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["start_MB"] = double(m_start) / 1024.0;
    }

private:
    long m_start = 0;
};

} // namespace benchmem
