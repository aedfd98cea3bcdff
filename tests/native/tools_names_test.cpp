/*
 * Runs tables of wide file names through HasExeExtension, StripExtension, LooksLikeInstaller and
 * IsPlainExeFileName and compares each answer with the expected one. Show turns a name into
 * printable text, so that a failing row names itself. The tests share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>

#include "cloud/tools/tool_names.h"

namespace {

std::string Show(const std::wstring& s) { return testing::PrintToString(s); }

// Case is ignored. "x.exe.txt" is judged by ".txt" and "x.exe." by ".", so both fail, while ".exe"
// passes although nothing stands before the dot.
TEST(ToolNames, ExeExtensionIsTheTextFromTheLastDot) {
    struct Case {
        const wchar_t* name;
        bool exe;
    } cases[] = {{L"x.exe", true},      {L"x.EXE", true},   {L"x.ExE", true}, {L".exe", true},
                 {L"x.exe.txt", false}, {L"x.exe ", false}, {L"xexe", false}, {L"", false},
                 {L"a.b.exe", true},    {L"x.exe.", false}, {L"x.ex", false}};
    for (const Case& c : cases) EXPECT_EQ(HasExeExtension(c.name), c.exe) << Show(c.name);
}

TEST(ToolNames, StripExtensionDropsOnlyTheLastPart) {
    EXPECT_EQ(StripExtension(L"a.b.exe"), L"a.b");
    EXPECT_EQ(StripExtension(L".exe"), L"");
    EXPECT_EQ(StripExtension(L"Tool"), L"Tool");
    EXPECT_EQ(StripExtension(L"工具 V1.2.exe"), L"工具 V1.2");
}

// Words such as "setup" and "install" match anywhere and in any case. A version needs digits on
// both sides of the dot, so "Tool V1.2.exe" matches but "Tool V2.exe" and "Tool V1..exe" do not.
TEST(ToolNames, InstallerLikeNames) {
    struct Case {
        const wchar_t* name;
        bool installer;
    } cases[] = {
        {L"Setup.exe", true},       {L"ABC_INSTALL.exe", true}, {L"软件安装.exe", true},
        {L"声卡驱动.exe", true},    {L"Tool V1.2.exe", true},   {L"abc_V10.3.1.exe", true},
        {L"Tool v0.1.exe", true},   {L"Tool V2.exe", false},    {L"Tool_V12.exe", false},
        {L"Vivid.exe", false},      {L"Recorder.exe", false},   {L"Tool V1.x.exe", false},
        {L"Tool Vx.2.exe", false},  {L"Tool V12.exe", false},   {L"Tool V1..exe", false},
        {L"v1.2", false},  // the stem is "v1": the extension is not part of the version
        {L"Uninstaller.exe", true}, {L"mysetupper.exe", true},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeInstaller(c.name), c.installer) << Show(c.name);
}

// Device names are judged by the text before the first dot, so "aux.tar.exe" fails; "com10.exe"
// passes because its number has two digits.
TEST(ToolNames, OnlyPlainExeNamesMayBecomeFiles) {
    struct Case {
        const wchar_t* name;
        bool plain;
    } cases[] = {
        {L"Recorder.exe", true}, {L"录音工具 V1.2.EXE", true}, {L"a.b.exe", true},      {L".exe", false},
        {L"tool.txt", false},    {L"..\\evil.exe", false},     {L"../evil.exe", false}, {L"sub\\tool.exe", false},
        {L"C:tool.exe", false},  {L"a..exe", false},           {L"con.exe", false},     {L"NUL.exe", false},
        {L"Com1.exe", false},    {L"lpt9.exe", false},         {L"aux.tar.exe", false}, {L"com10.exe", true},
        {L"console.exe", true},  {L" tool.exe", false},        {L"to\"ol.exe", false},  {L"to*ol.exe", false},
        {L"to?ol.exe", false},   {L"a|b.exe", false},          {L"a<b.exe", false},     {L"tab\t.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainExeFileName(c.name), c.plain) << Show(c.name);
}

}  // namespace
