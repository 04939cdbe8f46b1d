// TSlipProc: copies from other slips (F7), the source read and released here,
// the steps in between the kind's.

#include "daily/SlipProc.h"

#include "daily/SlipCopy.h"
#include "platform/bizobj/TSlipEngine.h"

// The sources are built on the first copy, for the engine's kind or for m_kind when there is no
// engine, and the same object then serves every later call.
slipcopy::Sources &TSlipProc::copySources()
{
    if (!m_copySources)
        m_copySources = std::make_unique<slipcopy::Sources>(m_engine ? m_engine->kind() : m_kind);
    return *m_copySources;
}

void TSlipProc::releaseCopySources()
{
    if (m_copySources)
        m_copySources->releaseAll();
}

int TSlipProc::copySteps(const slip::Kind &, QStringList &, long, short, int, QString &, short)
{
    return -1;
}

// A positive startStep resumes a copy: the read is skipped and copySteps gets the block already
// held. So the source is released only on 0.
int TSlipProc::CopyFrom(int source, short range, long sourceNo, int mode, QString &errText, short startStep)
{
    if (!slipcopy::Sources::kindOf(source))
        return -1;
    errText.clear();
    slipcopy::Sources &sources = copySources();
    const slip::Kind *src = sources.kind(source);
    if (startStep <= 0 && !sources.read(source, sourceNo, errText))
        return 1;
    const int next = copySteps(*src, sources.block(source), sourceNo, range, mode, errText, startStep);
    if (next == 0)
        sources.release(source);
    return next;
}
