// The application and its documents: the thread with its message loop and idle work, the
// application object with its profile (under HKEY_CURRENT_USER\Software\<registry key>\<profile>)
// and command line, document templates that make a document with its frame and views, the
// documents, frames and views themselves, and the message boxes and help of the application.
// Commands reach a frame first, which routes them to its active view, the view's document and
// the document's template, then to its own map, then to the application. Part of afxwin.h.
#pragma once

#include <windows.h>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CControlBar;
class CDocTemplate;
class CRecentFileList;
class CView;
class CFrameWnd;

#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L  // the document's title is added to the frame's caption
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#endif

// What a frame is made with: the classes and objects its views are made for.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// --- Threads and the application ---
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();

    // The thread's main window: its closing ends the thread's message loop.
    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    virtual BOOL InitInstance() { return FALSE; }
    // The message loop with idle work between messages until WM_QUIT; ExitInstance's answer.
    virtual int Run();
    virtual int ExitInstance();
    // Idle work; lCount counts the calls since the last message. TRUE while more is to do:
    // call 0 updates the main window's bars and controls (WM_IDLEUPDATECMDUI), call 1 frees the
    // thread's temporary objects.
    virtual BOOL OnIdle(LONG lCount);
    // The message walks the window it is for and that window's parents to the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Takes and dispatches one message; FALSE at WM_QUIT.
    virtual BOOL PumpMessage();
    // Whether the message is one after which idle work is due (not a paint, not a mouse move
    // that did not move).
    virtual BOOL IsIdleMessage(MSG* pMsg);

private:
    POINT m_ptCursorLast{-1, -1};
    UINT m_nMsgLast = 0;
};

// The standard command line: a file to open, switches the library knows (others are ignored).
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    // One argument (a switch without its '/' or '-'); bLast for the line's last.
    virtual void ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    int m_nShellCommand = FileNew;
    CString m_strFileName;
};

// The recent files: the most recent first, at most m_nSize, kept in a section of the profile
// under the entries "File1", "File2"...
class CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCWSTR lpszSection, LPCWSTR lpszEntryFormat, int nSize);
    virtual ~CRecentFileList() = default;
    int GetSize() const { return m_nSize; }
    // Empty past the last file.
    const CString& operator[](int nIndex) const { return m_arrNames[nIndex]; }
    // The path moves to the front (a path already listed, compared without regard to case, is
    // not listed twice); the last one falls off a full list.
    virtual void Add(LPCWSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;

private:
    int m_nSize;
    CStringArray m_arrNames;
};

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The module's one application object: made once, statically, before WinMain runs.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // The strings the application owns (allocated with malloc: a program that replaces one frees
    // the old one with free and sets one allocated the same way).
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;
    LPCWSTR m_pszExeName = nullptr;
    LPCWSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    AFX_HELP_TYPE m_eHelpType = afxWinHelp;
    CRecentFileList* m_pRecentFileList = nullptr;

    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Profile values live under HKEY_CURRENT_USER\Software\<key>\<profile name>, the profile name
    // being the application's name; the key from a string resource with the id.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    // The application's key (and a section's subkey) opened for reading and writing, made when
    // missing; null without a registry key or when it cannot be opened. The caller closes it.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCWSTR lpszSection);
    // A value of another type or size is not read: the default applies (GetProfileBinary of a
    // REG_DWORD answers FALSE). Without a registry key the values live in the profile file.
    UINT GetProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    CString GetProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
    // A null value deletes the entry, a null entry the whole section.
    BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);
    // The value's bytes in a block the caller frees with delete[]; FALSE when there is no such
    // REG_BINARY value.
    BOOL GetProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE pData, UINT nBytes);
    // The recent-file list of nMaxMRU files (none for 0) read from the profile, and the number of
    // preview pages; both are written back by ExitInstance.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCWSTR lpszPathName);

    // Splits the command line WinMain was given (the C runtime's rules: a quoted path with blanks
    // is one argument) and hands each argument to the record.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // A new document, the file opened, or nothing, as the record says; FALSE when that failed.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // The document in the first template; null when it cannot be opened (the reason shown).
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // Every message box of the application goes through here (AfxMessageBox and CWnd's):
    // captioned with the application's name as it is at that moment.
    virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    // Help through the help file m_pszHelpFilePath: WinHelpW, or HtmlHelpW after EnableHtmlHelp.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    virtual void HtmlHelp(DWORD_PTR dwData, UINT nCmd = 0x000F);
    void EnableHtmlHelp();

    afx_msg void OnFileNew();
    afx_msg void OnAppExit();
    afx_msg void OnHelp();

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
    void SetCurrentHandles();
    CPtrList m_templateList;
    UINT m_nNumPreviewPages = 0;
    bool m_bStdProfileLoaded = false;
};

