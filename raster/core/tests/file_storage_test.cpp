// The file storages: open failures, truncation, zero-filled skips, positioning, buffer resizing
// and reading back; the bytes of written files are checked by cmp and python3.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "FileInputStorage.h"
#include "FileOutputStorage.h"
#include "OutputStorageBuffer.h"
#include "message_capture.h"
#include "storage_fixtures.h"
#include "test_python.h"

namespace {

// Runs a python3 check that gets the file's bytes as `d`; true when it passes.
bool python_check(const std::string& path, const std::string& condition) {
    std::string command = "/usr/bin/python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); sys.exit(0 if (" +
                          condition + ") else 1)\" '" + path + "'";
    return m714e::test::shell(command) == 0;
}

bool same_file(const std::string& a, const std::string& b) {
    return m714e::test::shell("cmp -s '" + a + "' '" + b + "'") == 0;
}

TEST(FileOutputStorageTest, MissingFolderThrowsFileOpenError) {
    try {
        FileOutputStorage out(scratch_path("no-such-folder/x.bin"));
        ADD_FAILURE() << "opened";
    } catch (const FileBase::file_open_error& e) {
        EXPECT_STREQ(e.what(), "FileOutputStorage::FileOutputStorage()");
    }
}

TEST(FileOutputStorageTest, TruncatesAnExistingFile) {
    std::string path = scratch_path("old.bin");
    write_file(path, pattern(50));
    FileOutputStorage out(path.c_str());
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(out.name(), path);
    out.close();
    EXPECT_TRUE(out.is_closed());
    EXPECT_TRUE(python_check(path, "len(d) == 0"));
}

// The same skips through both file storages: past the end of an empty file, and over
// existing bytes, which must stay.
TEST(FileOutputStorageTest, SkipExtendsWithZerosAndKeepsExistingBytes) {
    for (bool buffered : {false, true}) {
        std::string path = scratch_path(buffered ? "skip-buffered.bin" : "skip.bin");
        {
            std::unique_ptr<OutputStorage> out;
            if (buffered)
                out = std::make_unique<BufferedFileOutputStorage>(std::fopen(path.c_str(), "w+b"));
            else
                out = std::make_unique<FileOutputStorage>(path);
            EXPECT_EQ(out->skip(5), 5);
            EXPECT_EQ(out->size(), 5);
            EXPECT_EQ(out->write("ABCDEFGH", 8), 8);
            out->seek(6);
            EXPECT_EQ(out->skip(3), 3);
            EXPECT_EQ(out->tell(), 9);
            EXPECT_EQ(out->skip(6), 6);
            EXPECT_EQ(out->size(), 15);
        }
        EXPECT_TRUE(python_check(path, "d == bytes(5) + b'ABCDEFGH' + bytes(2)")) << buffered;
    }
}

TEST(FileStorageTest, WrittenFileMatchesTheModelByteForByte) {
    for (int variant = 0; variant < 3; ++variant) {
        std::string path = scratch_path("model-" + std::to_string(variant) + ".bin");
        std::string expected = path + ".expected";
        OutputModel model;
        {
            std::unique_ptr<OutputStorage> file;
            if (variant == 2) {
                auto stdio = std::make_unique<BufferedFileOutputStorage>(std::fopen(path.c_str(), "wb"));
                EXPECT_EQ(stdio->set_buffer_size(16), 16);
                file = std::move(stdio);
            } else {
                file = std::make_unique<FileOutputStorage>(path);
            }
            std::unique_ptr<OutputStorageBuffer> buffer;
            OutputStorage* top = file.get();
            if (variant == 1) top = (buffer = std::make_unique<OutputStorageBuffer>(file.get(), 6)).get();
            auto size = [top] {
                if (auto* b = dynamic_cast<OutputStorageBuffer*>(top)) return b->flushed_size();
                return top->size();
            };
            model = check_output_against_model(*top, {}, 40 + variant, 300, size);
        }
        write_file(expected, model.data);
        EXPECT_TRUE(same_file(path, expected)) << "variant " << variant;
    }
}

TEST(FileStorageTest, MovesClampToTheFile) {
    std::string path = scratch_path("move.bin");
    FileOutputStorage out(path);
    out.write("0123456789", 10);
    EXPECT_EQ(out.move(-100), -10);
    EXPECT_EQ(out.tell(), 0);
    EXPECT_EQ(out.move(100), 10);
    EXPECT_EQ(out.move(0), 0);
}

TEST(FileInputStorageTest, ShortReadAtTheEndIsNotAnError) {
    std::string path = scratch_path("forty.bin");
    write_file(path, pattern(100));
    MessageCapture capture;
    FileInputStorage in;
    ASSERT_TRUE(in.open(path));
    in.seek(60);
    unsigned char got[100];
    EXPECT_EQ(in.read(got, 100), 40);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(in.name(), path);
}

TEST(FileInputStorageTest, SeeksFromTheEnd) {
    std::string path = scratch_path("ten.bin");
    write_file(path, pattern(10));
    FileInputStorage in;
    ASSERT_TRUE(in.open(path));
    EXPECT_EQ(in.seek_from_end(-4), -4);
    EXPECT_EQ(in.tell(), 6);
    EXPECT_EQ(in.seek(20), 10);
    EXPECT_FALSE(in.open(scratch_path("missing.bin")));
    EXPECT_TRUE(in.is_closed());
    EXPECT_EQ(in.get(), -1);
}

// Names are in the ANSI code page: a plain one and one with a character past ASCII reach the
// machine's file of that name, written and read back through both directions.
TEST(FileStorageTest, NamesInTheAnsiCodePageReachTheirFiles) {
    const WCHAR accented[] = {WCHAR('c'), WCHAR('a'), WCHAR('f'), WCHAR(0xE9), WCHAR('.'), WCHAR('b'), WCHAR(0)};
    char ansi[16] = {};
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, accented, -1, ansi, int(sizeof ansi), nullptr, nullptr), 0);
    const struct {
        std::string ansi, machine;
    } cases[] = {{"plain.b", "plain.b"}, {ansi, "caf\xC3\xA9.b"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        const std::string path = scratch_path(c.ansi), machine = scratch_path(c.machine);
        std::remove(machine.c_str());
        {
            FileOutputStorage out(path);
            out.write("0123456789", 10);
        }
        EXPECT_TRUE(python_check(machine, "d == b'0123456789'"));
        FileInputStorage in;
        ASSERT_TRUE(in.open(path));
        char got[16] = {};
        EXPECT_EQ(in.read(got, 16), 10);
        EXPECT_STREQ(got, "0123456789");
        in.close();
        std::remove(machine.c_str());
    }
}

