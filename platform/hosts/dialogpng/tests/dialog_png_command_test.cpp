// The dialog picture command on a resource-only module: the PNG it writes opens in PIL at the
// template's size in pixels, in the language asked, and a dialog the module lacks is an error.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "picture_check.h"
#include "plat_ui.h"
#include "win/plat.h"
#include "test_command.h"

namespace fs = std::filesystem;

namespace {

using m714e::test::Outcome;
using m714e::test::runCommand;

Outcome run(const std::string& args) { return runCommand(std::string(M714E_DIALOG_PNG_EXE) + " " + args); }

// "width height mode" of the picture as PIL reads it.
std::string pilSays(const fs::path& png) {
    return runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                      "im.load(); print(im.format, im.size[0], im.size[1], im.mode)\" " +
                      png.string())
        .out;
}

enum class Frame { none, dialog };

// The pixels of a template's size in dialog units of its font at 96 dpi, and for a top-level
// dialog its modal frame on each side and the caption above.
std::string pixelsOf(int cx, int cy, const char16_t* face, int points, Frame frame) {
    const plat::ui::FontMeasure m = plat::ui::measureFont(face, -MulDiv(points, 96, 72), 400, false);
    int width = MulDiv(cx, m.averageWidth, 4), height = MulDiv(cy, m.height, 8);
    if (frame == Frame::dialog) {
        width += 2 * GetSystemMetrics(SM_CXDLGFRAME);
        height += 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    }
    return std::to_string(width) + " " + std::to_string(height);
}

class DialogPng : public ::testing::Test {
protected:
    fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "out";
    void SetUp() override { fs::create_directories(out); }
};

}  // namespace

