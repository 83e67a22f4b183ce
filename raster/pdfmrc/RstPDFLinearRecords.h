// The records a linearised file is made from: every object the first pass wrote into its plain
// temporary file, with its number, the numbers it refers to, where it stands and its length,
// grouped by page and by thumbnail. The first pass fills `recorded`; the linear converter
// renumbers a copy and copies each object from the temporary file under its new number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LinearObjectEntry {
    int32_t number = 0;
    std::vector<int32_t> references;
    // From the first byte of "N 0 obj" to the first byte after its "endobj" line.
    uint32_t length = 0;
    // Where "N 0 obj" begins in the first pass's file.
    uint32_t offset = 0;
};

struct LinearObjectGroup {
    // Page dictionary, contents, contents length, resources, indexed-colour lookup table.
    std::vector<LinearObjectEntry> page_objects;
    // The plain page image and its length; unmasked layer images and their lengths.
    std::vector<LinearObjectEntry> images;
    // Image, image length, mask, mask length of each masked image.
    std::vector<LinearObjectEntry> masked_images;
    // Mask and mask length of each masked colour.
    std::vector<LinearObjectEntry> masked_colors;
    bool has_thumbnail = false;

    // The four lists in numbering order, as one.
    std::vector<const LinearObjectEntry*> in_order() const;
    size_t count() const { return page_objects.size() + images.size() + masked_images.size() + masked_colors.size(); }
};

struct LinearPageRecord {
    LinearObjectGroup recorded;
    // What the page's image is, for a report that names the page: "MR-coded 1-bit gray".
    std::string coding;
    LinearObjectGroup final;
    uint32_t byte_total = 0;
    uint32_t object_count = 0;
};

struct LinearThumbnailRecord {
    std::vector<LinearObjectEntry> recorded;  // the thumbnail image, then its length
    std::vector<LinearObjectEntry> final;
    uint32_t byte_total = 0;
};

inline std::vector<const LinearObjectEntry*> LinearObjectGroup::in_order() const {
    std::vector<const LinearObjectEntry*> out;
    for (const auto* list : {&page_objects, &images, &masked_images, &masked_colors})
        for (const LinearObjectEntry& e : *list) out.push_back(&e);
    return out;
}
