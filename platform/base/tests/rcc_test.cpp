// rcc on scripts it must refuse: a clear "file(line): error:" message, a failing exit status
// and no output file. And the dependency file a build uses to recompile after a header change.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "test_python.h"

namespace {

namespace fs = std::filesystem;

class Rcc : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(std::getenv("M714E_HOST_ROOT")) / "rcc";
        fs::create_directories(dir_);
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

    // Runs rcc on script.rc; returns its exit status and leaves its messages in errors_.
    int run(const std::string& script) {
        write("script.rc", script);
        const std::string command = std::string(RCC_PATH) + " -o '" + (dir_ / "out.cpp").string() + "' -d '" +
                                    (dir_ / "out.d").string() + "' '" + (dir_ / "script.rc").string() + "' 2>'" +
                                    (dir_ / "errors.txt").string() + "'";
        const int status = m714e::test::shell(command);
        std::ifstream in(dir_ / "errors.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors_ = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string errors_;
};

TEST_F(Rcc, RefusesBadScriptsWithALocatedMessage) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"STRINGTABLE\nBEGIN\n IDS_NOPE \"x\"\nEND\n", 3, "undefined name 'IDS_NOPE'"},
        {"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 3, "duplicate string id 1"},
        {"STRINGTABLE BEGIN\n 1 \"open\nEND\n", 2, "unterminated string"},
        {"#include \"missing.h\"\n", 1, "cannot find include file missing.h"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\nEND\n", 1, "expected a resource statement"},
        {"#define A (A + 1)\nSTRINGTABLE BEGIN A \"x\" END\n", 2, "expands into itself"},
        {"#define F(x) x\nSTRINGTABLE BEGIN F(1) \"x\" END\n", 2, "takes arguments"},
        {"#define EMPTY\nSTRINGTABLE BEGIN EMPTY \"x\" END\n", 2, "has no value"},
        {"\n#else\n", 2, "#else without #if"},
        {"#ifdef X\n", 1, "#if without #endif"},
        {"#if 1\n#endif\n", 1, "not supported"},
        {"STRINGTABLE BEGIN 1 \"x\"\n", 1, "STRINGTABLE without END"},
        {"STRINGTABLE BEGIN 1 \"\xff\" END\n", 1, "not valid UTF-8"},
        {"STRINGTABLE BEGIN 1 \"\\x\" END\n", 1, "\\x needs hexadecimal digits"},
        {"STRINGTABLE BEGIN 0x10000 \"x\" END\n", 1, "out of range"},
        {"STRINGTABLE BEGIN 99999999999 \"x\" END\n", 1, "number out of range"},
        {"LANGUAGE 0x400, 1\n", 1, "LANGUAGE value out of range"},
        {"LANGUAGE 9\n", 1, "LANGUAGE needs a language and a sublanguage"},
        {"STRINGTABLE BEGIN 1 2 END\n", 1, "expected a string"},
        {"/* open\n", 1, "unterminated comment"},
        {"1 260 BEGIN 70000 END\n", 1, "needs the L suffix"},
        {"1 260 BEGIN \"\xe6\x97\xa5\" END\n", 1, "holds only bytes"},
        {"1 0x10000 BEGIN END\n", 1, "resource type 65536 out of range"},
        {"1 260 BEGIN 1\n", 1, "resource data without END"},
        {"1 260 { 1 }\n2 260 { }\n1 260 { 2 }\n", 3, "duplicate resource"},
        {"#bogus\n", 1, "unknown directive #bogus"},
        {"1 DIALOGEX 0, 0, 10\nBEGIN\nEND\n", 2, "expected ',' but found 'BEGIN'"},
        {"1 DIALOGEX 0, 0, 1, 1\nBEGIN\n BOGUS 1\nEND\n", 3, "expected a control statement"},
        {"1 DIALOGEX 0, 0, 1, 1\nBEGIN\n LTEXT \"a\", 1, 70000, 1, 1, 1\nEND\n", 3, "coordinate 70000 out of range"},
        {"1 DIALOGEX 0, 0, 1, 1\nCAPTION 5\nBEGIN\nEND\n", 2, "expected a caption"},
        {"1 DIALOGEX 0, 0, 1, 1\nBEGIN\n", 1, "DIALOGEX without END"},
        {"1 MENU\nBEGIN\n MENUITEM \"a\"\nEND\n", 4, "expected ','"},
        {"1 MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n END\nEND\n", 5, "a POPUP needs at least one item"},
        {"1 MENU\nBEGIN\n LTEXT \"a\", 1\nEND\n", 3, "expected MENUITEM or POPUP"},
        {"1 MENUEX\nBEGIN\n MENUITEM \"a\", 1\n", 1, "MENUEX without END"},
        {"1 BITMAP \"missing.bmp\"\n", 1, "cannot find resource file missing.bmp"},
        {"1 BITMAP \"script.rc\"\n", 1, "not a bitmap file"},
        {"1 ICON \"script.rc\"\n", 1, "not an icon file"},
        {"1 ICON 5\n", 1, "expected a file name"},
        {"name RCDATA { 1 }\nNAME RCDATA { 2 }\n", 2, "duplicate resource NAME"},
        {"1 ACCELERATORS\nBEGIN\n \"a\", 1, VIRTKEY, CTRL\nEND\n", 3, "unknown accelerator option 'CTRL'"},
        {"1 ACCELERATORS\nBEGIN\n \"a\", 1, CONTROL\nEND\n", 3, "ALT, SHIFT and CONTROL need VIRTKEY"},
        {"1 ACCELERATORS\nBEGIN\n \"ab\", 1\nEND\n", 3, "one character or ^ and a letter"},
        {"1 ACCELERATORS\nBEGIN\n 0x75, 1\n", 1, "ACCELERATORS without END"},
        {"1 ACCELERATORS\nBEGIN\nEND\n", 1, "needs at least one key"},
        {"1 TOOLBAR 16, 15\nBEGIN\n BUTTON 1\n LTEXT 2\nEND\n", 4, "expected BUTTON or SEPARATOR"},
        {"1 TOOLBAR 16\nBEGIN\nEND\n", 2, "expected ','"},
        {"1 TOOLBAR 16, 15\nBEGIN\n BUTTON 0\nEND\n", 3, "toolbar button id 0 out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(dir_ / "out.cpp");
        EXPECT_EQ(run(c.script), 1);
        EXPECT_NE(errors_.find("script.rc(" + std::to_string(c.line) + "): error: "), std::string::npos) << errors_;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp")) << "no output from a failed run";
        EXPECT_FALSE(fs::exists(dir_ / "out.cpp.tmp"));
    }
}

TEST_F(Rcc, DependencyFileNamesEveryHeaderRead) {
    write("ids.h", "#include \"more.h\"\n#define IDS_A 1\n");
    write("more.h", "#pragma once\n#define IDS_B 2\n");
    ASSERT_EQ(run("#include \"ids.h\"\n#include \"more.h\"\n#include <windows.h>\n"
                  "STRINGTABLE BEGIN IDS_A \"a\" IDS_B \"b\" END\n"),
              0)
        << errors_;
    std::ifstream in(dir_ / "out.d");
    std::stringstream deps;
    deps << in.rdbuf();
    const std::string text = deps.str();
    EXPECT_EQ(text.rfind((dir_ / "out.cpp").string() + ":", 0), 0u) << text;
    for (const char* file : {"script.rc", "ids.h", "more.h"})
        EXPECT_NE(text.find((dir_ / file).string()), std::string::npos) << file << " in " << text;
    EXPECT_TRUE(fs::exists(dir_ / "out.cpp"));
}

}  // namespace
