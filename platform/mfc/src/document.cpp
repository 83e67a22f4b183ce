// Documents and their templates: a template makes a document, its frame and the frame's views
// from the classes it names; a document reads and writes its file through Serialize, asks before
// unsaved changes are lost, and closes its frames when it closes.
#include "afx_state.h"

#include <commdlg.h>

namespace {

const WCHAR kNewSuffix[] = {'.', 'n', 'e', 'w', 0};

// The file part of a path.
CString fileTitle(LPCWSTR path) {
    CString p(path);
    int slash = p.ReverseFind('\\');
    if (p.ReverseFind('/') > slash) slash = p.ReverseFind('/');
    return p.Mid(slash + 1);
}

void reportFailure(UINT prompt, LPCWSTR path) {
    CString text = afx::frameworkString(prompt);
    if (path && *path) text = CString(path) + u"\n" + text;
    (void)AfxMessageBox(text, MB_ICONEXCLAMATION, prompt);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
    for (POSITION p = m_viewList.GetHeadPosition(); p;) static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR lpszTitle) {
    m_strTitle = lpszTitle;
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CView* view = static_cast<CView*>(m_viewList.GetNext(p));
        if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(LPCWSTR lpszPathName, BOOL bAddToMRU) {
    m_strPathName = lpszPathName;
    SetTitle(fileTitle(lpszPathName));
    if (bAddToMRU)
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView) {
    if (!pView || pView->m_pDocument == this) return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    if (!pView) return;
    if (POSITION p = m_viewList.Find(pView)) m_viewList.RemoveAt(p);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& rPosition) const { return static_cast<CView*>(m_viewList.GetNext(rPosition)); }

void CDocument::OnChangedViewList() {
    // A document whose last view went goes too (not while it closes its frames itself).
    if (m_viewList.IsEmpty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CView* view = static_cast<CView*>(m_viewList.GetNext(p));
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR lpszPathName) {
    CFile file;
    CFileException error;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        reportFailure(AFX_IDP_FAILED_TO_OPEN_DOC, lpszPathName);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);  // changed while it is read
    try {
        CWaitCursor wait;
        CArchive ar(&file, CArchive::load);
        if (file.GetLength() != 0) Serialize(ar);
        ar.Close();
    } catch (const CFileException&) {
        DeleteContents();
        reportFailure(AFX_IDP_FAILED_TO_OPEN_DOC, lpszPathName);
        return FALSE;
    } catch (CException* e) {
        e->Delete();
        DeleteContents();
        reportFailure(AFX_IDP_FAILED_TO_OPEN_DOC, lpszPathName);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR lpszPathName) {
    // Written whole beside the file and then put in its place, so a failure leaves the old file.
    const CString fresh = CString(lpszPathName) + kNewSuffix;
    bool written = false;
    {
        CFile file;
        CFileException error;
        if (file.Open(fresh, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
            try {
                CWaitCursor wait;
                CArchive ar(&file, CArchive::store);
                Serialize(ar);
                ar.Close();
                file.Flush();
                file.Close();
                written = true;
            } catch (const CFileException&) {
                file.Abort();
            } catch (CException* e) {
                e->Delete();
                file.Abort();
            }
        }
    }
    if (!written || !MoveFileExW(fresh, lpszPathName, MOVEFILE_REPLACE_EXISTING)) {
        (void)DeleteFileW(fresh);  // nothing of the failed write stays
        reportFailure(AFX_IDP_FAILED_TO_SAVE_DOC, lpszPathName);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // The last frame's destruction would close the document again: not while it closes them.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (!frame) {
            RemoveView(view);
            continue;
        }
        PreCloseFrame(frame);
        (void)frame->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty()) name = afx::frameworkString(AFX_IDS_UNTITLED);
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_ASK_TO_SAVE, name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDYES: return DoFileSave();
    case IDNO: return TRUE;
    default: return FALSE;  // cancelled, or no box could be shown: nothing is lost
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CView* view = static_cast<CView*>(m_viewList.GetNext(p));
        if (view->GetParentFrame() != pFrame) return TRUE;  // another frame shows the document
    }
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

BOOL CDocument::DoSave(LPCWSTR lpszPathName, BOOL bReplace) {
    CString path(lpszPathName);
    if (path.IsEmpty()) {
        path = m_strPathName;
        if (bReplace && path.IsEmpty()) {
            path = m_strTitle;
            CString ext;
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty())
                path += ext;
        }
        WCHAR file[MAX_PATH] = {};
        wcsncpy_s(file, MAX_PATH, path, _TRUNCATE);
        const CString title = afx::frameworkString(AFX_IDS_SAVEFILE);
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        CWnd* main = AfxGetMainWnd();
        ofn.hwndOwner = main ? main->m_hWnd : nullptr;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrTitle = title;
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        if (!GetSaveFileNameW(&ofn)) return FALSE;
        path = file;
    }
    if (!OnSaveDocument(path)) return FALSE;
    if (bReplace) SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString()); }

void CDocument::OnFileClose() {
    if (!SaveModified()) return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { (void)DoFileSave(); }
void CDocument::OnFileSaveAs() { (void)DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- Templates ---
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
    if (m_hMenuShared) (void)::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable) (void)::DestroyAcceleratorTable(m_hAccelTable);
}

void CDocTemplate::LoadTemplate() {
    if (m_strDocStrings.IsEmpty()) (void)m_strDocStrings.LoadString(m_nIDResource);  // a template may have none
    const HINSTANCE module = AfxGetResourceHandle();
    if (!m_hMenuShared) m_hMenuShared = ::LoadMenuW(module, MAKEINTRESOURCEW(m_nIDResource));
    if (!m_hAccelTable) m_hAccelTable = ::LoadAcceleratorsW(module, MAKEINTRESOURCEW(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const {
    rString.Empty();
    int start = 0;
    for (int i = 0; i < int(index); ++i) {
        start = m_strDocStrings.Find('\n', start);
        if (start < 0) return FALSE;
        ++start;
    }
    int end = m_strDocStrings.Find('\n', start);
    if (end < 0) end = m_strDocStrings.GetLength();
    rString = m_strDocStrings.Mid(start, end - start);
    return !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    if (pDoc->m_pDocTemplate == this) pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* made = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    CDocument* doc = made && made->IsKindOf(RUNTIME_CLASS(CDocument)) ? static_cast<CDocument*>(made) : nullptr;
    if (!doc) {
        delete made;
        reportFailure(AFX_IDP_FAILED_TO_CREATE_DOC, nullptr);
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* made = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    CFrameWnd* frame = made && made->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(made) : nullptr;
    if (!frame) {
        delete made;
        reportFailure(AFX_IDP_FAILED_TO_CREATE, nullptr);
        return nullptr;
    }
    // A frame that cannot be made has deleted itself (PostNcDestroy).
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        reportFailure(AFX_IDP_FAILED_TO_CREATE, nullptr);
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    for (POSITION p = GetFirstDocPosition(); p;)
        if (!GetNextDoc(p)->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    for (POSITION p = GetFirstDocPosition(); p;) GetNextDoc(p)->OnCloseDocument();
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const {
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
    CDocument* doc = reinterpret_cast<CDocument*>(rPos);
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty()) title = afx::frameworkString(AFX_IDS_UNTITLED);
    pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR lpszPathName, BOOL bMakeVisible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool createdDoc = false, createdFrame = false;
    if (doc) {
        // The one document is reused: its changes are asked about first.
        if (!doc->SaveModified()) return nullptr;
        if (POSITION p = doc->GetFirstViewPosition()) frame = doc->GetNextView(p)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        createdDoc = true;
    }
    if (!frame) {
        // The document must outlive a failed frame: it is not deleted with the frame's views.
        const BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE;
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            if (createdDoc) delete doc;
            return nullptr;
        }
        createdFrame = true;
    }
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (createdFrame) (void)frame->DestroyWindow();
            else if (createdDoc) delete doc;
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            if (createdFrame) (void)frame->DestroyWindow();
            else if (createdDoc) delete doc;
            return nullptr;
        }
        doc->SetPathName(lpszPathName);
    }
    CWinThread* thread = AfxGetThread();
    if (createdFrame && thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
