// The extended search screen (template 123): devices beyond the local subnets, over the subnets
// of this computer's printer ports and the saved subnets, or over one subnet a person names by
// gateway and mask. A subnet a manual search found devices on is saved in the registry.
#pragma once

#include <windows.h>

#include <memory>

#include "DeviceSearch.h"
#include "PrinterLists.h"
#include "UIRoutines.h"
#include "ZantoXmlParser.h"

constexpr UINT kExtendTemplate = 123;
constexpr int kExtendAutomatic = 1151;
constexpr int kExtendManual = 1152;
constexpr int kExtendMask = 1153;
constexpr int kExtendMaskLabel = 1154;
constexpr int kExtendGatewayLabel = 1155;
constexpr int kExtendGateway = 1013;
constexpr int kExtendPrevious = 1158;
constexpr int kExtendDelete = 1159;
constexpr int kExtendPreviousLabel = 1163;
constexpr int kExtendSearch = 1185;
constexpr int kExtendText = 1186;
constexpr int kExtendBanner = 1217;
// HKEY_LOCAL_MACHINE's key of the saved subnets, one subkey "ZANTO_n" each.
extern const WCHAR* const kSavedSubnetsKey;

class _CExtend : public _IBASEWindow {
public:
    // The searches add what they find to `found` through the device search, which holds it.
    _CExtend(CPrinterList* found, const XmlDomNode* admin, DeviceSearch* search);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;
    void SetToolTips() override;

    HWND Window() const { return m_dialog; }

    std::unique_ptr<SavedSubnet[]> Subnets;
    int SubnetCount = 0;
    int UsableSubnet = 0;
    HWND MaskField = nullptr, GatewayField = nullptr;

    // The fields take the gateway and mask of the selected previous search.
    void selectionChanged();
    // The fields and the previous searches enabled as the chosen search allows.
    void modeChanged();

private:
    void dropSpace(int id);
    void search();
    void deleteSelected();

    const XmlDomNode* m_admin;
    DeviceSearch* m_search;
};

// The number of subkeys of the saved-subnets key; -1 when it cannot be opened for reading.
int CountSavedSubnets();
// The saved subnets into the screen's array: the number read (CountSavedSubnets' answer when
// that is 0 or less, the array then left as it was).
int LoadSavedSubnets(_CExtend* screen);
// The list of previous searches refilled from the registry.
void FillSubnetList(_CExtend* screen);
// The gateway and mask of the screen's fields saved under the lowest free "ZANTO_n", unless a
// saved subnet has both already.
void SaveSearchedSubnet(_CExtend* screen);
