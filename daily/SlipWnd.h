#pragma once
// TSlipWnd: what every slip entry window does (sales, estimate, order,
// deposit), on the screen its kind names and through the logic object its
// kind makes.
//
// The window builds its generated screen when first shown, reads a new slip
// and repaints it; the operator edits header fields and grid cells, each
// change being stored by item code and committed at once through the logic
// object (TSlipProc::SetField), whose business object recomputes the slip;
// the window repaints only the slots the commit changed, then the footer.
// It moves over the slips of its kind (new, previous, next, last, a given
// slip) by keyset, saves with a check pass and a real pass, deletes with the
// same two passes and moves to a neighbour, and asks before it drops unsaved
// changes. A failed commit or save puts the old values back: nothing the
// business object refused stays in the slip.
//
// What differs by kind is asked of the derived window: the screen code and
// slip name, the logic object, the mask table of the function keys and
// header controls, the enable table of the detail columns, the paint rules
// of a detail line and the footer figures. The slip number, date, customer
// and line kind come from the logic object's kind (slip::Kind); the other
// items the window treats specially (products, packs and quantities, dates,
// signed amounts, links, reference windows) from the kind's table WndItems,
// which is empty by default: a kind without them simply has none of that
// behaviour. Hooks with empty defaults let a kind act on a header commit, a
// typed slip number's meaning, a save, or refuse changing locked lines.
//
// The window's state is kept by job: the slip shown, its key and its
// unsaved changes (TShownSlip, m_shownSlip); where the operator is and the
// edit in progress (TSlipFocus, m_focus); the slips moved over (TSlipSet,
// m_slips). A kind reads and changes them through their functions.
//
// Function keys are a table (KeyEntry): key, shift, bar position and
// procedure. A procedure whose position is masked returns at once; keys
// whose command is not built yet stay in the table with no procedure and
// their position is always masked. The default table holds the keys every
// slip window has; the pop-up menus (PopupEntry) are the kind's alone.
//
// A new slip kind provides:
//   required   ScreenCode, SlipName, CreateProc (its TSlipProc)
//   tables     Items (WndItems), KeyTable (SlipKeys over its own keys),
//              PopupTable, JumpTable, SearchKind
//   masks      IsMasked (its positions, then the base's), MaskHead,
//              GetEnable, KubunColumns
//   painting   PaintLineItem (PaintLine with its LinePaint), DisplayHeadNames,
//              SetStatus, SetFunctionBar
//   copies     CopyReader (F7), CopyStandsAt, TakeSourceSlip
//   events     HeadCommitted, DenNoChanged, BeforeSave / AfterSave,
//              LineChangeRefused, SlipLeft, TakeArgKeys / AfterShow
//   printing   SlipPrinter, MakePrintDlg (makePrintDlgOf), PrintChosen,
//              PrintEnded
// and, where it has them, RunCommand / IsCommandMasked (drop-down
// commands) and GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki. Everything
// else has a default that fits a kind without that behaviour.

#include "daily/PrintRun.h"
#include "daily/ShownSlip.h"
#include "daily/SlipFocus.h"
#include "daily/SlipProc.h"
#include "platform/screen/ZelFormCore.h"
#include "platform/dialogs/TRefKen1.h"
#include "platform/dialogs/YA10Search.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class _CDecimal;
class QDialog;
class QMenu;
class TFunctionBar;
class TMMHelper;
class TMsgMgr;
class TPipe;
class TPrtHelper;
class TSlipPrintDlg;
class TSlipPrn;
class TSlipSettingsDlg;
class TSlipProc;
class TSurfaceGenerator;
class TTGrid;
class TWaitMgr;
struct StARGINFO;
struct StTaxTable;

// The set of slips a window moves over: all slips of its kind, or (in
// search mode) those of the last search condition; their count; the search
// dialog's conditions kept between two searches and their name.
class TSlipSet
{
    friend struct SlipWndAccess; // test seam (tests/support)

public:
    bool Searching() const { return m_mode != 0; }
    void EnterSearch() { m_mode = 1; }
    void LeaveSearch() { m_mode = 0; }
    long Count() const { return m_count; }
    void SetCount(long count) { m_count = count; }
    const ya10::Conditions &Conditions() const { return m_conditions; }
    const QString &ConditionName() const { return m_name; }
    void KeepConditions(const ya10::Conditions &c, const QString &name)
    {
        m_conditions = c;
        m_name = name;
    }

private:
    int m_mode = 0;
    long m_count = 0;
    ya10::Conditions m_conditions;
    QString m_name;
};

class TSlipWnd : public TZelFormCore
{
    Q_OBJECT
    friend struct SlipWndAccess; // test seam (tests/support)

public:
    explicit TSlipWnd(QWidget *owner = nullptr);
    ~TSlipWnd() override;

