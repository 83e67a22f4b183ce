// The free-space screen: whether a drive has the space the configuration asks for and, when it
// has not, template 174 telling how much is needed and free, with retry, continue and cancel.
#pragma once

#include <windows.h>

#include "UIRoutines.h"

constexpr UINT kFreeSpaceTemplate = 174;
constexpr int kFreeSpaceMessage = 1235;
constexpr int kFreeSpaceRetry = 1232;
constexpr int kFreeSpaceContinue = 1233;
constexpr int kFreeSpaceCancel = 1234;
// The message's label: the screen's caption above it.
constexpr int kFreeSpaceLabel = 1236;
// The screen's results.
constexpr INT_PTR kFreeSpaceGoOn = 2;
constexpr INT_PTR kFreeSpaceCancelled = 1;

class _CFreespacecheck : public _IBASEWindow {
public:
    _CFreespacecheck(const WCHAR* folder, const WCHAR* needed);

    // True when the drive has at least the needed bytes free; fills the texts the message shows.
    bool CheckFreeSpace();
    // Text 40526 with the folder, the needed megabytes and bytes, the free megabytes and bytes.
    WString Message() const;

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;

    const WCHAR* NeededBytes() const { return m_neededBytes; }
    const WCHAR* FreeBytes() const { return m_freeBytes; }
    const WCHAR* NeededMegabytes() const { return m_neededMegabytes; }
    const WCHAR* FreeMegabytes() const { return m_freeMegabytes; }

private:
    WCHAR m_folder[260];
    WCHAR m_needed[260];
    WCHAR m_measuredFolder[260];
    WCHAR m_neededBytes[260];
    WCHAR m_freeBytes[260];
    WCHAR m_neededMegabytes[260];
    WCHAR m_freeMegabytes[260];
};

// The printer wizard's free-space step: the temporary folder's drive, then the system folder's
// when it is another; false when the user cancelled.
bool CheckWizardFreeSpace(const WCHAR* needed);
