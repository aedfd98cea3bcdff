// Resource ids shared by the string table, the program and its tests.
#pragma once

#define IDI_APP_ICON 101

#define IDS_APP_NAME 1001
#define IDS_APP_VERSION 1002
#define IDS_APP_DESCRIPTION 1003
#define IDS_CONFIG_FILE_NAME 1009
#define IDS_BACKGROUND_COLOR 1010
#define IDS_ACCENT_COLOR 1011
#define IDS_SECOND_ACCENT_COLOR 1012
#define IDS_MAKER_SHORT_NAME 1014
#define IDS_CLOUD_BASE_URL 1020
#define IDS_CLOUD_APP_ID 1021
#define IDS_CLOUD_SIGN_KEY 1022
#define IDS_CLOUD_CIPHER_KEY 1023