TEST(BufferedFileStorageTest, OpenReportsMissingFilesAndKeepsTheName) {
    BufferedFileInputStorage in;
    EXPECT_FALSE(in.open(scratch_path("missing.bin")));
    EXPECT_TRUE(in.is_closed());
    std::string path = scratch_path("present.bin");
    write_file(path, pattern(30));
    EXPECT_TRUE(in.open(path));
    EXPECT_EQ(in.name(), path);
    EXPECT_EQ(in.size(), 30);
    EXPECT_FALSE(in.open(scratch_path("")));  // a folder
}

TEST(BufferedFileStorageTest, ResizingTheBufferKeepsThePosition) {
    std::string path = scratch_path("resize.bin");
    Bytes d = pattern(3000);
    {
        BufferedFileOutputStorage out(std::fopen(path.c_str(), "wb"));
        EXPECT_EQ(out.set_buffer_size(4096), 4096);
        out.write(d.data(), 1000);
        EXPECT_EQ(out.set_buffer_size(4096), 4096);
        EXPECT_EQ(out.set_buffer_size(8192), 8192);
        EXPECT_EQ(out.tell(), 1000);
        out.write(d.data() + 1000, 2000);
        EXPECT_EQ(out.set_buffer_size(0), 0);
        EXPECT_EQ(out.buffer_size(), 0);
        EXPECT_TRUE(out.flush());
        std::unique_ptr<InputStorage> none(out.input_storage());
        EXPECT_TRUE(none->is_closed());
    }
    std::string expected = path + ".expected";
    write_file(expected, d);
    EXPECT_TRUE(same_file(path, expected));

    BufferedFileInputStorage in(512);
    ASSERT_TRUE(in.open(path));
    EXPECT_EQ(in.buffer_size(), 512);
    in.seek(100);
    EXPECT_TRUE(in.flush());
    EXPECT_EQ(in.tell(), 100);
    EXPECT_EQ(in.set_buffer_size(64), 64);
    EXPECT_EQ(in.get(), d[100]);
    EXPECT_EQ(in.tell(), 101);
}

}  // namespace
