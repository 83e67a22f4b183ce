// The ids of the scan-folder sharing helpers' texts (contactbook_share.rc and its German twin).
#pragma once

#define IDS_SCAN_USER_PREFIX 105
#define IDS_SCAN_USER_NOT_CREATED 11318
#define IDS_FOLDER_NOT_SHARED 11319
#define IDS_SCAN_USER_NOT_DELETED 11320
#define IDS_SHARING_NOT_DISABLED 11332
#define IDS_SCAN_USER_DELETED 11408
#define IDS_SHARING_DISABLED 11409
#define IDS_SCAN_USER_COMMENT 11501
#define IDS_SCAN_SHARE_REMARK 11502
#define IDS_SHARE_LOST 104
#define IDS_QUICK_FILE_DEFECT 191
