#pragma once
// Records of the journal export: creation conditions, journal patterns,
// account and department correspondences, history rows, the accounting
// product's accounts, departments and company.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

// A summarised journal row as the file's writer takes it: the 23 journal
// columns, then the summed amount and tax, as the row server's texts.
using L030SumRow = std::array<QStringView, 25>;

// Creation conditions, the one row of KkoSwkSksJkn (iJknCd 1).
struct L030_R1DATA {
    int iJknCd = 1;
    QString cJknNm;
    int iSytrykKsk = 27; // output-format index + 1 (index 26 by default)
    int iDnpyNoFbnHh = 2; // slip numbers: 1 none, 2 by the accounting product, 3 from iKsDnpyNo
    int iKsDnpyNo = 1;
    int iSykKknKs = 0;
    int iSykKknSry = 0;
    int iMsytrk = 1; // 1: slips not yet output only
    int iKkUrDnpy = 1;
    int iKUrDnpy = 1;
    int iNyknDnpy = 1;
    int iKkShirDnpy = 1;
    int iGnknShirDnpy = 1;
    int iShhriDnpy = 1;
    int iSykHh = 1; // 1 per slip, 2 per partner, 3 all
    int iFusn1 = 0;
    int iFusn2 = 0;
    int iUrgNyknBmnSht = 0; // 0 none, 1 staff, 2-4 partner classification 1-3
    int iShirShhriBmnSht = 0;
    int iTkskbtKmkSht = 0; // accounts per customer
    int iShirskbtKmkSht = 0; // accounts per supplier
    int iUrgNyknTaxSht = 0; // sales tax split by detail kind
    int iShirShhriTaxSht = 0;
    int iItkHnbDnpySht = 1; // consignment: 1 include, 2 leave out, 3 only
    int iSwkSksKns = 0; // entries made by the last run
    int iLstUpdU = 0;
    QString dLstUpdDay;
    int iUrgKaikeiTaxHh = 0; // follow the accounting product's tax method (sales)
    int iShirKaikeiTaxHh = 0; // (purchases)
    int iKkoSwkSksJkn3 = 0; // bit n-1: deposit kind n per customer
    int iKkoSwkSksJkn4 = 0; // bit n-1: payment kind n per supplier
    int iKkoSwkSksJkn5 = 0; // 1 direct transfer

    int outTypeIndex() const { return iSytrykKsk - 1; }
};

// One journal pattern (SwkStt) with the partner flags of the default table.
struct L030_R2DATA {
    int iJknCd = 1;
    int iSwkSybt = 0; // 1 credit sales, 2 cash sales, 3 deposits, 4 credit purchases, 5 cash purchases, 6 payments
    int iMsKbn = 0;
    int iDRKmkCd = 0;
    int iDRHjyKmkCd = 0;
    int iCRKmkCd = 0;
    int iCRHjyKmkCd = 0;
    int iBmnSht = 0; // 0 none, 1 debit, 2 credit, 3 both
};

// Department correspondence row (BmnTaio).
struct L030_R3DATA {
    int iUrgShirKbn = 0; // 1 sales and deposits, 2 purchases and payments
    QString cCd;
    int iBmnCd = 0;
};

// Account correspondence row (KmkTaio).
struct L030_R4DATA {
    int iUrgShirKbn = 0; // 1 customers, 2 suppliers, 11-19 / 31-39 per detail kind
    QString cCd;
    int iKmkCd = 0;
    int iHjyKmkCd = 0;
};

// Creation history row (KkoSwkSksRrk).
struct L030_R5DATA {
    int iDnpyShbts = 0; // 1 sales, 2 deposits, 3 purchases, 4 payments
    int iDnpyEDPNo = 0;
    int iLstUpdU = 0;
    QString dLstUpdDay;
};

// Account or sub-account of the accounting product (KKmk).
struct L030_R6DATA {
    int iKmkTshNo = 0;
    int iHjKmkTshNo = 0;
    QString cKnjKmkCd;
    QString cInitKnjKmkCd;
    int iKmkCd = 0;
    int iHjKmkCd = 0;
    QString cInitEiji;
    QString cInitKana;
    QString cKmkNm;
    QString cKmkRNm;
    int iKmkKb = 0;
    int iTshkKb = 0;
    int iKrktTaxCd = 0;
    int iKshktTaxCd = 0;
    int iBmnKnr = 0;
};

// Department of the accounting product (KBmn).
struct L030_R7DATA {
    int iBmnTshNo = 0;
    QString cBmnCd;
    QString cInitEiji;
    QString cInitKana;
    QString cBmnNm;
    QString cBmnRNm;
};

// The accounting company ("m_kaisha.csv").
struct StKaisha {
    int iKaishaKbn = 0;
    int iKaishaNo1 = 0;
    int iKaishaNo2 = 0;
    QString cKaishaNm;
    int iKknKs = 0;
    int iKknSry = 0;
    std::array<int, 4> iKaishaStt = { 0, 0, 0, 0 }; // fields 7 to 10; [2] is the tax method

    // "%04d-%04d %s %04d年度"
    QString displayName() const;
};

// The dialog's file choices, kept in the user's local settings file as one
// 843-byte block (slot 28): output path at 0 (261 bytes), accounting data
// folder at 261 (261), accounting data name at 522 (60), its identifier at
// 582 (261); texts CP932, zero-terminated and zero-padded.
struct L030SaveData {
    QString outPath;
    QString accFolder;
    QString accName;
    QByteArray accInfo;

    static constexpr int kSize = 843;
    static constexpr int kSlot = 28;
    QByteArray pack() const;
    static L030SaveData unpack(const QByteArray &block);
};

namespace l030
{

// Journal slip kinds.
enum SwkSybt { KakeUri = 1, Kouri = 2, Nyukin = 3, KakeShir = 4, GnknShir = 5, Shhar = 6 };

// History kind of a journal slip kind: 1 sales, 2 deposits, 3 purchases, 4 payments.
int historyKind(int swkSybt);

// Output-format behaviour by index (0 to 29).
constexpr int kOutTypeCount = 30;
constexpr int kDefaultOutType = 26;
bool outTypeHasHeader(int index);
bool outTypeLayoutA(int index);
// Direct transfer is offered from index 4 on.
bool outTypeDirect(int index);
// Extended flag of the file: indexes 11 to 29, and 9 when a file is written.
bool outTypeExtended(int index, bool direct);
// Name of the edition shown in the list.
QString outTypeName(int index);

// The default pattern of a slip kind: rows of (detail kind, debit, credit,
// debit from the partner, credit from the partner).
struct DefaultPattern {
    int swkSybt;
    int msKbn;
    int debit;
    int credit;
    bool partnerDebit;
    bool partnerCredit;
};
const DefaultPattern *defaultPatterns(int *count);

// Detail-kind names per slip kind (index = detail kind - 1); empty beyond.
QString msKbnName(int swkSybt, int msKbn);
int msKbnCount(int swkSybt);

} // namespace l030
