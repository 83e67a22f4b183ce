// The control objects of the plug-in's pages and dialogs: each ties one dialog control and its
// label to one feature keyword of the feature context, fills the control from the feature's
// item, shows or hides itself by the item's state, writes the user's choice back and checks its
// value when the dialog is confirmed. The pictures paint a bitmap of the resource module with
// magenta transparent over the dialog's own background; the linked kind forwards a click to
// another control.
#pragma once

#include <windows.h>

#include <compstui.h>
#include <printoem.h>

#include "ps_dialogs.h"
#include "ps_model.h"

class FeatureContext;
class OumModalDialog;
class StringList;

// Option states a binding answers.
enum OptionState : int { kOptionNormal = 0, kOptionConstrained = 1, kOptionDisabled = 2, kOptionHidden = 3 };

class FeatureBinding {
public:
    virtual ~FeatureBinding() = default;
    BOOL Bind(FeatureContext* context, const char* keyword);
    const WCHAR* Name() const;
    int OptionCount() const;
    const WCHAR* OptionName(int i) const;
    LONG Selection() const;
    const WCHAR* Text() const;
    int OptionState(int i) const;
    int OptionIndexByName(const WCHAR* name) const;
    int FeatureState() const;
    const char* Keyword() const;
    int VisibleIndex() const;
    const char* CurrentOptionKeyword() const;
    int OptionIndexByKeyword(const char* keyword) const;
    BOOL SelectOption(int i);
    BOOL SetNumber(LONG n);
    BOOL SetText(const WCHAR* text);
    DWORD HelpIndex() const;
    OPTITEM* Item() const { return item_; }

private:
    const StringList* options() const;
    FeatureContext* context_ = nullptr;
    OPTITEM* item_ = nullptr;
};

class UiControl {
public:
    UiControl(const ControlDescriptor& descriptor, HWND dialog, DWORD helpId);
    virtual ~UiControl();
    UiControl(const UiControl&) = delete;
    UiControl& operator=(const UiControl&) = delete;

    virtual void Initialize() {}
    virtual void Refresh() {}
    virtual void Disable();
    virtual INT_PTR DrawItem(DRAWITEMSTRUCT* item) {
        (void)item;
        return 0;
    }
    virtual INT_PTR Command(OumMessage& m) {
        (void)m;
        return 0;
    }
    virtual INT_PTR Activate(OumMessage& m) {
        (void)m;
        return 0;
    }
    virtual INT_PTR DateTimeChanged(OumMessage& m) {
        (void)m;
        return 0;
    }
    virtual BOOL Validate() { return TRUE; }
    virtual void ShowControl();
    virtual void ShowLabel();
    virtual BOOL OwnsWindow(HWND window) const { return window && window == control_; }
    virtual BOOL HasControlId(int id) const { return id == descriptor_.controlId; }
    virtual BOOL OwnsLabel(HWND window) const { return window && window == label_; }
    virtual DWORD HelpId(int id) const {
        (void)id;
        return helpId_;
    }
    virtual BOOL Bind(OEMUIPSPARAM* owner, FeatureContext* context);

    const ControlDescriptor& Descriptor() const { return descriptor_; }
    HWND ControlWindow() const { return control_; }
    HWND LabelWindow() const { return label_; }
    FeatureBinding& Binding() { return binding_; }

protected:
    // State 3 hides and disables, 2 shows disabled, anything else shows enabled.
    static void ShowByState(HWND window, int state);
    HANDLE Printer() const;
    // The sheet's resource module, else the model module.
    HMODULE Resources() const;

    HWND control_;
    HWND dialog_;
    HWND label_;
    OEMUIPSPARAM* owner_ = nullptr;
    FeatureBinding binding_;
    ControlDescriptor descriptor_;
    FeatureContext* context_ = nullptr;
    DWORD helpId_;
};

// An owner-drawn drop-down list of the feature's options; a constrained option carries the
// constrained mark.
class IconComboControl : public UiControl {
public:
    IconComboControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, BOOL reload = FALSE);
    ~IconComboControl() override;
    void Initialize() override;
    void Refresh() override;
    INT_PTR DrawItem(DRAWITEMSTRUCT* item) override;
    INT_PTR Command(OumMessage& m) override;
    INT_PTR Activate(OumMessage& m) override;
    virtual void Chosen(OumMessage& m);
    // The shared constrained mark while a combo lives; null otherwise.
    static HICON SharedIcon();

protected:
    BYTE reload_;
};

class CheckControl : public UiControl {
public:
    using UiControl::UiControl;
    void Initialize() override { Refresh(); }
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    void ShowLabel() override {}
};

struct SpinRange {
    int upDownId;
    int minimum;
    int maximum;
    int scale;
};