TEST_F(DialogPng, WritesTheTemplateAtItsSizeInTheLanguageAsked) {
    const struct {
        std::string args;
        std::string size;
    } cases[] = {
        {"100", pixelsOf(160, 80, u"MS Shell Dlg", 8, Frame::dialog)},
        {"'#100'", pixelsOf(160, 80, u"MS Shell Dlg", 8, Frame::dialog)},
        {"100 0x0409", pixelsOf(160, 80, u"MS Shell Dlg", 8, Frame::dialog)},
        {"100 1041", pixelsOf(200, 80, u"MS UI Gothic", 9, Frame::dialog)},
        {"page", pixelsOf(100, 40, u"MS Shell Dlg", 8, Frame::none)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path png = out / ("d" + std::to_string(n++) + ".png");
        const std::string dialog = c.args.substr(0, c.args.find(' '));
        const std::string language = c.args.find(' ') == std::string::npos ? "" : c.args.substr(c.args.find(' '));
        const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + " " + dialog + " " + png.string() + language);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(png.string()), std::string::npos);
        EXPECT_EQ(pilSays(png), "PNG " + c.size + " RGB\n");
        EXPECT_EQ(fs::status(png).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The machine got the fonts the picture's text is drawn with.
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts/DejaVuSans.ttf"));
}

TEST_F(DialogPng, WhatCannotBeShownIsAnErrorAndWritesNothing) {
    const fs::path png = out / "none.png";
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {std::string(M714E_DIALOG_FIXTURE) + " 999 " + png.string(), 1, "no dialog 999"},
        {"/nowhere/none.dll 100 " + png.string(), 1, "could not be loaded"},
        {std::string(M714E_DIALOG_FIXTURE) + " 100 " + png.string() + " english", 2, "not a language"},
        {std::string(M714E_DIALOG_FIXTURE) + " 100", 2, "usage"},
        {std::string(M714E_DIALOG_FIXTURE) + " 100 " + png.string() + " --procedure NoSuchProc", 1,
         "exports no NoSuchProc"},
        {std::string(M714E_DIALOG_FIXTURE) + " 100 " + png.string() + " --procedure '#7'", 1, "exports no #7"},
        {std::string(M714E_DIALOG_FIXTURE) + " 100 " + (out / "missing/x.png").string(), 1, "could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(png));
    }
    EXPECT_EQ(run("--help").status, 0);
}

namespace {

INT_PTR CALLBACK quietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

}  // namespace

// The command's picture and the layer's own of the same dialog, made here from the module, show
// the frame and caption where the live window's WM_NCHITTEST finds them and its client where
// ClientToScreen puts it.
TEST_F(DialogPng, TheFrameAndCaptionAreDrawnWhereTheWindowIsHit) {
    const fs::path command = out / "framed_command.png", layer = out / "framed_layer.png";
    const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + " 101 " + command.string());
    ASSERT_EQ(r.status, 0) << r.err;
    HMODULE module = LoadLibraryExW(plat::fromUtf8(M714E_DIALOG_FIXTURE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HWND dlg = CreateDialogParamW(module, MAKEINTRESOURCEW(101), nullptr, quietDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(plat::ui::renderWindowPng(dlg, layer.string()));
    // The window is the template's client grown by the modal frame on each side and the caption.
    RECT place{}, client{};
    ASSERT_TRUE(GetWindowRect(dlg, &place));
    ASSERT_TRUE(GetClientRect(dlg, &client));
    const int frame = GetSystemMetrics(SM_CXDLGFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(place.right - place.left, client.right + 2 * frame);
    EXPECT_EQ(place.bottom - place.top, client.bottom + 2 * frame + caption);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(dlg, &origin));
    EXPECT_EQ(origin.x, place.left + frame);
    EXPECT_EQ(origin.y, place.top + frame + caption);
    // Every part the checker looks for is hit somewhere, the client in its middle.
    for (LRESULT hit : {HTCAPTION, HTCLOSE, HTHELP}) {
        const RECT box = uitest::hitBox(dlg, hit);
        EXPECT_LT(box.left, box.right) << "nothing is hit as " << hit;
    }
    EXPECT_EQ(SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(origin.x + client.right / 2, origin.y + client.bottom / 2)),
              HTCLIENT);
    EXPECT_EQ(SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(place.left, place.top + caption)), HTBORDER);
    EXPECT_EQ(SendMessageW(dlg, WM_NCHITTEST, 0, MAKELPARAM(place.right, place.bottom)), HTNOWHERE);
    const std::string manifest = uitest::frameManifest(dlg, {command.string(), layer.string()}, true);
    EXPECT_EQ(uitest::pictureVerdict(M714E_FRAME_CHECK, manifest, (out / "frame.json").string()), "ok\n") << manifest;
    ASSERT_TRUE(DestroyWindow(dlg));
    FreeLibrary(module);
}

// The dialog picture check: the command writes the manifest from the live dialog and PIL checks
// it; a sound dialog passes, a word too long for its static and a button over a label fail,
// naming the control.
TEST_F(DialogPng, ThePictureCheckPassesASoundDialogAndNamesTheControlOfAFault) {
    const struct {
        const char* dialog;
        const char* says;  // null: passes
    } cases[] = {
        {"100", nullptr},
        {"101", nullptr},
        {"102", "Static 1040 'Unbreakablewordhere': the text needs"},
        {"103", "Static 1050 'Hidden label': its text is under Button 1051 'Over'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        const fs::path png = out / (std::string("checked_") + c.dialog + ".png");
        const fs::path manifest = out / (std::string("checked_") + c.dialog + ".json");
        const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + " " + c.dialog + " " + png.string() + " --manifest " +
                              manifest.string());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string said = runCommand("/usr/bin/python3 " M714E_WINDOW_CHECK " " + manifest.string() + " 2>&1").out;
        if (!c.says) {
            EXPECT_EQ(said, "ok\n");
        } else {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_EQ(said.find("ok\n"), std::string::npos) << said;
        }
    }
}

namespace {

// The caption of the check box at (x, y) dialog units of a modal-frame template in the face and
// size, as the picture places it: inside the frame and below the caption bar, right of the
// 13-pixel mark and its 4-pixel gap.
std::string captionRect(int x, int y, int cx, int cy, const char16_t* face, int points) {
    const plat::ui::FontMeasure m = plat::ui::measureFont(face, -MulDiv(points, 96, 72), 400, false);
    const int dx = GetSystemMetrics(SM_CXDLGFRAME), dy = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const int left = dx + MulDiv(x, m.averageWidth, 4), top = dy + MulDiv(y, m.height, 8);
    return std::to_string(left + 17) + "," + std::to_string(top) + "," +
           std::to_string(dx + MulDiv(x + cx, m.averageWidth, 4)) + "," + std::to_string(dy + MulDiv(y + cy, m.height, 8));
}

}  // namespace

TEST_F(DialogPng, JapaneseTextIsDrawnInTheJapaneseFaceNotAsBoxes) {
    // The Japanese template's face stands for the machine's CJK font, whose glyphs measure it.
    EXPECT_EQ(plat::ui::substituteFontFace(u"MS UI Gothic"), u"VL PGothic");
    EXPECT_EQ(plat::ui::substituteFontFace(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"), u"VL Gothic");  // its own name
    ASSERT_FALSE(plat::ui::installedFontFile(u"MS UI Gothic", 400, false).empty()) << "scripts/install-deps";
    const fs::path png = out / "japanese.png";
    const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + " 100 " + png.string() + " 1041");
    ASSERT_EQ(r.status, 0) << r.err;
    // "両面", the check box's caption at (7, 7) 80 x 10.
    const Outcome pil = runCommand(std::string("/usr/bin/python3 ") + M714E_CJK_CHECK + " " + png.string() + " " +
                                   captionRect(7, 7, 80, 10, u"MS UI Gothic", 9) + " 2");
    EXPECT_EQ(pil.out, "ok\n") << pil.err;
    // The checker is no rubber stamp: two missing-glyph boxes, as the picture showed before the
    // machine had a CJK font, fail it.
    const fs::path boxes = out / "boxes.png";
    ASSERT_EQ(runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image, ImageDraw; im = Image.new('RGB', (60, 20), "
                         "(240, 240, 240)); d = ImageDraw.Draw(im); d.rectangle((2, 3, 9, 15), outline=(0, 0, 0)); "
                         "d.rectangle((12, 3, 19, 15), outline=(0, 0, 0)); im.save(sys.argv[1])\" " + boxes.string())
                  .status,
              0);
    const Outcome tofu = runCommand(std::string("/usr/bin/python3 ") + M714E_CJK_CHECK + " " + boxes.string() + " 0,0,60,20 2");
    EXPECT_NE(tofu.status, 0);
    EXPECT_NE(tofu.out.find("hollow box"), std::string::npos) << tofu.out;
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts/VL-PGothic-Regular.ttf"));
}

TEST_F(DialogPng, ListTellsEveryDialogOfTheModuleWithItsLanguageAndCaption) {
    const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + " --list");
    ASSERT_EQ(r.status, 0) << r.err;
    // Names before ids, as Windows enumerates them; each language of a template on its own line.
    EXPECT_EQ(r.out, "PAGE\t0x0409\t\n100\t0x0409\tPaper\n100\t0x0411\t\xE7\x94\xA8\xE7\xB4\x99\n"
                     "101\t0x0409\tFrame and caption\n102\t0x0409\tToo long\n103\t0x0409\tCovered\n");
    const Outcome none = run("/nowhere/none.dll --list");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("could not be loaded"), std::string::npos) << none.err;
}

