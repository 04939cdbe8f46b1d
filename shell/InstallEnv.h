#pragma once
// Installation environment of the main program.
//
// At start-up the program fills the process-wide name table (TNameMgr) with
// the names of its edition and its folders, creates the folders it works in
// and copies the user's local settings file and the print forms from the
// install folder into the user folder (never over an existing file). Every
// other part of the system reads these names instead of working them out.
//
// Folders on this system: the user base is the user's documents folder, the
// data base the user's application-data folder (~/.local/share) and the
// common-files folder the shared data folder below it. The program's own
// "Vessar" folders are private to the user (0700): nothing is ever opened to
// every user, and folders the program creates are 0700, files it copies 0600.
// Folder names in the table use '/' and end with one.
//
// The installation settings ("registry") are the files of TRegMgr under the
// edition key (name-table index 5); the local settings file is reached by
// numbered slot through TSaveMgr.

#include <QByteArray>
#include <QString>

// Name-table indexes the system uses.
namespace nameidx
{
enum : int {
    EditionNo = 0,
    ProgramFile = 1,
    ShortName = 2,
    EditionRoot = 3,
    ConditionKey = 4,
    EditionKey = 5,
    ManageModel = 6,
    CompanyModel = 7,
    LocalEnvFile = 8,
    FormEditor = 10,
    AccessWord = 11,
    Level = 12,
    LanMarker = 20,
    TextIo = 30,
    FixedNo31 = 31,
    FixedNo32 = 32,
    HelpFile = 33,
    Favourites = 34,
    UserFolder = 35,
    DataFolder = 36,
    SharedName = 37,
    CommonShared = 38,
};
}

struct StFOLDERBASES {
    QString UserBase; // the user's documents folder, ending with '/'; empty when unknown
    QString DataBase; // the user's application-data folder, ending with '/'
    QString CommonFiles; // the shared-files folder, ending with '/'
};

// The folder bases of this user.
StFOLDERBASES FindFolderBases();

// Makes the "Vessar" folders under the user base and the data base the
// user's own and private (0700), creating them when missing. Where the
// original opened them to every user, nobody but the user gets in.
void SecureVessarFolders(const StFOLDERBASES &bases);

// Writes the edition's row of the name table (TNameMgr::Initiate has run):
// the full row for "_FLT", "_FQX" and "_FCR", only the LAN marker and the
// folders (20, 35, 36, 38) for any other code ("_FPX" among them), whose
// other names are the name manager's own.
void FillNameTable(const QString &editionCode, const StFOLDERBASES &bases);

// Creates every missing folder of a path that ends with '/', each 0700.
// False at the first folder that cannot be created.
[[nodiscard]] bool CreateFolderChain(const QString &path);

// Print-form folder, DataPath, maintenance folders and the copies into the
// user folder, in this order. Failures are left for the later steps to meet.
void PrepareUserFolders();

// A name of the table; empty when it was never written.
QString NameOf(int index);

// The edition key (name-table index 5).
QString EditionKey();
// A value of the edition key; false when it is missing or unreadable.
bool ReadSetting(const QString &name, QString *value);

// Product names for captions and messages; the program's file name without
// its extension when the setting is missing.
QString GetPackageName();
QString GetPackageSName();

// The sales-only edition's rewrite of the database server name: the computer
// name, keeping the instance name of the stored server text. 0 rewritten,
// 1 no computer name, 2 no server text, 3 nothing to do (the embedded engine
// has no server name).
int NormalizeServerName(const QString &computerName);

// The local settings file: user folder (35) + file name (8); empty when a name is missing.
QString LocalSettingsFile();
// Loads a slot of the local settings file into size bytes (zero-padded); false when
// the file or the slot cannot be read.
bool LoadSlot(int slot, int size, QByteArray *bytes);
[[nodiscard]] bool SaveSlot(int slot, const QByteArray &bytes, int size);
// A 260-byte text slot (zero-ended CP932).
bool LoadTextSlot(int slot, QString *text);
[[nodiscard]] bool SaveTextSlot(int slot, const QString &text);
