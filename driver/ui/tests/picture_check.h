// A window's picture through the test API and the picture check's verdict on it, with the
// screen's face installed in the machine's font folder so that texts have their ink.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plat_ui_testing.h"
#include "test_python.h"

namespace picture_check {

// The host root, where the pictures go.
inline std::filesystem::path installScreenFont(const std::filesystem::path& fontDir) {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    fs::copy_file(fontDir / "DejaVuSans.ttf", fonts / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    return root;
}

// "ok\n" when the picture of the window drawn to `name`.png passes `check`.
inline std::string pictureVerdict(HWND window, const std::string& name, const std::string& check) {
    const std::filesystem::path root = std::getenv("M714E_HOST_ROOT");
    const std::string image = (root / (name + ".png")).string(), manifest = (root / (name + ".json")).string();
    if (!plat::ui::testing::writePictureManifest(window, image, manifest)) return "no picture";
    return m714e::test::capture("/usr/bin/python3 " + check + " " + manifest).out;
}

}  // namespace picture_check