    // --- One function key (or its Shift variant) of the window.
    using KeyProc = void (TSlipWnd::*)();
    struct KeyEntry {
        int key; // Qt::Key_F1 ...
        bool shift;
        int position; // function-bar position 0-23
        KeyProc proc; // null: not built yet, always masked
    };

    // The slip shown: new (no EDP number yet) or stored, and whether it holds unsaved changes.
    bool IsNewSlip() const { return m_shownSlip.IsNew(); }
    bool IsModified() const { return m_shownSlip.Modified(); }
    long EdpNo() const { return m_shownSlip.Edp(); }
    // An automatic run (set by the entry function before the task starts).
    void SetAutoMode() { iAutoFlg = 1; }
    // Automatic run ("D040AUTO", "D090AUTO"): the task of TAutoTaskforFdk
    // once the window has been shown, then the window closes; 1.
    int AutoTaskExec();

    TSlipProc *Proc() const { return m_proc.get(); }
    TSurfaceGenerator *Generator() const { return m_gen.get(); }
    TTGrid *GetGridPtr() const;
    TFunctionBar *Bar() const;
    TWaitMgr *WaitMgr() const { return m_wait.get(); }
    TRefKen1 *RefForm1() const { return m_ref; }

    // --- Lifecycle
    void Form_Show();
    void Form_Close(QObject *Sender, TCloseAction &Action) override;
    void Dispatch(TMessage &Message) override;
    void SetTitle();
    // The function's colour behind the detail grid (the user's symbol colour setting).
    void SetSymbolColor();
    void FirstFocus();
    void ChangeState();
    void Form_ChangeState();
    void GetAllCtrlPtrs();
    // Arguments of another function (TArgMgr): -1 the window cannot go on
    // (a passed slip that is gone), 0 none for this window, 1 taken.
    int CheckArgMgr();

    // --- Masks and function bar
    virtual void SetFunctionBar();
    void SetFunctionBarState();
    void Mask();
    void ChangeKubun(int row, int kind);
    void ReturnFocus();

    // --- Display
    void DisplayAll();
    void DisplayHead();
    // The names the header shows beside codes the slip keeps no name of
    // (the end of DisplayHead); none by default.
    virtual void DisplayHeadNames() { }
    // What a header field shows for an item the slip keeps no header item of
    // (a number its lines carry): its old value when the field is left.
    virtual QString ShownHeadText(int) const { return QString(); }
    void DisplayHeadItem(int pos);
    void DisplayDetail();
    void DisplayDetailLine(int row);
    void DisplayKensuu();
    void ClearRow(int row);
    int GetMesaiGyouSuu() const;
    virtual void SetStatus() { }
    // --- Footer and status (SlipWndFoot.cpp)
    // The footer cells: stock of the current line's product, gross profit
    // and margin, cost, totals, tax and slip total, each within its item's
    // width (the overflow mark beyond it, never a failure).
    virtual void DisplayFoot();
    // The footer text of a value by the item's width: the value, or the overflow mark.
    QString FootText(int item, const QString &valueText);
    // Gross margin rate of a line ("25.00%", "" when the base is within ±0.1).
    QString GetArariRitu(int row, int kind, int taxKb) const;
    // Paints a line's tax (2023, 2024, 2025 into the tax column 2034, a
    // contained tax in brackets) or gross profit and margin (2031, 2030);
    // amounts: the line kind carries amounts.
    void PaintAmountCell(int row, int code, const QString &text, int kind, int taxKb, bool amounts);
    // A cell's text is what the line shows for its stored value (the
    // warehouse's short name for its code): the cell is unchanged.
    bool ShowsStored(int item, const QString &stored, const QString &shown) const;
    // The login user and (memo true) the customer's memo in the status cells,
    // after the cells' own captions.
    void SetStatusCaptions(bool memo);
    // The caption a status cell (1085, 4002, 13013) had as the screen was built.
    QString StatusTitle(int item) const { return m_statusTitles.value(item); }
    // Repaints what the last business-object call changed, then the footer.
    void DisplayChanged();

    // --- Reading and moving
    int ReadDnpy(long edp);
    // The navigation key (number and date) of the stored slip edp.
    void KeepKeyOf(long edp);
    int InitCondition();
    int MoveNew();
    int MovePrev();
    int MoveNext();
    int MoveLast();
    int MovePos(long edp);
    short ChangeDenNo(const QString &text, long &edp);

    // --- Saving and deleting
    int HozonDnpy();

    // --- Editing
    void CheckCellEscape(QObject *control, long row, long col, bool lineLeave);
    int CheckRow(int row);
    void ClearLine(int row);
    void ErrFocus();
    int DispRefWnd(int item, int browse);
    void RefForm1_Close(TRefKen1 *sender, int &action);

