#pragma once
// Factories of the function windows whose folders lie below daily/: the
// entry function (Dpackmain) calls them, each is defined in its function's
// folder, so that the entry needs no header of a function folder.

class QWidget;

// The sales slip window "D040" (daily/D040).
QWidget *NewD040Window();
// The same window in automatic-run mode ("D040AUTO"): runs its task and closes.
QWidget *NewD040AutoWindow();
// The billing cutoff window "D080" (daily/D080).
QWidget *NewD080Window();
