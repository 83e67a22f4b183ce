// Resource numbers of the busy window's dialogs and controls.
#pragma once

#define IDD_ACTIVITY_WITH_MESSAGE 173
#define IDD_ACTIVITY_BAR_ONLY 174
#define IDC_ACTIVITY_BAR 1228
#define IDC_ACTIVITY_MESSAGE 1229
