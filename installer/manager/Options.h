// The options screen (template 144): the installer's and the driver's language, the PDLs whose
// drivers are installed, and the share, default-printer, address, download and support-product
// settings. A language takes effect at once; the rest is written only by OK.
#pragma once

#include <windows.h>

#include "PlaceholderValues.h"
#include "UIRoutines.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

constexpr UINT kOptionsTemplate = 144;
constexpr int kOptionsLanguage = 1014;
constexpr int kOptionsShare = 1028;
constexpr int kOptionsPdlHeading = 1078;
constexpr int kOptionsFirstPdl = 1121;  // 1121, 1122, 1123: one box a PDL
constexpr int kOptionsDefault = 1127;
constexpr int kOptionsForceIp = 1132;
constexpr int kOptionsLanguageLabel = 1161;
constexpr int kOptionsDownload = 1215;
constexpr int kOptionsBanner = 1216;
constexpr int kOptionsSettingsLabel = 1224;
constexpr int kOptionsAidhaven = 1231;

class _COptions : public _IBASEWindow {
public:
    _COptions(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, PlaceholderValues* options);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;
    void SetToolTips() override;

    // Makes the language of that `Language_Name` the installer's; a library that cannot be
    // loaded leaves the previous language in force.
    void SelectLanguage(const WString& name);

    int PdlCount = 0;
    WString CurrentLanguage, LanguageAtEntry;

private:
    void openScreen(HWND window);
    void setUpPdlBoxes();
    void ok();
    bool hasDriverElement(int pdl) const;
    WString modelText(const WCHAR* name, int index, size_t most) const;

    const XmlDomNode* m_admin;
    const XmlDomNode* m_model;
    const XmlDomNode* m_files;
    PlaceholderValues* m_options;
    // The full texts of controls whose text had to be shortened, for their tooltips.
    WCHAR m_tips[12][260] = {};
};

// The options screen shown over `owner` (always 0); the caller reloads its own texts after it.
INT_PTR ShowOptionsScreen(HWND owner, const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files,
                          PlaceholderValues* options);
