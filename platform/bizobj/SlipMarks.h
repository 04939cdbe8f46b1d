#pragma once
// The marks that batch runs own on slips: the one list of them, and the
// statements through which the runs write them.
//
// | mark               | column                    | item  | written by                              |
// |--------------------|---------------------------|-------|-----------------------------------------|
// | InvoiceDay         | UrgDnpy.iSkyshHkkDay      | 2009  | billing cutoff, ad-hoc billing, batch   |
// |                    |                           |       | issue; their cancellations              |
// | InvoiceIssued      | UrgDnpy.iSkyshHkkZumi     | 20009 | ad-hoc billing, batch issue, its cancel |
// | DeliveryNoteIssued | UrgDnpy.iNhnshHkkZumi     | 20011 | batch issue, its cancellation           |
// | Shipped            | UrgDnpy.iHssZumi          | 2006  | batch issue, shipping labels            |
// | Reconciled         | UrgDnpy.iKshkmZumi        | 2012  | deposits (reconciliation)               |
// | ReconciledBy       | UrgDnpy.iKshkmNyknEDPNo   | —     | deposits, with Reconciled               |
// | DepositReconciled  | NyknDnpy.iKshkmZumi       | 2012  | deposits (reconciliation)               |
// | DepositLinesRec.   | NyknDnpyMs.iKshkmZumi     | 2012  | deposits, inside the deposit's own save |
//
// Every mark is protected the same way: a run writes it without moving the
// slip's update stamp (dLstUpdDay), and a slip editor never writes it from
// its buffer. An editor's save of a stored slip leaves the header's marks as
// stored and takes them back into its buffer; a new slip stores them empty
// (but for the columns its caller or owner stores itself, TSlipEngine::
// setNewSlipColumns and setNewRows). So a clerk who opened a slip before a run and saves it
// after neither takes the run's marks back nor is sent back to reread by a
// print run, and the stamp keeps meaning that the slip's contents changed
// (the journal's creation history compares it). Billing is checked besides:
// a save into billing done is refused or warned of (TSlipEngine.h).
//
// The deposit's line marks are the exception to "never from the buffer": the
// deposit's save rewrites its lines (a new deposit's inserted marked when it
// reconciles a sales slip; release runs after the lines, TqcomNyknDnpy), and
// no run outside that save writes them.

#include <QString>

#include <initializer_list>

namespace slipmarks
{

enum class Mark {
    InvoiceDay,
    InvoiceIssued,
    DeliveryNoteIssued,
    Shipped,
    Reconciled,
    ReconciledBy,
    DepositReconciled,
    DepositLinesReconciled,
};

// Whether a column of a slip table holds a batch mark (names without regard to case).
bool owned(const QString &table, const QString &column);

// A run's statement for marks of one table: "UPDATE <table> SET <column> = ?,
// ... WHERE <where>"; the values bind in the order of the marks, then the
// where's. The stamp is not in it. Empty when the marks are of two tables.
QString update(std::initializer_list<Mark> marks, const QString &where);

} // namespace slipmarks
