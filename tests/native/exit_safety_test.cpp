// What detached workers read (the identity strings, the cloud information and
// the apply script's text) is still intact after every ordinary static object
// of the process has been destroyed at exit, so a worker that is still running
// then never reads freed memory. The check runs in the destructor of an object
// made before all ordinary static objects, hence destroyed after them; a
// destroyed string is a use after free that the sanitizers of this build
// report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cloud/cloud_info.h"
#include "cloud/update_script.h"
#include "core/app_identity.h"

namespace {

bool Armed = false;  // set by the test; the check runs only after it ran

// Reads every character: a freed text is a use after free.
bool Holds(const std::wstring& text) { return text == std::wstring(200, L'v'); }

bool Intact() {
    for (const std::wstring* text : {&AppName, &AppVersion, &AppDescription, &CloudBaseUrl, &CloudAppId, &CloudSignKey,
                                     &CloudCipherKey, &MakerShortName, &ConfigFileName})
        if (!Holds(*text)) return false;
    return Holds(GlobalCloudInfo.updatePackageUrl) && GlobalCloudInfo.toolsEnabled &&
           ApplyScriptText().compare(0, 11, "@echo off\r\n") == 0;
}

struct CheckedAtExit {
    ~CheckedAtExit() {
        if (!Armed) return;
        if (!Intact()) {
            std::fputs("worker data destroyed at exit\n", stderr);
            std::_Exit(1);
        }
        std::fputs("worker data intact at exit\n", stderr);
    }
};

// Priority 101 comes before every object without a priority.
__attribute__((init_priority(101))) CheckedAtExit ExitCheck;

TEST(ExitSafety, WorkerDataOutlivesStaticDestruction) {
    // Longer than any short-string buffer: the texts live on the heap.
    for (std::wstring* text : {&AppName, &AppVersion, &AppDescription, &CloudBaseUrl, &CloudAppId, &CloudSignKey,
                               &CloudCipherKey, &MakerShortName, &ConfigFileName})
        *text = std::wstring(200, L'v');
    GlobalCloudInfo.updatePackageUrl = std::wstring(200, L'v');
    GlobalCloudInfo.toolsEnabled = true;
    ASSERT_TRUE(Intact());
    Armed = true;
}

}  // namespace