    // --- Key procedures (the table's entries)
    void F2_Proc();
    void F3_Proc();
    void F4_Proc();
    void F12_Proc();
    void F5S_Proc();
    void ESC_Proc();
    // Line operations on the grid's current row (insert, delete, copy, paste).
    void F3S_Proc();
    void F4S_Proc();
    void F6S_Proc();
    void F7S_Proc();
    int CheckInsertRow(int row);
    int CheckDeleteRow(int row);
    int CheckCopyRow(int row);
    int CheckPasteRow(int row);
    TMMHelper *MMHelper() const { return m_mm.get(); }

    // A run of numbered steps under the wait window (red slips, presets,
    // copies): step = run(step, errText) from 0 until it answers 0 or
    // reaches limit; the messages of each step go through the error list.
    // 1 complete; 0 stopped by the wait window's Cancel or a refused message
    // (the caller restores its backup). stopCode, when a step's text holds
    // it, is switched off once accepted.
    using StepFunc = std::function<int(int step, QString &errText)>;
    int RunSteps(const StepFunc &run, int limit, int scaleFactor, const QString &stopCode = QString());
    // A source slip's steps pasted over the slip (RunSteps on a backup):
    // 2 taken; -1 stopped, the slip as it was.
    short PasteSteps(const StepFunc &run, int limit, int factor, const QString &stopCode = QString());
    // Test seam: called after each step of RunSteps with the next step.
    std::function<void(int)> OnStep;

    // Modal dialogs of the window (a QDialog or a generated dialog form),
    // between the base form's modal hooks. Test seam: ModalRunner, when set,
    // answers in place of the modal run (it may set the dialog's results).
    std::function<int(QWidget *dialog)> ModalRunner;
    int RunModal(QDialog *dialog);
    int RunModal(TZelForm *form);
    // Asks the main window to open a function with an argument block: the
    // block is stored (TArgMgr) and WM_FUNCTION_CALLED posted when there is
    // a main window. False with "0000E_OUTOFMEMORY" shown when it cannot be stored.
    bool CallFunction(const QString &code, const QStringList &keys);

    // --- Keys that hand over to other functions (SlipWndCall.cpp)
    void F1_Proc(); // help topic of the screen
    void F5_Proc(); // the master of the focused code (JumpTable)
    void F9_Proc(); // customer information
    void F9S_Proc(); // ledger of the billing customer (the customer without one)
    void F8S_Proc(); // calculator on the focused cell
    void F2S_Proc(); // number change of the saved slip (TYA50DlgFrm)
    // Shift+F2: opens the bar's drop-down of position 13 (number, customer change).
    void DropShiftF2();
    // Test seam of the calculator: the answer ModalRunner's 1 stands for.
    QString CalcAnswer;

    // After the function settings dialog ended with result: on OK the
    // settings are read again, the screen takes the layout chosen, the rows,
    // the title and the keys follow.
    void SettingsDone(int result);
    // Shows the kind's function settings dialog over the window's layout, then SettingsDone.
    void RunSettings(std::unique_ptr<TSlipSettingsDlg> dlg);

    // --- Search and copy (SlipWndSearch.cpp)
    void F7_Proc();
    // The modal result of the last search dialog (the automatic run reads it).
    int m_f7Result = 0;
    // One step of a copy from another slip: the next step (0 done) and the
    // error text; yes: a question of an earlier step was accepted.
    using CopyRead = std::function<int(int step, QString &errText, bool yes)>;

    // --- Print run (SlipWndPrint.cpp)
    // F8: the print right, unsaved changes saved or not, the kind's print
    // dialog, then the run it chose on a new print helper; the main window
    // is held modal (WM_MODAL_STATE 17 print or PDF, 33 preview) until the
    // run ends. The end arrives as WM_END_OF_PRINT (1 printed or exported,
    // 2 preview closed): the run is logged, a PDF shown or handed on, and a
    // preview opens the dialog again. A page that could not be filled is
    // shown when it fails, and the run is then neither logged nor reported
    // as done.
    void F8_Proc();
    void EndOfPrintProc(long kind);
    TPrtHelper *PrintHelper() const { return m_run.Helper(); }
    TPipe *Pipe1() const { return m_run.Pipe(); }
    bool PreviewRunning() const { return m_previewRunning; }
    // A page of the running job was not filled.
    bool PageFailed() const { return m_run.PageFailed(); }

