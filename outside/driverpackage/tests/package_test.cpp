// The self-extracting driver package as a download runs it: its switches unpack the driver's
// package into the folder given, as cabextract unpacks the cabinet it carries; a package whose
// cabinet has one byte changed unpacks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

namespace {

// The programs and the package are built beside this test program.
const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();

// The package as downloaded onto the machine; the offset and length of the cabinet it carries.
struct Downloaded {
    fs::path program;
    size_t cabinetAt = 0, cabinetBytes = 0;
};

Downloaded download() {
    Downloaded d;
    d.program = plat::hostPath(u"C:\\Downloads\\m714e_driver.exe");
    fs::create_directories(d.program.parent_path());
    fs::copy_file(kBin / "m714e-driver-package", d.program, fs::copy_options::overwrite_existing);
    const std::string image = slurp(d.program);
    EXPECT_EQ(image.substr(image.size() - 8), "M714ESFX");
    for (int i = 7; i >= 0; --i) d.cabinetBytes = (d.cabinetBytes << 8) | static_cast<unsigned char>(image[image.size() - 24 + size_t(i)]);
    d.cabinetAt = image.size() - 24 - d.cabinetBytes;
    return d;
}

Outcome run(const fs::path& program, const std::string& arguments) {
    return runCommand("'" + program.string() + "' " + arguments);
}

TEST(DriverPackageProgram, UnpacksWhatItCarriesAsCabextractDoes) {
    const Downloaded d = download();
    const std::string image = slurp(d.program);
    const fs::path carried = plat::hostPath(u"C:\\carried.cab"), theirs = plat::hostPath(u"C:\\theirs");
    m714e::test::put(carried, image.substr(d.cabinetAt, d.cabinetBytes));
    fs::create_directories(theirs);
    ASSERT_EQ(runCommand("cabextract -q -d '" + theirs.string() + "' '" + carried.string() + "'").status, 0);

    const Outcome r = run(d.program, "/Q /T:'C:\\Unpacked'");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path unpacked = plat::hostPath(u"C:\\Unpacked");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(unpacked)) {
        ++files;
        EXPECT_TRUE(slurp(entry.path()) == slurp(theirs / entry.path().filename())) << entry.path();
    }
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(slurp(unpacked / "m714e.cab") == slurp(kBin / "m714e-driver" / "m714e.cab"));
    EXPECT_TRUE(slurp(unpacked / "m714e.inf") == slurp(kBin / "m714e-driver" / "m714e.inf"));
    EXPECT_TRUE(m714e::test::notOwnerOnly(unpacked).empty());
}

TEST(DriverPackageProgram, ADamagedCabinetUnpacksNothing) {
    const Downloaded d = download();
    std::string image = slurp(d.program);
    image[d.cabinetAt + d.cabinetBytes / 2] ^= 0x20;
    m714e::test::put(d.program, image);
    fs::permissions(d.program, fs::perms::owner_all);
    const Outcome r = run(d.program, "/Q /T:'C:\\Unpacked'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    const fs::path unpacked = plat::hostPath(u"C:\\Unpacked");
    EXPECT_TRUE(!fs::exists(unpacked) || fs::is_empty(unpacked));
    EXPECT_EQ(run(d.program, "/X").status, 2);
    EXPECT_EQ(run(d.program, "--help").status, 0);
}

}  // namespace
