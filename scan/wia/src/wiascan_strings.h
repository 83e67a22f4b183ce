// The string ids of wiascan's texts.
#pragma once

#define IDS_CMD_SYNCHRONIZE 101
#define IDS_EVENT_CONNECTED 102
#define IDS_EVENT_DISCONNECTED 103
// Event n's name is IDS_EVENT_BUTTON_BASE + n, its description IDS_DESCRIPTION_OFFSET more.
#define IDS_EVENT_BUTTON_BASE 103
#define IDS_DESCRIPTION_OFFSET 100