class SpinEditControl : public UiControl {
public:
    SpinEditControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const SpinRange& range);
    void Initialize() override;
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    void ShowControl() override;
    virtual void TextChanged(OumMessage& m);
    virtual LONG ValueToNumber(LONG value) const { return value * (range_.scale ? range_.scale : 1); }
    virtual LONG NumberToValue(LONG number) const { return number / (range_.scale ? range_.scale : 1); }
    virtual BOOL StoreNumber(LONG number) { return binding_.SetNumber(number); }

protected:
    SpinRange range_;
    HWND upDown_;
};

class TextEditControl : public UiControl {
public:
    TextEditControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const FieldLimitRow& row, BOOL rejectWhileTyping);
    void Initialize() override;
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    BOOL Validate() override;
    virtual void TextChanged(OumMessage& m);
    // The warning for each check code: bad characters, too short, too long, empty.
    virtual void BadCharacters() { LimitWarning(); }
    virtual void TooShort() { LimitWarning(); }
    virtual void TooLong() { LimitWarning(); }
    virtual void Empty() { LimitWarning(); }

protected:
    void LimitWarning();
    int Check(const WCHAR* text) const;

    FieldLimitRow row_;
    BYTE rejectWhileTyping_;
    DWORD flags_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    BYTE suppressNext_ = 0;
};

struct RadioEntry {
    int buttonId;
    DWORD helpId;
    const char* option;
};

class RadioGroupControl : public UiControl {
public:
    // `entries` holds up to four buttons, ended by button id 0.
    RadioGroupControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const RadioEntry* entries);
    void Initialize() override { Refresh(); }
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    void ShowControl() override;
    BOOL OwnsWindow(HWND window) const override;
    BOOL HasControlId(int id) const override;
    DWORD HelpId(int id) const override;

protected:
    RadioEntry entries_[4] = {};
    HWND buttons_[4] = {};
    int count_ = 0;
};

struct TrackbarRange {
    int minimum;
    int maximum;
    int pageSize;
    int companionCount;
    int companions[4];
};

class TrackbarControl : public UiControl {
public:
    TrackbarControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, const TrackbarRange& range);
    void Initialize() override;
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    void ShowControl() override;

protected:
    TrackbarRange range_;
};

class ListControl : public UiControl {
public:
    ListControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, BOOL reload = FALSE);
    void Initialize() override;
    void Refresh() override;
    INT_PTR Command(OumMessage& m) override;
    virtual void Chosen(OumMessage& m);

protected:
    BYTE reload_;
};

// A time of day in a date-time picker, stored as hour × 256 + minute (0xFFFF: unset).
class TimeControl : public UiControl {
public:
    using UiControl::UiControl;
    void Initialize() override;
    void Refresh() override;
    INT_PTR DateTimeChanged(OumMessage& m) override;
};

// A push button with the page's own action; never greyed for permission.
class ButtonControl : public UiControl {
public:
    using UiControl::UiControl;
    void Initialize() override { Refresh(); }
    void Refresh() override { ShowControl(); }
    void Disable() override {}
};

// A push button that opens a modal dialog of the resource module.
class DialogButtonControl : public ButtonControl {
public:
    DialogButtonControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int templateId, DWORD dialogHelpId);
    INT_PTR Command(OumMessage& m) override;
    // The dialog object, made by the page; null when none can be made.
    virtual OumModalDialog* MakeDialog() = 0;
    // The dialog's result (2 OK, 0 Cancel), -1 when no dialog was made.
    virtual INT_PTR Run(OumMessage& m);

protected:
    int templateId_;
    DWORD dialogHelpId_;
};

class PictureControl : public UiControl {
public:
    PictureControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int bitmapId);
    ~PictureControl() override;
    void Initialize() override;
    void Refresh() override;
    void ShowLabel() override {}
    virtual int BitmapId(int controlId, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL Blit(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
    int CurrentBitmap() const { return current_; }

protected:
    void Subclass();
    void Redraw(int mode);

    WNDPROC previous_ = nullptr;
    BYTE hasBackground_ = 0;
    HBITMAP background_ = nullptr;
    HDC backgroundDc_ = nullptr;
    BYTE drawn_ = 0;
    int current_ = 0;
    int fixed_;
};

class LinkPictureControl : public PictureControl {
public:
    LinkPictureControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int bitmapId, WORD target);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL SetCursor();
    virtual LRESULT Click();

protected:
    WORD target_;
};

// The resource module's bitmap with its own palette when it has 256 colours (or 0 used at 8
// bits), else as the system loads it; the palette in *palette (null for none).
HBITMAP LoadPaletteBitmap(HMODULE module, int id, HDC dc, HPALETTE* palette);
// The bitmap drawn at (x, y) with its magenta pixels leaving the target as it was.
void DrawTransparentBitmap(HDC target, int x, int y, HBITMAP bitmap, HPALETTE palette);
