// libFuzzer entry of the resource compiler: the input is one resource script, compiled as rcc
// compiles it (preprocessed, tokenized, parsed, its string tables finished and its directory
// built), alone in a folder of its own. A script rcc cannot compile ends in rc::Error, its one
// report; anything else that escapes is a fault (scripts/fuzz-rc.sh).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz_folder.h"
#include "rc_error.h"
#include "rc_files.h"
#include "rc_lexer.h"
#include "rc_model.h"
#include "rc_parser.h"
#include "rc_preprocessor.h"
#include "win/resdir.h"

namespace {

const std::filesystem::path& folder() { return m714e::test::fuzzFolder("rc_fuzz"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A script may name any file to include or to take a resource from; the fuzzer is kept to
    // the script's own folder, away from endless device files.
    for (std::string_view away : {"/dev", "/proc", "/sys", ".."})
        if (text.find(away) != std::string_view::npos) return 0;
    const std::filesystem::path script = folder() / "fuzz.rc";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    try {
        rc::ResourceSet resources;
        rc::ResourceFiles files{{folder()}, {}};
        rc::Preprocessor pp({folder()});
        pp.define("RC_INVOKED", "1");
        pp.run(script);
        rc::parseScript(rc::tokenize(pp.lines()), pp.defines(), 0x0409, files, resources);
        resources.finishStringTables();
        const std::vector<uint8_t> blob = rc::buildDirectory(resources.resources());
        // The directory holds its header and says its own size.
        plat::res::Header head;
        if (blob.size() < sizeof head) __builtin_trap();
        std::memcpy(&head, blob.data(), sizeof head);
        if (head.blobSize != blob.size()) __builtin_trap();
    } catch (const rc::Error&) {
    }
    return 0;
}
