// The address book program: its application object, main frame, document and the three views
// of the frame (the category tree, the entry list and the detail pane).
#pragma once

#include <afxcview.h>
#include <afxole.h>
#include <afxext.h>
#include <afxwin.h>

#include "adr_dlg_search.h"
#include "adr_edit_ops.h"
#include "adr_history.h"
#include "adr_io.h"
#include "adr_list_order.h"
#include "contactbook_resource.h"

// The name of the single-instance mutex and of the main frame's window class.
extern const WCHAR kCbkInstanceName[];

// The frame asks the main window for the tree's ideal width, a request to close comes from
// another process, and the detail pane lays itself out again once its queue is reached.
constexpr UINT WM_CBK_FIT_TREE = WM_APP + 100;
constexpr UINT WM_CBK_CLOSE_REQUEST = WM_APP + 0x500;
constexpr UINT WM_CBK_RELAYOUT = WM_USER + 200;

class CContactbookApp : public CWinApp {
public:
    CContactbookApp();
    BOOL InitInstance() override;
    int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    HINSTANCE m_hResourceLibrary = nullptr;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

// The per-user "Config" record.
struct CbkConfig {
    int bRetrieveDevice = 1;
    int nSearchMode = 1;
    int nIdMode = 1;
    DWORD dwMessageFlags = 0;
};

// One column of the entry list: its id, width and title.
struct _COLUMNDATA {
    WORD wId = 0;
    int nWidth = 0;
    CString strTitle;
};

// The per-user values of the program's key; each operation reads or writes only its own value,
// and a value of another type or size is taken as missing.
class CUserInfo {
public:
    BOOL LoadColumns(CArray<WORD, WORD>& order, CArray<_COLUMNDATA>& columns) const;
    BOOL SaveColumns(const CArray<WORD, WORD>& order, const CArray<_COLUMNDATA>& columns) const;
    BOOL LoadConfig(CbkConfig& config) const;  // defaults when missing
    BOOL ReadConfig(CbkConfig& config) const;  // FALSE when missing
    BOOL SaveConfig(const CbkConfig& config) const;
    CString LoadLastFile() const;
    BOOL SaveLastFile(const CString& path) const;
    int GetDebugFlag() const;
    static void DefaultColumns(CArray<WORD, WORD>& order, CArray<_COLUMNDATA>& columns);
};

class CCbkTreeView;
class CCbkListView;
class CCbkDetailView;

class CContactbookDoc : public CDocument {
    DECLARE_DYNCREATE(CContactbookDoc)
public:
    CContactbookDoc();
    ~CContactbookDoc() override;
    BOOL OnNewDocument() override { return TRUE; }
    BOOL OnOpenDocument(LPCWSTR) override { return TRUE; }
    BOOL SaveModified() override { return TRUE; }  // the frame asks CanCloseDocument itself
    // Counts the commands running, so a close asked for meanwhile waits for them to end.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int m_nRunning = 0;
    BOOL m_bCloseWanted = FALSE;

    // The close question when a book has unsaved changes; FALSE keeps the program open.
    BOOL CanCloseDocument();
    CString GetPcFaxPath() const { return m_strPcFaxPath; }
    BOOL IsItemModified(DWORD id, int kind) const;
    // The list header's layout taken into the column set.
    void StoreColumnLayout(CListCtrl& list);

    CArray<WORD, WORD> m_arColumnOrder;
    CArray<_COLUMNDATA> m_arColumnData;
    AdrClipboard m_clipboard;
    CAdrInputOutput m_io;
    CAdrHistory m_history;
    CUserInfo m_userInfo;
    BOOL m_bPcFaxModified = FALSE;
    BOOL m_bDeviceModified = FALSE;
    BOOL m_bDeviceRead = FALSE;
    BOOL m_bDeviceChecked = FALSE;
    CString m_strPcFaxPath;

    // After every change of the data: the list applies the difference, the tree its images.
    void RefreshViews(BOOL refill);
    // The entries of the row keys added to the group of a row key as one step, message 118 or
    // 119 when it has no room for them.
    void AddMembers(const DWORD* keys, int count, DWORD groupKey);
    // The objects of the row keys pasted into the book of a tree node kind as one step.
    void PasteRows(const DWORD* keys, int count, int nodeKind);

protected:
    int ReadFromDevice(CAdrData* data);
    int WriteToDevice(CAdrData* data);
    int SavePcFaxBookAs(CAdrData* data);
    int SavePcFaxBook(CAdrData* data);
    void ReportDeviceError(int code);
    BOOL CopyCurrent(CAdrData* data) const;
    void CommitPcFax(CAdrData* data);
    void AfterDeviceSave(CAdrData* data, CAdrData* before, BOOL both);
    int Message(UINT id, UINT type);
    BOOL AskFile(BOOL save, CString& path);