    // --- Pop-up menus (grid: 0, window: 1) built from the table and the masks.
    struct PopupEntry {
        const char *name; // null: separator; "+" opens a sub-menu, "-" closes it
        const char *caption;
        int position; // function-bar position whose procedure runs, -1 none
        long command; // drop-down command (1200 ...), 0 none
        int move; // 1 new, 2 previous, 3 next slip
    };
    // The kind's menus; the default has none.
    virtual QList<PopupEntry> PopupTable(int) const { return {}; }
    QMenu *BuildPopup(int menu, QWidget *parent);
    // Opens the grid's (0) or the window's (1) menu at a screen point; false
    // when the kind has no entries.
    bool ShowPopup(int menu, const QPoint &at);
    // The menu key: the grid's menu on its current cell, else the window's
    // under the focused control.
    void PopupByKey();
    void RunPopup(const PopupEntry &e);
    // Runs the entry of the key; false when the table has none.
    bool RunKey(int key, bool shift);
    // RunKey, then (the window still open) the masks and, but for help, the focus back.
    void RunKeySettled(int key, bool shift);
    // The table (order: F1..F12, then Shift+F1..Shift+F12). The default
    // holds the keys every slip window has: help, save, search end, delete,
    // close and the line operations.
    virtual QList<KeyEntry> KeyTable() const;
    // The keys of a full slip window (the default's, the masters, search,
    // print, information, number change, calculator and ledger) with the
    // kind's own entries laid over them: an entry replaces the one of the
    // same key and shift (a null procedure leaves the key masked).
    static QList<KeyEntry> SlipKeys(const QList<KeyEntry> &own);

    // --- Events of the generated controls
    void Ctrl_Enter(QObject *Sender) override;
    void Ctrl_Exit(QObject *Sender) override;
    void Ctrl_Change(QObject *Sender) override;
    void Ctrl_Click(QObject *Sender) override;
    void Ctrl_KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift) override;
    void TGrid_CellEnter(QObject *Sender, long Row, long Col) override;
    void TGrid_CellEscape(QObject *Sender, long Row, long Col, long NewRow, long NewCol) override;
    void TGrid_LineIn(QObject *Sender, const _STGINFO &Info) override;
    void TGrid_LineOut(QObject *Sender, const _STGINFO &Info) override;
    void FunctionBar_KeyDown(QObject *Sender, long Key, long Shift) override;
    void FunctionBar_KeyUp(QObject *Sender, long Key, long Shift) override;
    void FunctionBar_FuncBarMenuCommand(QObject *Sender, long Command) override;
    // A drop-down command of the bar or a pop-up entry (1200 ...); the
    // default runs the code changes: 1202 the slip number, 1203 the
    // customer and billing customer.
    virtual void RunCommand(long command);
    // Customer and billing-customer change of the saved slip (TYA52DlgFrm),
    // written through both passes of its business object; unsaved changes
    // are saved first or kept apart when the operator says so.
    void Popup_ChangeCode_DnpyTokuiSeikyuSaki();
    // Whether the slip's state refuses the customer change (none by default).
    virtual bool GetMaskStatusForChangeCodeDnpyTokuiSeikyuSaki() const { return false; }

    // The slip's tax-rate class, or the class in force on the slip date
    // (today without one); 0 when the table has none.
    int CurrentTaxClass() const;
    // The tax rate (percent, whole) of CurrentTaxClass, for the calculator.
    long CalcTaxRate() const;