// The module's application object, null when it has none.
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
// The application's main window (the thread's, for a thread that has one).
CWnd* AfxGetMainWnd();
// The library's start-up for the module's application object: instance, command line and show
// state taken, the module's names and help file set. FALSE when the module has no application.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
// What WinMain runs: AfxWinInit, InitInstance, then Run when it succeeded (else ExitInstance);
// the program's exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
// The text (or the string resource) in a message box through the application's DoMessageBox.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// --- Documents ---
class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    // The frames' captions follow the title.
    virtual void SetTitle(LPCWSTR lpszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // The title becomes the file's name; with bAddToMRU the path joins the recent files.
    virtual void SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
    CView* GetNextView(POSITION& rPosition) const;
    // Every view but the sender gets OnUpdate with the hint.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; FALSE (the reason shown) when it cannot be read.
    virtual BOOL OnOpenDocument(LPCWSTR lpszPathName);
    // Writes the file through Serialize into a new file beside it that then replaces it, so the
    // old file stays whole when writing fails; FALSE (the reason shown) then.
    virtual BOOL OnSaveDocument(LPCWSTR lpszPathName);
    // Destroys the document's frames and then, with m_bAutoDelete, the document.
    virtual void OnCloseDocument();
    // With unsaved changes asks whether to save them (Yes saves, No drops them); FALSE when the
    // user cancelled or the save failed.
    virtual BOOL SaveModified();
    // Whether the frame may close: for the document's last frame, SaveModified.
    virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
    virtual void PreCloseFrame(CFrameWnd* pFrame);
    // Saves under the path (asking for one when it is null); FALSE when that did not happen.
    virtual BOOL DoSave(LPCWSTR lpszPathName, BOOL bReplace = TRUE);
    virtual BOOL DoFileSave();
    virtual void OnChangedViewList();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    DECLARE_MESSAGE_MAP()

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;

    friend class CDocTemplate;
    friend class CSingleDocTemplate;
};

// A kind of document with its frame and view classes and its resources: the menu, the
// accelerators and the document string of the resource id ("title\ndocument name\n...").
class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    ~CDocTemplate() override;

    // The part of the document string; FALSE when it has none.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
    // Loads the document string, the menu and the accelerators from the resource module.
    virtual void LoadTemplate();
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);
    // A new document of the class; null when the class cannot be made (the reason shown).
    virtual CDocument* CreateNewDocument();
    // The frame of the class for the document, its views made by its client; null when it
    // cannot be made (the reason shown).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    // A new document (null path) or the file opened; null when that failed.
    virtual CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    virtual void SetDefaultTitle(CDocument* pDocument) = 0;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelTable = nullptr;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
};

// One document at a time: a new or opened document replaces the one before in the same frame.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                       CRuntimeClass* pViewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& rPos) const override;
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    CDocument* OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void SetDefaultTitle(CDocument* pDocument) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

// --- Frames and views ---
class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;
    CFrameWnd() = default;

    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // The frame of the resource id: its title from the document string's first part, its menu,
    // accelerators and icon of the same id. FALSE when the window cannot be made.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    CView* GetActiveView() const { return m_pViewActive; }
    // The view becomes the one commands go to and gets the focus; the views are told.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    // Lays out the bars (each takes its edge of what is left, WM_SIZEPARENT) and gives the rest
    // to the pane AFX_IDW_PANE_FIRST.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

    // Status pane 0 (the message bar) shows the text, or the prompt of a command's string
    // (the part before its line feed).
    void SetMessageText(LPCWSTR lpszText);
    void SetMessageText(UINT nID);
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    CWnd* GetMessageBar();

    CControlBar* GetControlBar(UINT nID);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The bars' visibility, kept under the application's profile in "<name>-Bar<n>" sections
    // ("BarID", "Visible") and a "<name>-Summary" section ("Bars").
    void LoadBarState(LPCWSTR lpszProfileName);
    void SaveBarState(LPCWSTR lpszProfileName) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void PostNcDestroy() override;

    // Menu items without a handler are greyed when their popup opens.
    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;
    UINT m_nIDHelp = 0;
    HACCEL m_hAccelTable = nullptr;

protected:
    // Makes the views: by default one view of the context's class as pane AFX_IDW_PANE_FIRST.
    virtual BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCTW lpcs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    // The tooltip of a bar's button: the part of the command's string after its line feed.
    afx_msg void OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

public:
    // The framework's help command: the frame's help context.
    afx_msg void OnHelp();

protected:
    DECLARE_MESSAGE_MAP()

    CView* m_pViewActive = nullptr;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    bool m_bMenuTracking = false;
    UINT m_nIDResourceLoaded = 0;

    friend class CView;
    friend class CDocTemplate;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }
    BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // The view, then its document (and the document's template).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

    // Once, after the frame and its views exist: OnUpdate without a hint.
    virtual void OnInitialUpdate();

protected:
    CView() = default;
    ~CView() override;
    virtual void OnDraw(CDC* pDC) = 0;
    // The document changed: by default the whole view is drawn again.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // The frame made this view active or another: the active view takes the focus.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    afx_msg int OnCreate(LPCREATESTRUCTW lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    // F6 and Shift+F6: the next or previous pane of the splitter the view lies in.
    afx_msg BOOL OnNextPaneCmd(UINT nID);
    afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    CDocument* m_pDocument = nullptr;
    friend class CDocument;
    friend class CFrameWnd;
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
