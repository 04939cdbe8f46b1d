#pragma once
// Factories of the function windows whose folders lie below daily/: the
// entry function (Dpackmain) calls them, each is defined in its function's
// folder, so that the entry needs no header of a function folder.

class QWidget;

// The estimate window "D010" (daily/D010).
QWidget *NewD010Window();
// The order-received window "D020" (daily/D020).
QWidget *NewD020Window();
// The sales slip window "D040" (daily/D040).
QWidget *NewD040Window();
// The same window for an automatic task ("D040AUTO").
QWidget *NewD040AutoWindow();
// The batch issue of delivery notes and invoices "D060" (daily/D060).
QWidget *NewD060Window();
// The same window running the automatic task of batch report printing ("D060AUTO").
QWidget *NewD060AutoWindow();
// The shipping labels "D070" (daily/D070).
QWidget *NewD070Window();
// The same window running the automatic task of batch report printing ("D070AUTO").
QWidget *NewD070AutoWindow();
// The billing cutoff window "D080" (daily/D080).
QWidget *NewD080Window();
// The deposit window "D090" (daily/D090).
QWidget *NewD090Window();
// The same window for an automatic task ("D090AUTO").
QWidget *NewD090AutoWindow();