TEST_F(DialogPng, SheetDrawsAPropertySheetOfThePagesNamed) {
    // "width height mode" of a picture as PIL reads it, and the pixels PIL reads in a box.
    const auto pil = [](const fs::path& png, const char* what) {
        return runCommand(std::string("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                      "im.load(); ") +
                          what + "\" " + png.string())
            .out;
    };
    const fs::path first = out / "first.png", second = out / "second.png";
    const Outcome a = run(std::string(M714E_DIALOG_FIXTURE) + " --sheet PAGE,100 " + first.string());
    ASSERT_EQ(a.status, 0) << a.err;
    const Outcome b = run(std::string(M714E_DIALOG_FIXTURE) + " --sheet '#100',page " + second.string() + " 0x0409");
    ASSERT_EQ(b.status, 0) << b.err;
    // The sheet holds its largest page, whichever is first: both are of the size it says.
    const std::string size = pil(first, "print(im.format, im.size[0], im.size[1], im.mode)");
    EXPECT_EQ(pil(second, "print(im.format, im.size[0], im.size[1], im.mode)"), size);
    std::string w, h, rest;
    {
        std::istringstream in(size);
        in >> rest >> w >> h;
    }
    EXPECT_NE(a.out.find(first.string() + ": " + w + " x " + h + " pixels"), std::string::npos) << a.out << size;
    // What shows is the first page, so the pictures differ.
    const std::string diff = runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image, ImageChops; "
                                        "a, b = (Image.open(p).convert('RGB') for p in sys.argv[1:]); "
                                        "print(ImageChops.difference(a, b).getbbox())\" " +
                                        first.string() + " " + second.string())
                                 .out;
    EXPECT_NE(diff, "None\n") << "the same picture for either first page";
    // A page the module lacks, or no pages, is said so.
    const struct {
        std::string args;
        int status;
        const char* says;
    } bad[] = {
        {" --sheet 100,999 " + (out / "x.png").string(), 1, "no dialog 999"},
        {" --sheet 100,,PAGE " + (out / "x.png").string(), 2, "usage"},
        {" --sheet 100", 2, "usage"},
        {" --sheet 100 " + (out / "x.png").string() + " english", 2, "not a language"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(std::string(M714E_DIALOG_FIXTURE) + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out / "x.png"));
}
