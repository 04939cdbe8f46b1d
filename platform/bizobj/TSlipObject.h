#pragma once
// The business object of a slip kind that this system enters: the slip
// engine with the kind's description (SlipKind.h), answering the whole
// DoProc protocol of TSlipEngine.h. The sales slip and estimate objects are
// this with their kind; the kinds that are only read are TSlipReader.

#include "platform/bizobj/TSlipEngine.h"

#include <QString>
#include <QStringList>

class TSlipObject
{
public:
    explicit TSlipObject(const slip::Kind &kind)
        : m_engine(kind)
    {
    }

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal)
    {
        m_engine.DoProc(lCtrl, lSubCtrl, lRow, lField, struc, sError, RetVal);
    }

    TSlipEngine &engine() { return m_engine; }

private:
    TSlipEngine m_engine;
};
