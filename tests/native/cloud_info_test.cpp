// Version comparison and the start-up answer's flag.
#include "cloud/cloud_info.h"

#include <gtest/gtest.h>

// The expected value is the sign of a against b, decided by the first part that differs. Parts
// missing at the end count as 0, which makes 3.2 equal to 3.2.0 but lower than 3.2.1.
TEST(CompareVersions, AgainstLocalVersionAndMore) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {L"3.2", L"3.10", -1},  // parts are numbers: 10 > 2
        {L"3.2", L"3.2.0", 0}, {L"3.2", L"3.2.1", -1},
        {L"3.2", L"4", -1},    {L"3.2", L"v3.3", 1},  // "v3" counts 0
        {L"3.2", L"3.2a", 0},                         // "2a" counts 2
        {L"3.2", L"3.2", 0},   {L"3.2", L"3.1.9", 1},
        {L"3.2", L"", 1},      {L"", L"", 0},
        {L"3.2", L"3..2", 1},                                            // an empty part counts 0
        {L"3.2", L" 3.2", 0},                                            // leading white space skipped
        {L"3.2", L"3.-1", 1},  {L"3.2", L"3.99999999999999999999", -1},  // saturates instead of overflowing
        {L"3.10", L"3.2", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.b;
}

TEST(JsonBool, ToolsFlagForms) {
    struct Case {
        const char* json;
        bool expected;
    };
    // The flag is true for 1 or true, bare or quoted, and for a quoted y; the quoted words may be
    // in either case. The text between the colon and the comma or brace has to match exactly, so a
    // blank before the value or a line break after it turns the flag off.
    const Case cases[] = {
        {R"({"duoji_storage_state":1})", true},
        {R"({"duoji_storage_state":"1"})", true},
        {R"({"duoji_storage_state":true,"x":0})", true},
        {R"({"duoji_storage_state":"true"})", true},
        {R"({"duoji_storage_state":"Y"})", true},
        {R"({"duoji_storage_state":"y"})", true},
        {R"({"duoji_storage_state":"TRUE"})", true},
        {R"({"duoji_storage_state":"True"})", true},
        {R"({"duoji_storage_state":0})", false},
        {R"({"duoji_storage_state":"false"})", false},
        {R"({"duoji_storage_state":"yes"})", false},
        {R"({"duoji_storage_state": 1})", false},  // blank after the colon
        {R"({"duoji_storage_state": "1"})", false},
        {R"({"duoji_storage_state":1
})",
         false},
        {R"({"other":1})", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonBool(c.json, "duoji_storage_state"), c.expected) << c.json;
}

TEST(CloudInitRecords, DefaultsAreEmptyAndFalse) {
    const CloudInitResult r;
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.updateAvailable);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.info.latestVersion.empty());
    EXPECT_FALSE(r.info.toolsEnabled);
    // This reads the process-wide object rather than a fresh one, so it holds only while no test
    // run earlier in the same process has filled serviceUrl.
    EXPECT_TRUE(GlobalCloudInfo.serviceUrl.empty());
}
