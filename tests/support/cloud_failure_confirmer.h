// For tests of the real program: the start-up query has no server in the test
// build, and its failure box is confirmed as a user would, so start-up goes on.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

namespace testing_support {

// Confirms every "云端更新检查" box while it lives.
class CloudFailureConfirmer {
public:
    CloudFailureConfirmer()
        : thread_([this] {
              while (!stop_) {
                  if (HWND box = FindWindowW(L"#32770", L"云端更新检查"))
                      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                  Sleep(50);
              }
          }) {}
    ~CloudFailureConfirmer() {
        stop_ = true;
        thread_.join();
    }
    CloudFailureConfirmer(const CloudFailureConfirmer&) = delete;
    CloudFailureConfirmer& operator=(const CloudFailureConfirmer&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support
