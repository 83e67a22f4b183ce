// The printer selection screen (template 142): a printer from the devices the search found, or a
// typed address, host name or printer share, marked as the one to install in the found list.
#pragma once

#include <windows.h>

#include "CommRecords.h"
#include "DeviceSearch.h"
#include "PlaceholderValues.h"
#include "PrinterLists.h"
#include "UIRoutines.h"
#include "ZantoXmlParser.h"

constexpr UINT kSelectionTemplate = 142;
constexpr int kSelectWalkUp = 1105;
constexpr int kSelectList = 1106;
constexpr int kSelectTyped = 1107;
constexpr int kSelectPlugAndPlay = 1109;
constexpr int kSelectDevices = 1074;
constexpr int kSelectAddress = 1108;
constexpr int kSelectExtend = 1111;
constexpr int kSelectBrowse = 1112;
constexpr int kSelectOptions = 1103;
constexpr int kSelectNext = 1062;
constexpr int kSelectWalkUpImage = 1212, kSelectListImage = 1218, kSelectPlugAndPlayImage = 1219, kSelectTypedImage = 1220;
constexpr int kSelectBanner = 1216;
constexpr int kSelectGroup = 1230;
// The screen's results.
constexpr INT_PTR kSelectionChosen = 0;
constexpr INT_PTR kSelectionCancelled = 1;

class _CInstall : public _IBASEWindow {
public:
    _CInstall(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, PlaceholderValues* options,
              CPrinterList* found, DeviceSearch* search);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;
    void SetToolTips() override;

    int Mode = 0;
    int EditHoldsHint = 0;
    int ListModeActive = 0;
    int SelectedIndex = 0;
    int RecordCount = 0;

private:
    void openScreen(HWND window);
    void fillList();
    void fitColumns();
    void chooseMode(int radio);
    void next();
    void options();
    void extendSearch();
    void closeAsked();
    WString hintText() const;

    HWND m_list = nullptr, m_edit = nullptr, m_browse = nullptr, m_extend = nullptr, m_next = nullptr;
    CPrinterList* m_found;
    const XmlDomNode* m_admin;
    // The options and extended-search screens this one opens take them.
    const XmlDomNode* m_model;
    const XmlDomNode* m_files;
    PlaceholderValues* m_options;
    DeviceSearch* m_search;
};