    afx_msg void OnUpdateNeedsDevice(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCheckUpdate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSaveAll(CCmdUI* pCmdUI);
    afx_msg void OnCheckUpdate();
    afx_msg void OnSaveAll();
    afx_msg void OnSavePcFax();
    afx_msg void OnSavePcFaxAs();
    afx_msg void OnSavePrinter();
    afx_msg void OnNewFile();
    afx_msg void OnOpenFile();
    afx_msg void OnImport();
    afx_msg void OnExport();
    afx_msg void OnBackup();
    afx_msg void OnRestore();
    afx_msg void OnEmailSettings();
    afx_msg void OnEnvironment();
    afx_msg void OnCustomizeView();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnNewObject(UINT nID);
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnCopy();
    afx_msg void OnPaste();
    afx_msg void OnUpdateNeedsRow(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNeedsRows(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnFind();
    // The selected rows' keys of the entry list.
    void SelectedKeys(CArray<DWORD, DWORD>& keys) const;
    // A change's flags, message and views.
    void AfterEdit(const AdrEditResult& result);
    void RefreshKeepingSelection();
    DECLARE_MESSAGE_MAP()
};

// The outer splitter: a double-click on its bar fits the tree column to the tree's texts.
class CCbkSplitterWnd : public CSplitterWnd {
protected:
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CCbkTreeView : public CTreeView {
    DECLARE_DYNCREATE(CCbkTreeView)
public:
    void OnInitialUpdate() override;
    int GetNodeKind(HTREEITEM node) const;
    int GetSelectedKind() const;
    void SelectKind(int kind);
    void UpdateNodeImages();
    int GetIdealWidth() const;

    HTREEITEM m_hNode[6] = {};
    CString m_strNode[6];
    CImageList m_images;
    HTREEITEM m_hContext = nullptr;

protected:
    CContactbookDoc* Doc() const;
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CCbkListView : public CListView {
    DECLARE_DYNCREATE(CCbkListView)
public:
    void OnInitialUpdate() override;
    BOOL RebuildColumns();
    void FillList();
    void RefreshRows(const CAdrData* older, const CAdrData* newer);
    void UpdateStatusText();
    void ShowDeviceMessage(BOOL show);
    void OnItemChanged();
    int FindColumnIndex(int id) const;
    int GetColumnId(int index) const;
    BOOL DeleteRowByKey(DWORD key);
    int FindRowByKey(DWORD key) const;  // -1 when none

    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
    BOOL m_bSorted = FALSE;  // a header click has sorted the rows by m_nSortColumn
    CImageList m_sortMarks;
    // A header click: the same column again turns the order, another starts ascending; the
    // rows sorted in one pass and the column's arrow moved.
    void SortByColumn(int column);
    void ApplySort(const CAdrData& data);
    // The search box opened over the list, or the open one brought forward.
    void OnFind();
    // The open search box, null when none.
    CDlgSearch* m_pSearch = nullptr;
    CString m_strDeviceMessage;
    CStatic m_wndDeviceMessage;
    BOOL m_bDeviceMessageShown = FALSE;
    // The group list of the last context menu: each command's group, the selected entries it
    // adds and their family (0x10000 fax, 0x20000 e-mail, 0x80000 PC-fax).
    CStringArray m_arGroupNames;
    CArray<WORD, WORD> m_arMenuIds;
    CArray<WORD, WORD> m_arGroupIds;
    DWORD m_dwMenuCategory = 0;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The selected rows' keys in list order; the last selected row, -1 none.
    int SelectedKeys(CArray<DWORD, DWORD>& keys) const;
    // The rows of the keys selected again after a refill, those still listed.
    void Reselect(const CArray<DWORD, DWORD>& keys);
    // The row alone selected and focused, scrolled near the middle of the list.
    void SelectAndCenterRow(int row);
    CAdrTypeAhead m_typeAhead;
    // A drag of the selected rows: the row or tree node under the mouse that takes them, 0
    // when none. EndDrag ends it: 1 a group row takes the drop, 2 a tree node, 0 nothing.
    int EndDrag();
    static constexpr UINT_PTR kDragScrollTimer = 11;
    HIMAGELIST m_hDragImage = nullptr;
    BOOL m_bDragging = FALSE;
    HTREEITEM m_hDropNode = nullptr;
    int m_nDropRow = -1;
    WORD m_wDropNodeKind = 0;
    DWORD m_dwDropRowKey = 0;
    CPoint m_ptDrag;

protected:
    CContactbookDoc* Doc() const;
    int NodeKind() const;
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnEditSelectAll();
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    void SetDropRow(int row);
    void SetDropNode(HTREEITEM node);
    void AddRows(const CAdrData* data, DWORD mask);
    void WriteRow(const CAdrData* data, DWORD key, BOOL update);
    void SetCell(int row, int column, const CString& text);
    void RetitleColumns(int kind);
    BOOL BuildDetail(const CAdrData* data, DWORD key, CStringArray& lines) const;
    afx_msg void OnItemChangedNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHeaderChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDividerDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSearchNext(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSearchClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CCbkDetailView : public CView {
    DECLARE_DYNCREATE(CCbkDetailView)
public:
    ~CCbkDetailView() override;
    void OnDraw(CDC* pDC) override;
    void SetDetail(DWORD code, const CStringArray& texts);
    void PostRelayout(BOOL rebuild, BOOL fonts);
    // The two columns of the current width.
    static void Columns(int width, int& label, int& value);

    CTypedPtrArray<CPtrArray, CEdit*> m_arEdits;
    CStringArray m_arTexts;
    CStatic m_wndSeparator;
    HFONT m_hNormal = nullptr;
    HFONT m_hBold = nullptr;
    DWORD m_dwCode = 0;

protected:
    void Layout();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The search bar: transparent over the rebar, its texts drawn with a hollow brush.
class CTpDlgBar : public CDialogBar {
public:
    CTpDlgBar();
    ~CTpDlgBar() override;
    HBRUSH m_hHollow = nullptr;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CString GetSearchText() const;
    CContactbookDoc* Doc() const;
    // The "New" part of the views' context menus for a tree node kind (1 to 6): the loaded menu
    // whose first popup is the "New" popup (for kind 5 the server's whole menu), or null for a
    // kind it does not serve. The caller destroys it. With serverMenu the server's menu keeps
    // only its "New..." item.
    static HMENU BuildNewMenu(int kind, BOOL deviceRead, BOOL serverMenu);
    // Copies the source menu's items into the target before the command (appended when 0).
    static BOOL CopyMenuItems(HMENU target, HMENU source, UINT before);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CImageList m_toolbarImages;
    CTpDlgBar m_wndSearchBar;
    CUserInfo m_userInfo;
    CSplitterWnd m_wndInner;
    CCbkSplitterWnd m_wndOuter;
    BOOL m_bSearchVisible = TRUE;
    BOOL m_bToolbarVisible = TRUE;
    CCbkDetailView* m_pDetail = nullptr;
    CCbkListView* m_pList = nullptr;
    CCbkTreeView* m_pTree = nullptr;

protected:
    BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext) override;
    void SaveState();
    afx_msg int OnCreate(LPCREATESTRUCTW lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnToolbarStandard();
    afx_msg void OnToolbarSearch();
    afx_msg void OnUpdateToolbarStandard(CCmdUI* pCmdUI);
    afx_msg void OnUpdateToolbarSearch(CCmdUI* pCmdUI);
    afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
    afx_msg LRESULT OnFitTree(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSearchChange();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_CBK_ABOUT) {}
    BOOL OnInitDialog() override;
};

// Shown when the device cannot be reached; its box stops it being shown again.
class CDlgConnectCaution : public CDialog {
public:
    CDlgConnectCaution() : CDialog(IDD_CBK_CONNECT_CAUTION) {}
    BOOL m_bDoNotShow = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The program's settings: the start-up read, the id assignment, the search mode and a reset of
// the caution's choice.
class CDlgConfiguration : public CDialog {
public:
    CDlgConfiguration() : CDialog(IDD_CBK_CONFIGURATION) {}
    CbkConfig m_config;
    BOOL m_bResetPressed = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnReset();
    DECLARE_MESSAGE_MAP()
};

// Which columns the entry list shows and in which order; the two leading ones stay first.
class CDlgDisplayItemConfig : public CDialog {
public:
    CDlgDisplayItemConfig(CArray<WORD, WORD>& shown, const CArray<_COLUMNDATA>& columns);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void Move(int from, int to);
    void Append(int list, WORD id);
    void UpdateButtons();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnUp();
    afx_msg void OnDown();
    afx_msg void OnReset();
    afx_msg void OnListChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The list under a point of the screen, 0 for none.
    int ListAt(POINT screen) const;
    // Ends a drag; the selected items move when it ends over the other list.
    void EndDrag(bool drop);
    DECLARE_MESSAGE_MAP()

    CArray<WORD, WORD>& m_shown;
    CArray<_COLUMNDATA> m_columns;
    int m_nDragFrom = 0;  // the list a drag started from, 0 while none
    CImageList m_dragImage;
};

// The main frame of the running program, null before it exists.
CMainFrame* CbkFrame();
