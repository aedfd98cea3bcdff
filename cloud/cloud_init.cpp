#include "cloud/cloud_init.h"

// Not answered yet: start-up goes on when CloudInitTimeoutTimer fires.
void StartCloudInit(HWND) {}
