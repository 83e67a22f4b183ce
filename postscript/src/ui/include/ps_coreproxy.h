// The core's IPrintCoreUI2 as the document pages see it: the plug-in names its vendor features
// "TZ...", a printer's description may name them with the first two letters of its file name,
// and the proxy rewrites every feature and option keyword between the two.
#pragma once

#include <windows.h>

#include <prcomoem.h>

class CoreUiProxy final : public IPrintCoreUI2 {
public:
    // Over `core` (a reference is kept) with the prefix of the printer's description.
    static CoreUiProxy* Create(IPrintCoreUI2* core, HANDLE printer);
    // Over `core` with the prefix given (two characters, upper-cased here; anything else
    // translates nothing).
    CoreUiProxy(IPrintCoreUI2* core, const char* prefix);

    const char* Prefix() const { return prefix_; }
    bool Translates() const { return translate_ != 0; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP DrvGetDriverSetting(PVOID pci, PCSTR Feature, PVOID pOutput, DWORD cbSize, PDWORD pcbNeeded,
                                     PDWORD pdwOptionsReturned) override;
    STDMETHODIMP DrvUpgradeRegistrySetting(HANDLE hPrinter, PCSTR pFeature, PCSTR pOption) override;
    STDMETHODIMP DrvUpdateUISetting(PVOID pci, PVOID pOptItem, DWORD dwPreviousSelection, DWORD dwMode) override;
    STDMETHODIMP GetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                            PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                            PDWORD pdwResult) override;
    STDMETHODIMP EnumConstrainedOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                        PSTR pmszConstrainedOptionList, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP WhyConstrained(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                                PSTR pmszReasonList, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP GetGlobalAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszAttribute, PDWORD pdwDataType,
                                    PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP GetFeatureAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszAttribute,
                                     PDWORD pdwDataType, PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP GetOptionAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                    PCSTR pszOptionKeyword, PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData,
                                    DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP EnumFeatures(POEMUIOBJ poemuiobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                              PDWORD pcbNeeded) override;
    STDMETHODIMP EnumOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PSTR pmszOptionList,
                             DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHODIMP QuerySimulationSupport(HANDLE hPrinter, DWORD dwLevel, PBYTE pCaps, DWORD cbSize,
                                        PDWORD pcbNeeded) override;

private:
    ~CoreUiProxy();
    // The keyword or list in the printer's names, in `out` of kRewriteBytes; false when it does
    // not fit there.
    bool keywordOut(PCSTR keyword, char* out) const;
    bool listOut(PCSTR list, DWORD bytes, char* out, DWORD* outBytes) const;
    void listBack(PSTR list, DWORD bytes) const;

    LONG refs_ = 1;
    IPrintCoreUI2* core_ = nullptr;
    BYTE translate_ = 0;
    char prefix_[3] = {};
};

// The driver's settings the pages read, through the proxy or the core; true when the call
// succeeds.
BOOL GetSlotSetting(IPrintCoreUI2* core, POEMUIOBJ object, DWORD size, PVOID buffer);
BOOL GetMediaTypeSetting(IPrintCoreUI2* core, POEMUIOBJ object, DWORD size, PVOID buffer);
BOOL GetFeatureSetting(IPrintCoreUI2* core, POEMUIOBJ object, PCSTR feature, DWORD size, PVOID buffer);
BOOL GetCustomPageSize(IPrintCoreUI2* core, POEMUIOBJ object, DWORD* width, DWORD* height);
