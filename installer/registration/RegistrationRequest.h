// enrol's registration request: the facts of the run turned into the browser's command line
// (the registration form's address with the facts as its escaped pass-on query), the language
// of the system's locale, the device's address from a queue's parameters, the model number, and
// the browser program the registry names for web addresses.
#pragma once

#include "RegistrationData.h"
#include "wtext.h"

// HKEY_LOCAL_MACHINE key of enrol's settings; value "RegistrationServer" (REG_SZ) names the
// registration server's host, kDefaultRegistrationServer when absent.
inline constexpr WCHAR kRegistrationSettingsKey[] = WTEXT("Software\\Zanto\\utility\\registration");
inline constexpr WCHAR kDefaultRegistrationServer[] = WTEXT("register.corvane.example");

// "http://", the server's host and "/cgi-bin/printer.pl?APP=IS&".
WString RegistrationBaseAddress();

struct BrowserLaunch {
    WString CommandLine;
    WCHAR BrowserPath[512] = {};
};

// The command line "RegFormLauncher.exe <base>Model=<model>&Page=Color&PgName=Reg&Language=<page>
// &PassOn=<escaped pairs>", each text cut to the request's capacity.
void BuildRegistrationUrl(BrowserLaunch& launch, const RegistrationData& data, const WString& baseAddress);
void BuildRegistrationUrl(BrowserLaunch& launch, const RegistrationData& data);
// The language code and page language of a locale identifier ("EN"/"english" for any other).
void LanguageOfLocale(LCID locale, WString& code, WString& page);
// A parameters text "IP=<address>" gives the device's address and the kind "Ethernet".
void ParseQueueParameters(RegistrationData& data);
// The model text becomes the first of the family's model numbers it holds, or empty.
void ReduceToModelNumber(RegistrationData& data);
// The program the registry names for web addresses (quotes removed, upper case, cut after
// ".EXE"), as a full path; false when the registry names none.
bool GetDefaultBrowserCommand(BrowserLaunch& launch);

// Whether the registration server can be reached: WinINet's connection attempt, then its forced
// check of the base address (a missing check function counts as reachable). A server that cannot be reached
// is told to the user (texts 40601 and 40607) and answers false.
bool CheckRegistrationServer(const WString& baseAddress);
bool CheckRegistrationServer();

// Starts the browser program with the built command line (maximised, in a process group of its
// own); true when it started. Only the program the registry names is started.
bool RunBrowser(const BrowserLaunch& launch);
