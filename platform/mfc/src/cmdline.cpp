// The command line: split as the C runtime splits one (blanks part arguments outside quotes,
// quotes group, backslashes escape only the quotes after them), each argument handed to the
// standard record, and the record's command carried out.
#include "afx_state.h"

#include <vector>

namespace {

bool blank(WCHAR c) { return c == ' ' || c == '\t'; }

std::vector<CString> splitArguments(LPCWSTR line) {
    std::vector<CString> out;
    if (!line) return out;
    const WCHAR* p = line;
    for (;;) {
        while (blank(*p)) ++p;
        if (!*p) break;
        CString arg;
        bool quoted = false;
        while (*p && (quoted || !blank(*p))) {
            int slashes = 0;
            while (*p == '\\') ++slashes, ++p;
            if (*p == '"') {
                for (int i = 0; i < slashes / 2; ++i) arg.AppendChar('\\');
                if (slashes % 2) {
                    arg.AppendChar('"');
                } else if (quoted && p[1] == '"') {
                    arg.AppendChar('"');  // two quotes inside quotes stand for one
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else {
                for (int i = 0; i < slashes; ++i) arg.AppendChar('\\');
                if (*p && (quoted || !blank(*p))) arg.AppendChar(*p++);
            }
        }
        out.push_back(arg);
    }
    return out;
}

const WCHAR kNoLogo[] = {'n', 'o', 'l', 'o', 'g', 'o', 0};

}  // namespace

void CCommandLineInfo::ParseParam(LPCWSTR pszParam, BOOL bFlag, BOOL bLast) {
    if (bFlag) {
        // The library knows the splash switch; any other is the program's to read, or nobody's.
        if (_wcsicmp(pszParam, kNoLogo) == 0) m_bShowSplash = FALSE;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
    }
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    const std::vector<CString> args = splitArguments(m_lpCmdLine);
    for (size_t i = 0; i < args.size(); ++i) {
        const CString& a = args[i];
        const bool flag = !a.IsEmpty() && (a[0] == '-' || a[0] == '/');
        const BOOL last = i + 1 == args.size();
        if (flag) rCmdInfo.ParseParam(a.GetString() + 1, TRUE, last);
        else rCmdInfo.ParseParam(a, FALSE, last);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing: return TRUE;
    default: return FALSE;
    }
}
