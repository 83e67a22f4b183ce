// Cabinets for tests that read cabinets: made with libgcab's own functions (entries of any name,
// also names no archiver would write, content and date), or by the gcab tool from files, with
// cabextract's unpacking beside. Tests that include it link libgcab.
#pragma once

#include <libgcab.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_command.h"
#include "test_files.h"

namespace m714e::test {

struct CabEntry {
    std::string name;  // libgcab stores '/' as '\'
    std::string bytes;
    int year = 2021, month = 6, day = 15, hour = 10, minute = 20, second = 30;
};

// The cabinet's bytes (one MSZIP folder); empty when libgcab refused it.
inline std::string makeCabinet(const std::vector<CabEntry>& entries) {
    GCabCabinet* cabinet = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    GError* error = nullptr;
    bool ok = true;
    for (const CabEntry& e : entries) {
        GBytes* data = g_bytes_new(e.bytes.data(), e.bytes.size());
        GCabFile* file = gcab_file_new_with_bytes(e.name.c_str(), data);
        GDateTime* when = g_date_time_new_local(e.year, e.month, e.day, e.hour, e.minute, e.second);
        gcab_file_set_date_time(file, when);
        g_date_time_unref(when);
        ok = ok && gcab_folder_add_file(folder, file, FALSE, nullptr, &error);
        g_object_unref(file);
        g_bytes_unref(data);
    }
    ok = ok && gcab_cabinet_add_folder(cabinet, folder, &error);
    GOutputStream* out = g_memory_output_stream_new_resizable();
    ok = ok && gcab_cabinet_write_simple(cabinet, out, nullptr, nullptr, nullptr, &error) &&
         g_output_stream_close(out, nullptr, &error);
    std::string image;
    if (ok)
        image.assign(static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(out))),
                     g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(out)));
    if (error) g_error_free(error);
    g_object_unref(out);
    g_object_unref(folder);
    g_object_unref(cabinet);
    return image;
}

// The cabinet `gcab -c -z` makes of files (relative names with '/', and their bytes), each dated
// as `touch -d` reads date, made in a folder of its own that goes afterwards; and, when asked,
// what `cabextract` unpacks of it, by name. Empty when either tool failed.
inline std::string gcabCabinet(const std::map<std::string, std::string>& files, const std::string& date,
                               std::map<std::string, std::string>* cabextracted = nullptr) {
    namespace fs = std::filesystem;
    static int made = 0;
    const fs::path folder =
        fs::temp_directory_path() / ("gcab-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::string names;
    for (const auto& [name, bytes] : files) {
        put(folder / "in" / name, bytes);
        names += " '" + name + "'";
    }
    const Outcome ran = runCommand("cd " + (folder / "in").string() + " && touch -d '" + date + "'" + names +
                                   " && gcab -c -z " + (folder / "made.cab").string() + names + " && mkdir " +
                                   (folder / "theirs").string() + " && cabextract -q -d " +
                                   (folder / "theirs").string() + " " + (folder / "made.cab").string());
    std::string image = ran.status == 0 ? slurp(folder / "made.cab") : std::string();
    if (cabextracted && ran.status == 0)
        for (const auto& entry : files) (*cabextracted)[entry.first] = slurp(folder / "theirs" / entry.first);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return image;
}

}  // namespace m714e::test
