// The import wizard: a CSV file, a Windows Address Book file or the mail system's address book
// brought into a container through four pages (source, destination, CSV columns, result) and
// the row selection dialog. The caller's container changes only after Finish.
#pragma once

#include "abif_data.h"
#include "abif_l10n.h"
#include "bookport_resource.h"
#include "csv_file.h"
#include "dlg_ctrls.h"

#include <commctrl.h>

#include <vector>

#include "wtext.h"

namespace abif {

enum ImportSource : int { ImportFromCsv = 0, ImportFromWab = 1, ImportFromMapi = 2 };
// Flag of Abif_Import: every row of the selection dialog starts highlighted.
constexpr int kImportSelectAllRows = 0x200;
// The private message a CDlgListCtrl tells its dialog a drag began with.
constexpr UINT kListBeginDrag = WM_LISTCTRL_BEGINDRAG;

class CImportWizard;

// The category of the container a destination's records go to and the records' texts.
struct ImportColumns {
    static size_t count(int destination);
    static UINT header(int destination, size_t column);
    static int icon(int destination);
    // The record's texts, CR LF shown as a space; empty past the category's end.
    static std::vector<WString> texts(const CAbifData& data, int destination, size_t index);
    static LONG records(const CAbifData& data, int destination);
    static LONG limit(const CAbifData& data, int destination);
};

// A report list of the records of one destination, sorted by a column with a header click. In
// the selection dialog its list view is a CDlgListCtrl, which passes its drag start, button
// release, mouse moves and double clicks to the dialog.
class CImportList {
public:
    CImportList() = default;
    CImportList(const CImportList&) = delete;
    CImportList& operator=(const CImportList&) = delete;
    ~CImportList();

    // Takes the dialog's list view; relay: it becomes a CDlgListCtrl.
    void Attach(HWND list, bool relay);
    void SetColumns(int destination, int width, bool fullRow);
    void AddRecord(const CAbifData& data, int destination, size_t index, bool selected);
    // Sorts by the column: a new column ascending, the same column reversed.
    void SortBy(const CAbifData& data, int destination, int column);
    void SortAgain(const CAbifData& data, int destination);
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }
    HWND hwnd() const { return m_list; }

private:
    void ShowSortMark();
    HWND m_list = nullptr;
    CDlgListCtrl m_relay;
    HIMAGELIST m_items = nullptr;
    HIMAGELIST m_marks = nullptr;
    int m_sortColumn = -1;
    int m_markedColumn = -1;
    bool m_descending = false;
};

class CImportPage : public CL10NPropPage {
public:
    CImportPage(UINT templateId, CImportWizard& wizard) : CL10NPropPage(templateId), m_wizard(wizard) {}

protected:
    BOOL OnInitDialog() override;
    // The wizard's buttons for this page.
    void ShowButtons(bool finishEnabled = true);
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
    virtual DWORD helpContext() const = 0;
    HWND sheet() const { return ::GetParent(m_hWnd); }
    WString itemText(int id) const;
    CImportWizard& m_wizard;
};

class CImportFileTypeWizPage final : public CImportPage {
public:
    explicit CImportFileTypeWizPage(CImportWizard& w);

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
    DWORD helpContext() const override { return 100006; }

private:
    int selectedKind() const;
    void EnableControls();
    void Browse();
    static LRESULT CALLBACK DropEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    WString m_path;
    bool m_firstActivation = true;
    int m_lastKind = ImportFromCsv;
    WNDPROC m_editProc = nullptr;
};

class CImportSelectWizPage final : public CImportPage {
public:
    explicit CImportSelectWizPage(CImportWizard& w) : CImportPage(IDD_IMPORT_DESTINATION, w) {}

protected:
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    DWORD helpContext() const override { return 100002; }

private:
    int m_allowed = 0;
};

class CImportCSVWizPage final : public CImportPage {
public:
    explicit CImportCSVWizPage(CImportWizard& w);

protected:
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
    DWORD helpContext() const override { return 100000; }

private:
    size_t rowCount() const;
    void ShowRow(size_t row);
    void Toggle(size_t row);
    std::vector<WString> m_columns;
    WString m_path;
    int m_destination = -1, m_kind = -1;
    bool m_changed = false;
    int m_assignment[kCsvSlots];
    int m_saved[kCsvSlots];
};

class CImportResultWizPage final : public CImportPage {
public:
    explicit CImportResultWizPage(CImportWizard& w) : CImportPage(IDD_IMPORT_RESULT, w) {}

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
    DWORD helpContext() const override { return 100001; }

private:
    void Refresh();
    void Collect();
    CImportList m_list;
    WString m_path;
    int m_destination = -1, m_kind = -1;
    bool m_failed = false;
};

class CImportSelLineDlg final : public CL10NDialog {
public:
    CImportSelLineDlg(int destination, const CAbifData& source, int flags, LONG limit, const std::vector<int>& chosen);

    CAbifData m_data;
    LONG m_chosenCount = 0;
    std::vector<int> m_chosen;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

private:
    // Moves the selected items of one list to the other: from the left only within the limit.
    void Move(bool toChosen);
    void EnableButtons();
    CImportList& list(bool chosen) { return chosen ? m_right : m_left; }
    // The list a relayed press came from: the one the press gave the focus.
    HWND focusedList() const;
    void BeginDrag(HWND list);
    void DragTo(POINT screen);
    // Over the other list (screen point) the items move; null or elsewhere nothing moves.
    void EndDrag(const POINT* drop);
    HWND listAt(POINT screen) const;

    int m_destination;
    const CAbifData& m_source;
    int m_flags;
    LONG m_limit;
    CImportList m_left, m_right;
    HIMAGELIST m_dragImage = nullptr;
    int m_dragSource = 0;
};

class CImportWizard final : public CL10NPropSheet {
public:
    CImportWizard(int kind, LPCWSTR path, int destinations, int flags, const CAbifData& caller);
    ~CImportWizard() override;
    INT_PTR DoModal() override;

    int m_forward = 1;
    CImportFileTypeWizPage m_fileType;
    CImportSelectWizPage m_select;
    CImportCSVWizPage m_csv;
    CImportResultWizPage m_result;
    int m_kind;
    WString m_path;
    int m_destination;
    int m_flags;
    CAbifData m_source;
    std::vector<int> m_chosen;
    LONG m_chosenCount = 0;
    CAbifData m_resultData;
    DWORD m_resultCode = ABIF_E_CANCELLED;
    HFONT m_titleFont = nullptr;
};

// Abif_Import: the wizard run over the container; 0 after Finish (the container then holds the
// records chosen), ABIF_E_CANCELLED, or the error that ended the wizard.
DWORD RunImport(int kind, LPCWSTR path, int destinations, CAbifData& data, int flags);

}  // namespace abif
