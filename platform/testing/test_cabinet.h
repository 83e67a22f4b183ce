// Cabinets made with libgcab's own functions for tests that read cabinets: entries of any name
// (also names no archiver would write), content and date. Tests that include it link libgcab.
#pragma once

#include <libgcab.h>

#include <string>
#include <vector>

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

}  // namespace m714e::test
