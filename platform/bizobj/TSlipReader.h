#pragma once
// A business object of a slip kind that this system reads but does not
// enter: the order-received, purchase-order and purchase-slip objects serve
// as sources of the slip windows' copies.
//
// DoProc takes the reading part of the slip engine's protocol
// (TSlipEngine.h): 6 / 50 and 6 / 49 drop the document held, 0 / 0 reads
// the slip whose key "[=n]" (EDP number) is in slot 0 ("0-0-Z000N_READ_EOF"
// when there is none), 0 / 3 completes the read. Every other control is
// refused with "[INTERNAL]DOPROC" and RetVal -1, and neither the buffer nor
// the database is touched.

#include "platform/bizobj/SlipKind.h"
#include "platform/bizobj/TSlipEngine.h"

#include <QString>
#include <QStringList>

namespace slip::refs
{
// Masters that the slips name by code and store by EDP number.
extern const MasterRef kCustomer;
extern const MasterRef kShipTo;
extern const MasterRef kStaff;
extern const MasterRef kSlipClass;
extern const MasterRef kWarehouse;
extern const MasterRef kProduct;
extern const MasterRef kSupplier;
// The consumer edition's customers (consumers) and staff (a class of item 18024).
extern const MasterRef kConsumer;
extern const MasterRef kStaffClass;
// The suppliers as the partner of the purchase-side kinds.
extern const Partner kSuppliers;
} // namespace slip::refs

class TSlipReader
{
public:
    explicit TSlipReader(const slip::Kind &kind);

    void DoProc(
        long lCtrl, long lSubCtrl, long lRow, long lField, QStringList &struc, QString &sError, long &RetVal);

    TSlipEngine &engine() { return m_engine; }

private:
    TSlipEngine m_engine;
};