protected:
    // --- State of the shown slip, the focus and the edit in progress
    TShownSlip m_shownSlip;
    TSlipFocus m_focus;
    int iPendingKey = 0;
    int iPendingKeyCode = 0;
    int iSuppress = 0;
    int iReading = 0;
    int iClipFilled = 0;
    int iLayout = 0;
    int iAutoFlg = 0;
    int iSkipDate = 0;

    // --- What the kind gives
    virtual QString ScreenCode() const = 0;
    virtual QString SlipName() const = 0; // "売上伝票"
    virtual std::unique_ptr<TSlipProc> CreateProc() = 0;
    // Item codes of the kind's slip number, date, customer and line kind
    // (from the logic object's kind; 0 before it exists or when the kind has none).
    int ItemNumber() const;
    int ItemDate() const;
    int ItemCustomer() const;
    int ItemLineKind() const;

    // A reference (look-up) window of a code item. The first entry of the
    // item whose line kinds hold the line's kind applies.
    enum RefFlag : unsigned {
        RefLine = 0x01, // an item of a detail line
        RefSource = 0x02, // chooses another slip to take in (TakeSourceSlip)
        RefPhrase = 0x04, // a text line: the chosen name goes into WndItems::productName
        RefProduct = 0x08, // a product line: set products expand (ExpandSetProduct)
        RefWithCustomer = 0x10, // the look-up is limited to the slip's customer
        RefKeepKey = 0x20, // after a choice the key that left the field is not passed on
        RefRepaintLines = 0x40, // a choice repaints the detail lines
        // A typed text that names no record is a free entry: no list is
        // shown and the text is committed as it stands; left with the mouse
        // it is kept in the buffer uncommitted.
        RefFreeText = 0x80,
    };
    struct RefEntry {
        int item;
        unsigned lineKinds; // bit n: line kind n; 0: every kind (and the header)
        int kind; // TRefKen1::iRefKind
        int option; // TRefKen1::iOption
        unsigned flags;
    };
    // A detail column that stands for another item on lines of one kind
    // (elsewhere it is not committed).
    struct ShownAs {
        int column;
        int item;
        int lineKind;
    };
    // What the window knows of its kind's items beyond slip::Kind (0 or
    // empty: the kind has none, the behaviour is off).
    struct WndItems {
        int product = 0; // product code of a line (its warehouse comes with a choice)
        int productName = 0; // the name a text line takes from a phrase
        int warehouse = 0;
        int pack = 0; // cells with a calculation dialog of their own
        int quantity = 0; // put back when a cell change is refused
        int unitPrice = 0; // cell with the unit-price dialog
        int numberRefKind = 0; // reference window of the slip number
        int taxCombo = 0; // header combo that follows the tax table (SetCurSelZeiritu)
        int slipDate = 0; // header date that picks the tax class in force
        int lineTax = 0; // tax handling of a line, handed to PaintLineItem
        int footTotal = 0; // an item of the footer grid (it turns red with the slip)
        // The customer billed, where the kind bills another than the
        // customer (customer information, ledger, customer change).
        int billing = 0;
        QList<int> firstFocus; // header items that take the first focus, in order
        QList<int> headDates; // header dates: a typed 0 is empty
        QList<int> numberCells; // detail cells compared as numbers
        QList<int> uncheckedCells; // detail cells never committed on leave
        QList<int> repaintLinesAfter; // header items whose change repaints the lines
        QList<int> returnSigned; // line items below zero on a return line
        QList<int> discountSigned; // line items below zero on a discount line
        QList<int> headLinks, lineLinks; // links emptied when a slip is numbered anew
        QList<int> clipAlways; // line items a copied line always keeps
        QList<int> clipWhenOpen; // line items it keeps where the cell is open
        QList<ShownAs> shownAs;
        QList<RefEntry> refs;
    };
    // The kind's table; the default has nothing.
    virtual const WndItems &Items() const;
    // A master function F5 opens for a code item (in the header, or in a
    // line of the product kinds): the function code, a first key put before
    // the code when not null, and the item whose format the code takes.
    struct Jump {
        int item;
        bool line;
        const char *code;
        const char *firstKey;
        int formatItem;
    };
    // The kind's jumps; the default has none (F5 stays masked).
    virtual QList<Jump> JumpTable() const { return {}; }
    // The list a reference window of item opens on a line of the kind, where
    // a setting chooses another than the table's (kind and option in, out).
    virtual void RefListOf(int, int, int &, int &) const { }
    // The jump of the focused item now (null: none, F5 is masked).
    const Jump *FocusedJump(const QList<Jump> &table) const;
    // Whether the calculator is refused on the focused cell (only the
    // number cells of a line; not the pack or quantity cell whose formula
    // computes it).
    bool CalcMasked() const;
    // Mask conditions every slip window's table uses: not in search mode
    // (F3), a new slip without changes (F4), no master for the focused item
    // (F5), a new slip (Shift+F2), the focus in the header (line
    // operations), an empty line clipboard or the focus in the header (paste).
    bool MaskSearchOff() const { return !m_slips.Searching(); }
    // In search mode: the window moves over the slips of the last search.
    bool InSearch() const { return m_slips.Searching(); }
    // Save: a new slip without its number, date or customer. Information:
    // no customer. Refresh: no slip number.
    bool MaskNotReady() const;
    bool MaskNoCustomer() const;
    bool MaskNoNumber() const;
    // Ledger: no billing customer (a kind without one: no customer).
    bool MaskNoBilling() const;
    // The customer the ledger opens on: the billing customer, the customer
    // where it is empty or the kind has none.
    QString BillingCustomer() const;
    bool MaskNewUnchanged() const { return m_shownSlip.IsNew() && !m_shownSlip.Modified(); }
    bool MaskNoJump() const { return FocusedJump(JumpTable()) == nullptr; }
    bool MaskNewSlip() const { return m_shownSlip.IsNew(); }
    // Presets (F6): pasted only into a new slip that has its number.
    bool MaskPresets() const { return HeadValue(ItemNumber()).isEmpty() || !m_shownSlip.IsNew(); }
    bool MaskHeadFocus() const { return m_focus.inHead; }
    bool MaskPasteEmpty() const { return m_focus.inHead || !iClipFilled; }
    // Insert and copy a line: the focus in the header, or the current row
    // holds no line, or a product line without its product yet.
    bool MaskNoLine() const;
    // The detail grid's pop-up menu (the same in every slip window), and
    // the parts every window's menu starts and ends with: save to
    // information, and functions and refresh; the code-change sub-menu.
    static QList<PopupEntry> GridPopup();
    static QList<PopupEntry> HeadPopupStart();
    static QList<PopupEntry> HeadPopupEnd();
    static QList<PopupEntry> CodeChangePopup();
    // Out of search mode onto a new slip over all the kind's slips, the
    // caption back to the window's own; false when they cannot be counted.
    bool LeaveSearchToNew();
    // After the question before a command on saved data: 6 saves and shows
    // the saved slip, 1 goes on unsaved; false stops the command.
    bool SaveFirst(int answer);
    // The search dialog's kind of this window's slips (ya10: 0 estimate, 2 sales ...).
    virtual int SearchKind() const { return 2; }
    // The reader of a copy from a slip of ya10 kind `kind` (option 0 header
    // and lines, 1 lines only) and its number of steps; false: the window
    // takes no copy of that kind.
    virtual bool CopyReader(short, short, long, CopyRead &, int &) { return false; }
    // The stock of a line's product is read per warehouse of the line (the
    // own company keeps its stock per warehouse), else over all warehouses.
    bool StockPerWarehouse() const;
    // The mask of a function-bar position now (true: cannot be pressed): a
    // key not built, or a condition every slip window masks by (a slip not
    // ready to save, search mode, new slip, no master, no customer, no
    // number, header focus, empty clipboard, calculator).
    // A kind adds its own conditions.
    virtual bool IsMasked(int position) const;
    // The condition of a position in a window's own mask table (entries of
    // a position and a member condition); false when the table has none.
    template <class W, class Table> static bool maskedIn(const W *w, const Table &table, int position)
    {
        for (const auto &e : table) {
            if (e.position == position)
                return (w->*e.masked)();
        }
        return false;
    }
    // The header controls' enabled states after every action.
    virtual void MaskHead() { }
    // Whether a detail item of a line kind may be edited.
    virtual bool GetEnable(int kind, int item, int row) const;
    // The cells the line's product decides (規格 grade, colour, size:
    // the product uses them; pack and cases: it has a pack size or a
    // formula of kind 1), open only on product lines; none for other items.
    std::optional<bool> ProductFactCell(int item, bool productLine) const;
    // The detail columns ChangeKubun sets, in order.
    virtual QList<int> KubunColumns() const;
    // Facts of a line's product that GetEnable looks at (read before
    // ChangeKubun): the product master's pack, formula, attribute and stock
    // flags of the line's product, kept while the code stays the same.
    virtual void LoadLineFacts(int row);
    // Paints one item of a line (pos in the line, kind and tax handling);
    // the default writes the raw text when the cell is open.
    virtual void PaintLineItem(int row, int pos, int kind, int taxKb);
    // How a kind's lines show their items (PaintLine). An open cell of an
    // empty item is cleared first; then the line number shows row + 1,
    // items never shown are left, items shown as stored show whatever the
    // cell, the product code and the warehouse's name show on product lines
    // (kinds 1 to productKinds) in an open cell, the tax and profit cells
    // on the kinds that carry amounts, an item of alsoOn on its kinds even
    // when its cell is closed, any other item when its cell is open.
    struct LinePaint {
        int lineNo;
        int productKinds;
        QList<int> amountKinds;
        QList<int> never;
        QList<int> asStored;
        QList<std::pair<int, QList<int>>> alsoOn;
    };
    void PaintLine(int row, int pos, int kind, int taxKb, const LinePaint &rules);
    // A code as its master stores it for the item (for argument blocks); empty for none.
    virtual QString FormatCode(const QString &code, int item) const;
    // Help topic of the window ("::/D/D040.htm").
    virtual QString HelpTopic() const;
    // Whether a drop-down command is masked now (the default: the code
    // changes of a new slip, the customer change the slip's state refuses).
    virtual bool IsCommandMasked(long command) const;
    // The bar's drop-down of Shift+F2 (number, customer change).
    void SetCodeChangeMenu();
    // Code items whose field leaves through a reference look-up.
    bool IsRefItem(int item) const;
    // The reference entry of an item on a line of lineKind (null: none).
    const RefEntry *RefOf(int item, int lineKind) const;
    // A slip chosen in the number field of another slip (RefSource):
    // 2 taken into the slip, other answers leave the slip as it was.
    virtual int TakeSourceSlip(int, long) { return 0; }
    // The customer's warnings leave the error list when the item that names
    // the customer to bill changes (or is chosen again): the billing
    // customer where the screen has its field, else the customer.
    void ClearCustomerWarnings(int item);
    // A header item's change stood: what follows from it in the kind
    // (dependent items, reconciliation marks ...). Called before the repaint.
    virtual void HeadCommitted(int, const QString &) { }
    // What a typed slip number meant (ChangeDenNo's result 1 to 5), before the window acts on it.
    virtual void DenNoChanged(short) { }
    // A save is about to start (its check pass): false stops it, unsaved
    // (the kind has shown why). The kind prepares what the real pass takes
    // along (a reconciliation ...).
    virtual bool BeforeSave() { return true; }
    // A save stood, before the window drops its change marks (reconciliation ...).
    virtual void AfterSave() { }
    // Whether the slip's state refuses changing a line (item 0: inserting,
    // deleting, copying or pasting the line; else a changed cell of the line
    // or a code chosen for it in a reference list), with the kind's own
    // message shown.
    virtual bool LineChangeRefused(int, int) { return false; }
    // A product chosen for a line: -1 not a set product (taken as usual),
    // 1 expanded into its components, 0 stopped. The number of sets comes
    // from the set dialog (GetOkmrShhn); a set that would end beyond the
    // last line is refused before it.
    virtual int ExpandSetProduct(const QString &code, int row);
    int GetOkmrShhn(const QString &code, int row);
    // F6 presets (SlipWndOkimari.cpp): fill writes the slip into the preset
    // dialog's record; after the dialog's choice (and the question on a
    // changed slip) paste lays the chosen record over the slip step by step
    // (RunSteps); pasted runs once it stood, before the repaint. True when
    // the preset stood; otherwise the slip is as it was.
    using PasteFunc = std::function<int(const QStringList &record, int step, QString &errText)>;
    bool PasteOkimariDlg(const std::function<void(QStringList &)> &fill, const PasteFunc &paste, int limit,
        int scaleFactor, const std::function<void()> &pasted = {});
    // Space in a cell with a dialog of its own (pack, quantity, unit price): 1 when handled.
    virtual int TankaIrisuu();
    // A digit typed into the pack or quantity cell: 1 when a dialog took it.
    virtual int DigitDialog(int item);
    // Entering the pack or quantity cell from another cell.
    virtual void EnterCalcCell(int item);
    // The pack and quantity calculation (a formula of the line's product)
    // and the unit-price dialog (SlipWndCalc.cpp): 1 when the dialog ran.
    int IrisuuDialog();
    int SuuRyouDialog();
    void TankaDialog();
    // The slip-kind check box was clicked (the red-slip build of the kind).
    virtual void AkadenClick() { DisplayHead(); }
    // The keys after the first of another function's argument block (the
    // first, the slip to show, is the base's); read before the first display.
    virtual void TakeArgKeys(const StARGINFO &) { }
    // After the first display (arguments of another function ...).
    virtual void AfterShow() { }
    // Another slip (a new one, too) replaced the shown one by a move: what
    // another function asked of the slip it opened the window with ends.
    virtual void SlipLeft() { }
    // The screen was built (at the show and after a layout change): what the
    // screen definition cannot say of a control.
    virtual void ScreenBuilt() { }
    // --- The kind's printing: its print object (null: the kind prints
    // nothing), its print dialog on the object (owned by the caller), what
    // follows the dialog's OK before the run starts, and what follows the
    // end of a run that printed or exported.
    virtual TSlipPrn *SlipPrinter() { return nullptr; }
    virtual TSlipPrintDlg *MakePrintDlg() { return nullptr; }
    virtual void PrintChosen(TSlipPrintDlg *) { }
    virtual void PrintEnded() { }
    // The print of an automatic run (AutoTaskExec): F8 by default.
    virtual void AutoPrint() { F8_Proc(); }
    // F8 on a changed slip whose save first is declined: false stops; true
    // prints a stored slip as stored (read again, the change dropped).
    virtual bool PrintsStoredWhenSaveDeclined() const { return false; }
    TSlipPrintDlg *printDlg() const { return m_printDlg; }
    int PrintMode() const { return m_run.Mode(); }
    // A kind's print dialog Dlg (window, logic object, print object, helper)
    // on the print conditions of its print object.
    template <class Dlg, class Prn> TSlipPrintDlg *makePrintDlgOf(Prn *prn)
    {
        if (!prn)
            return nullptr;
        // Each F8 starts on the slip shown; the dialog reopened after a
        // preview keeps the choice the operator left.
        if (!PreviewRunning())
            prn->SetCurDnpyFlag(IsNewSlip() ? -1 : EdpNo());
        auto *dlg = new Dlg(this, Proc(), prn, PrintHelper());
        dlg->SetPrintInfo(&prn->PrintInfo());
        return dlg;
    }
    // The tax-rate combo of the header (filled at show), when the kind has
    // one: its entries are the rows of the tax table; SetCurSelZeiritu selects
    // the slip's class and stores it on a slip without one.
    virtual void FillTaxCombo();
    virtual void SetCurSelZeiritu();

    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Commits an item the operator changed; on a refusal the old value goes
    // back and the focus returns to the item. True when the change stands.
    // copy 1 marks the value as copied (a new slip's number taken over).
    bool CommitItem(
        int item, short flag, int row, const QString &oldText, const QString &newText, short copy = 0);
    // The shown slip becomes a new slip under the number now in the buffer:
    // a normal slip without the links of the shown one.
    void NumberAnew();
    // A typed value of a line with the sign the line takes: quantities and
    // packs of returns and amounts of discounts are below zero on a normal
    // slip and above zero on a red one. A value turned is written plain with
    // two places; any other text comes back as it is.
    QString WithLineSign(int kind, int item, const QString &text) const;
    // Shows an error text through the error list; true when it held only warnings.
    virtual bool DispErr(const QString &errText);
    // Parameters of the messages of an error text (the dates of a receivables
    // base-date warning); none by default.
    virtual QStringList ErrParams(const QString &) { return {}; }
    // Gives an empty line the kind's product line kind; false when refused
    // (the refusal shown).
    bool StartProductLine(int row);
    // The grid's current row as the detail row the line operations work on.
    int CurrentRow();
    // Refreshes after a line operation: row count, details, footer.
    void AfterLineOp();
    // The messages of a line operation the business object refused: true
    // when the operator did not accept them (the error list's marks undone,
    // the backup restored, the operation ends); false to go on.
    bool LineOpRefused(const QString &errText, const std::function<void()> &undoMarks);
    // A header item of the slip as the buffer holds it, trimmed.
    QString HeadValue(int item) const { return m_proc->GetData(item, 0, 0).trimmed(); }
    // Texts and controls of the generated screen.
    QString HeadText(int item) const;
    void SetHeadText(int item, const QString &text);
    QString CellText(int item, int row) const;
    void SetCellText(int item, int row, const QString &text);
    int LineKind(int row) const;
    // Whether a line kind is a product line (a product or its return).
    bool IsProductLine(int kind) const;
    // A copy's step answered warnings at which the kind's reader has handed
    // the buffer over: the copy stands without the steps after it. None by default.
    virtual bool CopyStandsAt(const QString &) const { return false; }
    bool AskGoOn(const QString &code, const QStringList &params = {});
    HWND Handle() const;

    QList<StTaxTable> m_taxTable; // rows of the tax-rate combo
    TSlipProc::ShhnInfo m_facts; // the product facts of m_factsCode
    QString m_factsCode;
    QHash<int, std::pair<int, int>> m_footDigits; // item -> (digits, decimals); width from them
    QHash<int, int> m_footWidth;
    std::unique_ptr<TSlipProc> m_proc;
    std::unique_ptr<TSurfaceGenerator> m_gen;
    std::unique_ptr<TMMHelper> m_mm;
    std::unique_ptr<TWaitMgr> m_wait;
    QPointer<TRefKen1> m_ref;
    TMsgMgr *m_msg = nullptr;
    QString m_caption;
    QHash<int, QString> m_statusTitles; // status cell -> its caption as built
    bool m_shown = false;
    // Form_Show is running (it may process events: the automatic run waits for it).
    bool m_showing = false;
    bool m_closed = false;
    bool m_altF4 = false;
    bool m_refBusy = false;
    bool m_layoutChanging = false;
    int m_refItem = 0;
    int m_refRow = 0;
    bool m_refFromGrid = false;
    int m_retry = 0;
    QPointer<QObject> m_focusCtrl;
    QList<int> m_lockedPositions;
    TSlipSet m_slips; // the slips moved over

