// What setupapi.dll's INF reader keeps of an open INF and what its file queues read of it.
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::inf {

struct Line {
    std::u16string key;  // empty when the line has none
    std::vector<std::u16string> fields;
    UINT number = 0;  // in its file, from 1
};

struct Section {
    std::u16string name;
    std::vector<Line> lines;
};

struct File {
    std::u16string path;  // as Windows names it
    std::vector<Section> sections;
    std::map<std::u16string, size_t> byName;  // folded name -> index
    const Section* find(const std::u16string& name) const;
};

struct Inf {
    std::vector<std::unique_ptr<File>> files;  // the first one opened, then those appended
    std::map<DWORD, std::u16string> directoryIds;
    std::mutex lock;
};

std::u16string fold(std::u16string_view text);
bool equalFolded(std::u16string_view a, std::u16string_view b);

// The open INF behind a handle, or nullptr (ERROR_INVALID_HANDLE set).
Inf* infFromHandle(HINF handle);
// The folder a directory id names for that INF; empty when it names none.
std::u16string directoryOf(Inf& inf, const File& file, LONG id);
// A field with its %<dirid>% tokens resolved to their folders.
std::u16string resolved(Inf& inf, const File& file, const std::u16string& field);
// Appends the file (opened beside `besideOf` when it is a bare name) unless the INF has it.
DWORD appendFile(Inf& inf, const std::u16string& name, const File* besideOf, UINT* errorLine);

}  // namespace plat::inf
