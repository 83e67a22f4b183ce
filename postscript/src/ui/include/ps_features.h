// The one object through which the plug-in's pages, dialogs and "Advanced" tree read and change
// printing settings by feature keyword. The first character of a keyword says where the
// setting lives: none the core's description feature, "%" the core's own feature, "$" the
// plug-in's private device mode or per-printer values, "#" the public device mode, "!" the user
// interface only; an empty keyword is a group header.
#pragma once

#include <windows.h>

#include <compstui.h>
#include <prcomoem.h>

#include "ps_stringlist.h"

class PrinterDataValue;
class DmValue;
class OptionConfigFile;
struct OemPrivateDevmode;

// Item state flags of a FeatureItemData.
inline constexpr DWORD kItemDisabled = 0x1, kItemHidden = 0x2, kItemFixed = 0x10000000;

struct FeatureItemData {
    DWORD size;
    char* keyword;
    DWORD state;
    DWORD buttonLabel;
};

struct KeywordInfo {
    char* keyword;
    StringList options;
};

class FeatureContext {
public:
    FeatureContext(IPrintCoreUI2* core, POEMUIOBJ object, HANDLE printer);
    virtual ~FeatureContext();
    FeatureContext(const FeatureContext&) = delete;
    FeatureContext& operator=(const FeatureContext&) = delete;

    const WCHAR* getNickName();
    BOOL isColorDevice();
    WORD getItemCount() const { return itemCount_; }
    const StringList& featureList() const { return features_; }
    OPTITEM* buildItems(DEVMODEW* devmode);
    BOOL loadValues(HWND owner, DWORD flags, DWORD mode);

    OPTITEM* findItem(const char* keyword) const;
    const StringList* getOptionList(const char* keyword) const;
    BOOL getOptionKeyword(const char* keyword, char* out, DWORD size) const;
    BOOL getSelection(const char* keyword, LONG* out) const;
    BOOL getText(const char* keyword, WCHAR* out, DWORD chars) const;
    BOOL getSavedValue(const char* keyword, LONG_PTR* out) const;
    DWORD getItemFlags(const char* keyword) const;
    BOOL setItemFlags(const char* keyword, DWORD bits, BOOL on);
    DWORD getOptionFlags(const char* keyword, const char* option) const;
    BOOL setOptionFlags(const char* keyword, const char* option, DWORD kind, BOOL on);
    DWORD setExtensionState(const char* keyword, DWORD operation);

    BOOL setOption(const char* keyword, const char* option);
    BOOL setNumber(const char* keyword, LONG number);
    BOOL setText(const char* keyword, const WCHAR* text);
    void saveSelections();
    BOOL undoChanges();
    BOOL commitPrinterValues();

    HRESULT WhyConstrainedAll(const char* feature, const char* option, DWORD* messageId, char* reasons, DWORD capacity,
                              DWORD* size);
    HRESULT EnumConstrainedOptionsAll(const char* feature, char* list, DWORD capacity, DWORD* size);
    HRESULT EnumHideOptionsAll(const char* feature, StringList* hidden);
    DWORD getItemState(const char* keyword);
    // Every item's state and option marks from the current settings.
    void markAllItems();

    // Defaults: the option, the number and the text a setting returns to.
    BOOL getDefaultOption(const char* keyword, char* out, DWORD size);
    BOOL getDefaultNumber(const char* keyword, LONG* out);
    // Puts the listed settings back to their defaults, then what still conflicts, at most six
    // levels deep.
    BOOL restoreDefaults(const StringList& keywords, int depth);

    BOOL getCoreOption(const char* feature, char* out, DWORD size, DWORD* length) const;
    BOOL isPresetKeyword(const char* keyword) const;
    BOOL isHardDiskInstalled() const;
    BOOL isMonoLargeMemory();
    BOOL isCollateAvailable();
    DWORD getColorCorrectionKinds() const;
    BOOL lacksStapleAndPunch() const;
    BOOL isJobRestricted();
    // The job account tool can be made and the user has switched it on.
    BOOL isAccountToolInUse();

    // Where the context's message boxes go; every page, dialog and the tree set it.
    HWND owner = nullptr;
    BYTE checksOff = 0;
    BYTE messagesOff = 0;

private:
    int indexOf(const char* keyword) const;
    BOOL hasFeature(const char* keyword) const;
    void indexItems();
    BOOL currentOption(const char* keyword, char* out, DWORD size) const;
    BOOL readItem(int i);
    BOOL applyOption(const char* keyword, const char* option);
    BOOL writeNumber(const char* keyword, LONG number);
    BOOL optionInConflict(const char* keyword, const char* option);
    BOOL conflictWarning(const char* keyword, const char* option);
    BOOL applyChanges(const char* keyword, const char* option, LONG number, BOOL isNumber);
    BOOL underDefaults(int i, LONG* selection, WCHAR* text, DWORD chars);
    BOOL evaluate(const struct RuleCondition* conditions, int count, char* reasons, DWORD capacity) const;
    BOOL setMerged(const char* keyword, const char* option);
    BOOL mergedCurrent(const char* keyword, char* out, DWORD size) const;
    BOOL mixedFlag(const char* keyword) const;
    void applyState(int i);
    void markOptions(int i);
    void markItem(int i);
    // Re-marks only the items whose last marking read a setting changed since.
    void markChangedItems();
    void noteChanged(int i, BOOL core);
    void noteRead(int i) const;
    void noteCoreRead() const;
    void noteOutsideRead() const;
    void displayNames(const char* feature, const char* option, WCHAR* featureName, WCHAR* optionName);
    BOOL buildItem(int i, const struct TemplateRow& row);
    void buildOtherFeature(int i, const char* keyword, BYTE level);
    BOOL buildCoreOptions(int i, const char* coreFeature, BOOL ownFirst, const struct TemplateRow* row);
    WCHAR* loadName(DWORD id);
    WCHAR* coreName(const char* feature, const char* option);
    void makeFeatureList();

    OPTITEM* items_ = nullptr;
    WORD itemCount_ = 0;
    WORD built_ = 0;
    StringList features_;
    IPrintCoreUI2* core_;
    POEMUIOBJ object_;
    HANDLE printer_;
    WCHAR* nickName_ = nullptr;
    HMODULE resources_ = nullptr;
    DEVMODEW* devmode_ = nullptr;
    OemPrivateDevmode* private_ = nullptr;
    PrinterDataValue* values_ = nullptr;
    BYTE loaded_ = 0;
    DWORD source_ = 2;
    OPTITEM* saved_ = nullptr;
    BYTE markedOnce_ = 0;
    DmValue* dm_ = nullptr;
    OptionConfigFile* presets_ = nullptr;
    PrinterDataValue* values2_ = nullptr;
    KeywordInfo* infos_ = nullptr;
    struct Lookup;
    Lookup* lookup_ = nullptr;
};