private:
    // A list closed without a choice over a free-entry cell keeps its text.
    void KeepFreeText(int item, int row);
    void runAutoTask();
    // A page that could not be filled is shown at once; the run goes on.
    TSlipPrintRun m_run;
    TSlipPrintDlg *m_printDlg = nullptr;
    bool m_previewRunning = false;

    void setCellReadOnly(int item, bool on);
    int calcDialog(int item, int formulaKind);
    QString footText(int item, const std::optional<_CDecimal> &value);
    void copyFrom(short kind, short option, long edp);
    static void autoTaskDays(ya10::Conditions &c);
    // The named condition of the automatic task, where it still exists.
    static void autoTaskNamed(const QString &code, ya10::Conditions &c, QString &name);
    QComboBox *taxCombo() const;
    void taxComboExit(QComboBox *combo);
    void fitFrame();
    void showSlipKind();
    int runModal(QWidget *dialog, const std::function<int()> &show);
    int checkLineOp(int row, bool refuse, const char *message);
    // The kind refuses changing the slip's lines now (its message shown).
    bool linesLocked(int row);
    // The shown slip's key and the grid's current row, kept while a move may fail.
    struct KeptPlace {
        TSlipKey key;
        int row = 0;
    };
    KeptPlace keptPlace() const { return { m_shownSlip.key, m_focus.curRow }; }
    // Back to a kept place; returnTo({}) is no slip and the first row.
    void returnTo(const KeptPlace &place);
    // The number of the slip after (before) the shown one's key; false when none.
    bool nextKey(QString &number) const;
    bool prevKey(QString &number) const;
    // The stored slip shown is no longer among the slips moved over.
    bool shownLeftSet() const;
    // KeepKeyOf the shown slip, when it is stored.
    void keepShownKey();
    void afterMove();
    int moveByKey(short (TSlipProc::*move)(long &, QString &, QString &, long &), long edp = 0);
    int moveToNew();
    bool askShowAnother(const QString &number);
};
