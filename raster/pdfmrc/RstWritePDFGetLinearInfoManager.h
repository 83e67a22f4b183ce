// RstWritePDFGetLinearInfoManager: the first pass of a linearised PDF file. It takes the plain
// manager's page calls and writes the document as a plain PDF into a temporary file of its own,
// recording every object it writes there (number, references, place, length) by page and
// thumbnail; at dispose the linear converter copies those objects into the caller's storage in
// the linearised order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RstPDFLinearRecords.h"
#include "RstWritePDFManager.h"

class BufferedFileOutputStorage;

class RstWritePDFGetLinearInfoManager : public RstWritePDFManager {
public:
    // The manager, or none after reporting: -2 "RstWritePDFGetLinearInfoManager::create" for no
    // or a closed storage; -1 "RstWritePDFGetLinearInfoManager::create() --- failed to generate
    // temporary file !" when no temporary file can be made; -1 "...::create()" when the manager
    // cannot be built; the plain header's failure as initialize reports it.
    static RstWritePDFGetLinearInfoManager* create(OutputStorage* storage, const RstPDFInfo* info);
    // Closes and removes the temporary file.
    ~RstWritePDFGetLinearInfoManager() override;
    // After a completed page: finishes the temporary file and converts it into the caller's
    // storage, or reports why a page could not be taken before the storage has a byte; then, in
    // every case, finishes and deletes the manager.
    void dispose() override;

    bool put_thumbnail(RstRead* stage) override;
    void start_page(const RstHeader& header, RstRead* thumbnail, uint32_t resolution, uint32_t rotation) override;
    void put_contents(const RstHeader& header) override;
    bool put_mrc_contents(const RstHeader& header, const RstMRCCanvas& canvas) override;
    [[nodiscard]] bool begin_image(const RstHeader& header) override;
    void end_page() override;
    void put_unmasked_layer(RstRead* stage) override;
    void put_masked_image(RstRead* mask, RstRead* image) override;
    void put_masked_color(RstRead* stage) override;
    void register_object(int32_t number, uint32_t position, int32_t generation) override;
    // The plain finish of the temporary file, its bytes all on disk after it. A document
    // finished so before dispose is not converted: dispose alone ends a linearised file.
    int finish() override;

    const std::string& temporary_name() const { return temporary_name_; }

    std::vector<LinearPageRecord> page_records;
    std::vector<LinearThumbnailRecord> thumbnail_records;
    std::vector<RstWritePDFOptionCore> page_placements;
    uint32_t longest_run_without_thumbnail = 0;
    uint32_t current_run_without_thumbnail = 0;

private:
    RstWritePDFGetLinearInfoManager(std::unique_ptr<BufferedFileOutputStorage> temporary, std::string name, OutputStorage* final_storage,
                                    const RstPDFInfo& info);
    // The objects registered since `from`, as entries whose lengths run to the next object or,
    // for the last, to the storage's position.
    std::vector<LinearObjectEntry> objects_since(size_t from);
    // Rewrites the temporary file into the final storage; false after a report.
    bool convert(OutputStorage* final_storage);

    struct Start {
        int32_t number;
        uint32_t offset;
    };
    std::vector<Start> starts_;
    std::unique_ptr<BufferedFileOutputStorage> temporary_;
    std::string temporary_name_;
    OutputStorage* final_storage_;
    uint32_t image_start_ = 0;
    bool first_unmasked_ = true;
};
