// The entry list's order and search, over row keys ((category << 16) | id) and the model
// snapshot: the row comparison of a column sort, the one word matcher of the search dialog,
// type-ahead and the search bar, and the walk that finds the next matching row.
#pragma once

#include "adr_data.h"
#include "adr_dlg_search.h"

#include <functional>
#include <vector>

// The key of a list row.
constexpr DWORD AdrRowKey(WORD category, WORD id) { return (DWORD(category) << 16) | id; }

// The context of one column sort.
struct AdrRowSortContext {
    const CAdrData* data = nullptr;
    WORD columnId = 0;
    int ascending = 1;
};

// Negative, 0 or positive, in the context's direction; 0 without a snapshot or for a column id
// above 15.
int AdrCompareRows(DWORD key1, DWORD key2, const AdrRowSortContext& context);
// The list-view callback form, lParamSort the AdrRowSortContext.
int CALLBACK AdrCompareRowsCallback(LPARAM key1, LPARAM key2, LPARAM context);
// The text a row sorts by in a text column; empty for a column the row's family lacks.
CString AdrGetSortText(const CAdrData& data, WORD columnId, DWORD key);

// The words of a search text, split at blanks (runs of blanks give no empty word).
std::vector<CString> AdrSplitWords(const CString& text);
// 1 when the texts match the words by the kind (SearchRequest's kinds), else 0; without
// matchCase only a..z fold.
BOOL AdrMatchRowTexts(const std::vector<CString>& texts, const std::vector<CString>& words, int kind, BOOL matchCase);

// The row the request finds among rowCount rows, -1 for none: selected is the first selected
// row (-1 none), texts gives a row's texts of every shown column.
int AdrSearchRows(int rowCount, int selected, const SearchRequest& request,
                  const std::function<std::vector<CString>(int)>& texts);

// The first row whose text starts with the typed characters (a..z in either case), -1 none.
int AdrTypeAheadFind(int rowCount, const CString& typed, const std::function<CString(int)>& sortColumnText);

// The type-ahead buffer: characters within two seconds of each other make one word, the
// timer 10 that runs on the platform clock ends it.
class CAdrTypeAhead {
public:
    static constexpr UINT_PTR kTimerId = 10;
    static constexpr UINT kWindowMs = 2000;
    // A typed character (32..127): the timer restarted on the window and the buffer grown;
    // FALSE for any other character, which leaves the buffer.
    BOOL OnChar(HWND window, UINT ch);
    void OnBackspace();
    // Timer 10: the buffer emptied and the timer stopped; FALSE for another timer.
    BOOL OnTimer(HWND window, UINT_PTR id);
    const CString& Text() const { return m_strTypeAhead; }

private:
    CString m_strTypeAhead;
};
