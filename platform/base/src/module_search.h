// Where a module name leads on the host: the search that LoadLibrary and GetModuleHandle share.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::modsearch {

// The name as Windows completes it: a trailing '.' means "no extension", otherwise a last
// component without an extension gets ".dll".
std::u16string completeName(std::u16string_view name);
// True when the name carries a folder (or drive) rather than being a bare file name.
bool hasFolder(std::u16string_view name);
// The file a completed name loads: a bare name beside the calling module, then beside the
// executable, then among the platform's own modules of the system folder; a name with a folder
// through the host path mapping. In each place the name as given, then the same name with ".so"
// for ".dll", matched case-insensitively.
std::optional<std::filesystem::path> findModuleFile(std::u16string_view completedName, const void* caller);
// The platform's file of one of Windows' own modules by its bare name ("kernel32.dll"), when
// the platform answers that module.
std::optional<std::filesystem::path> systemModule(std::u16string_view bareName);
// Case-insensitive comparison key of a file name (ASCII and Latin-1 letters fold).
std::u16string foldName(std::u16string_view name);
// Whether the file is a shared object this process can map (right class and machine).
bool isLoadableImage(const std::filesystem::path& file);

}  // namespace plat::modsearch
