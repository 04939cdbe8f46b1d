#include "shell/PackageChain.h"

#include "daily/Dpackmain.h"
#include "tools/Lpackmain.h"

namespace
{

// clang-format off
const struct { char letter; const char *name; bool lite; } letters[] = {
    {'A', "StartFunctionFileMenu",         true},
    {'B', "StartFunctionMasterMenuB",      true},
    {'C', "StartFunctionMasterMenuC",      true},
    {'D', "StartFunctionDailyMenuD",       true},
    {'E', "StartFunctionDailyMenuE",       false},
    {'F', "StartFunctionDailyMenuF",       false},
    {'G', "StartFunctionManagementMenuG",  true},
    {'H', "StartFunctionManagementMenuH",  true},
    {'I', "StartFunctionManagementMenuI",  false},
    {'J', "StartFunctionManagementMenuJ",  false},
    {'K', "StartFunctionManagementMenuK",  false},
    {'L', "StartFunctionToolMenu",         true},
    {'M', "StartFunctionManagementMenuM",  true},
};
// clang-format on

} // namespace

TPackageChain TPackageChain::Letters(bool lite)
{
    TPackageChain chain;
    for (const auto &l : letters) {
        if (lite && !l.lite)
            continue;
        chain.m_entries.append(
            { QChar::fromLatin1(l.letter), QString::fromLatin1(l.name), TStartFunction() });
    }
    return chain;
}

TPackageChain TPackageChain::ForEdition(bool lite)
{
    TPackageChain chain = Letters(lite);
    chain.SetEntry(QLatin1Char('D'), QStringLiteral("StartFunctionDailyMenuD"), &StartFunctionDailyMenuD);
    chain.SetEntry(QLatin1Char('L'), QStringLiteral("StartFunctionToolMenu"), &StartFunctionToolMenu);
    return chain;
}

bool TPackageChain::SetEntry(QChar letter, const QString &name, TStartFunction start)
{
    for (StPACKAGEENTRY &e : m_entries) {
        if (e.Letter == letter) {
            e.Name = name;
            e.Start = std::move(start);
            return true;
        }
    }
    return false;
}

const StPACKAGEENTRY *TPackageChain::Find(QChar letter) const
{
    for (const StPACKAGEENTRY &e : m_entries) {
        if (e.Letter == letter)
            return &e;
    }
    return nullptr;
}
