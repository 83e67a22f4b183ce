// The finish screen: what the install engines record while a path runs (the outcome and a row for
// every queue installed or connected), template 148 presenting it, and the follow-up actions run
// when the user leaves it (test pages, the programs listed for the end, the registration launcher,
// the support program).
#pragma once

#include <windows.h>

#include <vector>

#include "CommRecords.h"
#include "FileGroups.h"
#include "PlaceholderValues.h"
#include "UIRoutines.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

constexpr UINT kFinishTemplate = 148;
constexpr int kFinishButton = 1164;
constexpr int kFinishRegistration = 1075;
constexpr int kFinishTestPage = 1170;
constexpr int kFinishForwarding = 1166;
constexpr int kFinishContact = 3;
constexpr int kFinishBanner = 1216;
constexpr int kFinishSummary = 1169;
constexpr int kFinishTitle = 1225;
constexpr int kFinishIconPlace = 1226;

struct FinishEntry {
    WString Name;    // the queue name (a scanner: its device record's name)
    WString Detail;  // the share name, empty when not shared or a connection
    WString Kind;    // the queue's page description language (a scanner: its driver word)
    int IsDefault = 0;
    int IsConnection = 0;
    int IsPrinter = 1;
};

class CFinish : public _IBASEWindow {
public:
    // The capacity of Entries comes from the Model document: its PDLs (and its scan drivers for
    // a printer-and-scanner install, only those in the scanner phase). Without documents the
    // record still takes what the engines add.
    explicit CFinish(const XmlDomNode* admin = nullptr, const XmlDomNode* model = nullptr, const XmlDomNode* files = nullptr,
                     PlaceholderValues* options = nullptr, CommunicationsLibrary::Printer** device = nullptr);
    ~CFinish() override;

    // Result 0 records a failure with its text; the process's install result follows it.
    void SetResult(int result, const WCHAR* message);
    void AddPrinterEntry(const WCHAR* name, const WCHAR* share, const WCHAR* pdl, int makeDefault, int connected);
    void AddScannerEntry(const WCHAR* name, const WCHAR* second, const WCHAR* third);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;
    void SetToolTips() override;

    // The actions of leaving the screen, in their order; every one best effort.
    void RunFinishActions();
    void LaunchRegistration();

    // The summary the edit shows ("\n" already "\r\n").
    WString SummaryText() const;

    std::vector<FinishEntry> Entries;
    size_t Capacity = 0;
    COLORREF LinkColor = 0xFF0000, LinkHoverColor = 0x0000FF;
    WString Message;
    int Succeeded = 1;
    int FinishMode = 0;
    FileGroupRecord LaunchGroup{};
    const XmlDomNode* AdminRoot;
    const XmlDomNode* ModelRoot;
    const XmlDomNode* FilesRoot;
    PlaceholderValues* Options;
    CommunicationsLibrary::Printer** Device;

private:
    void openScreen(HWND window);
    void runTestPages();
    void runProgramsAtEnd();
    void runSupportProgram();
    void drawBanner(const DRAWITEMSTRUCT* item);
    void showIcon();
    bool checked(int id) const;

    WCHAR m_contactTip[100] = {};
};

// The finish screen of the record's finish object, shown modally without owner.
void ShowFinishScreen(CFinish& finish);

// The text as one argument of a command line by Windows' rules: in double quotes, a quote inside
// after a backslash, the backslashes before a quote (and before the closing one) doubled.
WString QuotedCommandArgument(const WCHAR* text);
