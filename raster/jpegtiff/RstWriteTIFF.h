// The TIFF writer: one raster source becomes one page of a file kept by a multi-page manager.
// RstWriteTIFF::create picks the stage by what the source delivers: RstWriteTIFFCode copies
// coded strips as they come, RstWriteTIFFRaw writes uncompressed rows, RstEncodeAndWriteTIFF
// codes each strip with the coder its compression names. Every stage writes the page's IFD
// when it starts and then one strip per section of its source, patching offsets and byte
// counts as each strip ends.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "RstCCITTOption.h"
#include "RstCodingOption.h"
#include "RstContext.h"
#include "RstCountedPtr.h"
#include "RstCreateGuard.h"
#include "RstNestedProcess.h"
#include "RstStatus.h"
#include "RstWrite.h"
#include "RstWriteTIFFHeader.h"
#include "RstWriteTIFFMultiPageManager.h"

// The caller's choices for a page: tag members, and the coder settings (JPEG, JBIG or none).
class RstWriteTIFFOption : public RstWriteTIFFHeader {
public:
    // -2 "RstWriteTIFFOption::RstWriteTIFFOption()" for a zero resolution, a coding option of
    // another encode type, or an encode type TIFF cannot write (0, 1, 2, 3, 4, 6, 7, 10 can).
    // rows_per_strip 0: one strip for the whole image.
    RstWriteTIFFOption(double x_resolution, double y_resolution, int32_t encode_type, uint32_t rows_per_strip,
                       const RstCodingOption* coding);
    RstWriteTIFFOption() = default;
    RstWriteTIFFOption(const RstWriteTIFFOption&) = default;
    RstWriteTIFFOption& operator=(const RstWriteTIFFOption&) = default;
    ~RstWriteTIFFOption() override = default;

    // The coding option, and for JPEG the subsampling its sampling word gives.
    void set_coding_option(const RstCodingOption* coding);

    // The stage's own copy for a source: every member of option (when given), the image
    // members from the raster, checked by valid_option (its status reported).
    static RstWriteTIFFOption from_source(const RstWriteTIFFOption* option, const RstHeader& raster, bool check);
    // For coded sources: the compression follows the source's encode type.
    static RstWriteTIFFOption for_code(const RstWriteTIFFOption* option, const RstHeader& raster);
    // For raw and coded-here pages: sizes carried by the caller's option are dropped first.
    static RstWriteTIFFOption for_encoding(const RstWriteTIFFOption* option, const RstHeader& raster);

    RstCountedPtr<RstCodingOption> coding_option;
};

struct RstWriteTIFF {
    // The page's writer stage, or none after a report: -2 "RstWriteTIFF::create()" without a
    // source, manager or open storage; -3 for run lists under a compression other than CCITT.
    // A page whose option marks it as TIFF-MRC goes to the mixed-raster page writer (-50 when
    // none is linked in).
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption* option);
    // The mixed-raster page writer lives above this library, with the layer makers it needs;
    // it makes itself known here when it is linked in.
    using MRCPageWriter = RstWrite* (*)(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                        const RstWriteTIFFOption* option);
    static bool set_mrc_page_writer(MRCPageWriter writer);
    // 1 when the option can be written, else the negative status; message (when asked for) is
    // "RstWriteTIFF::valid_option() - " and the reason.
    static bool valid_option(RstWriteTIFFOption& option, int& status, std::string* message);
};

// The strip loop common to the three stages.
class RstWriteTIFFBridge : public RstWrite {
public:
    ~RstWriteTIFFBridge() override;
    void header(RstHeader& out) override;
    bool initiate() override;
    // One step of the open strip, or the next strip opened; 0 when the page is complete.
    int write() override;
    void detach(RstRoot* other) override;

    const RstWriteTIFFHeader& page() const { return page_; }

protected:
    RstWriteTIFFBridge(RstNestedProcess* nested, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption& option,
                       const RstHeader& raster, bool raw_sections);
    // The stage that writes one strip of the nested source; none ends the page.
    virtual RstWrite* create_encoder(RstRead* stripe, OutputStorage* storage) = 0;
    bool bit_reverse() const { return page_.fill_order == 2; }
    // Builds the nested source and the stage over it; none after a report.
    template <class Stage>
    static RstWrite* make(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption& option,
                          const RstHeader& raster);
    // The same with the stage made by build(nested, raw sections), for stages that take more
    // than the bridge does.
    template <class Build>
    static RstWrite* make_with(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                               const RstWriteTIFFOption& option, const RstHeader& raster, Build build);
    // Called once a strip's byte count is in the IFD (not before the first strip), and before
    // the next strip's offset is; false ends the page (after the hook's report). A stage that
    // writes more data per strip (the layers of a mixed-raster page) puts it here.
    virtual bool strip_ended() { return true; }
    virtual bool strip_starting() { return true; }
    OutputStorage* storage() const { return storage_; }
    RstWriteTIFFMultiPageManager* manager() const { return manager_; }

    RstWriteTIFFHeader page_;
    RstCountedPtr<RstCodingOption> coding_;

private:
    int write_header();
    bool next_strip();
    void drop_strip();
    void finish_page();

    RstWriteTIFFMultiPageManager* manager_;
    OutputStorage* storage_;
    RstNestedProcess* nested_;
    RstCountedPtr<RstStripLayoutArray> strips_;
    size_t next_strip_ = 0;
    RstWrite* strip_ = nullptr;
    bool first_strip_ = true;
    bool raw_sections_;
    bool page_done_ = false;
};

class RstWriteTIFFCode : public RstWriteTIFFBridge {
public:
    // -2 "RstWriteTIFFCode::create()" without source, manager or option.
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption* option);
    using RstWriteTIFFBridge::RstWriteTIFFBridge;

protected:
    RstWrite* create_encoder(RstRead* stripe, OutputStorage* storage) override;
};

class RstWriteTIFFRaw : public RstWriteTIFFBridge {
public:
    // -2 (arguments, a compressing option) or -3 (a coded source) "RstWriteTIFFRaw::create()".
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption* option);
    using RstWriteTIFFBridge::RstWriteTIFFBridge;

protected:
    RstWrite* create_encoder(RstRead* stripe, OutputStorage* storage) override;
};

class RstEncodeAndWriteTIFF : public RstWriteTIFFBridge {
public:
    // -2 (arguments) or -3 (a source the compression cannot take) "RstEncodeAndWriteTIFF::create()".
    static RstWrite* create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption* option);
    using RstWriteTIFFBridge::RstWriteTIFFBridge;

protected:
    // -50 "RstEncodeAndWriteTIFF::create_encoder()" for LZW, which is read only.
    RstWrite* create_encoder(RstRead* stripe, OutputStorage* storage) override;

private:
    std::unique_ptr<RstCCITTBWOption> ccitt_;
};

template <class Build>
inline RstWrite* RstWriteTIFFBridge::make_with(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                        const RstWriteTIFFOption& option, const RstHeader& raster, Build build) {
    RstWriteTIFFHeader probe(option, raster, manager->byte_order);
    RstCountedPtr<RstStripLayoutArray> strips = probe.strip_layouts();
    if (!strips || strips->size() == 0) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFF::create() - no strips.");
        return nullptr;
    }
    const bool raw = raster.encode_type == RST_ENCODE_RAW || raster.encode_type == RST_ENCODE_RUN_LIST;
    const RstStripLayout& first = (*strips)[0];
    RstNestedProcess* nested;
    if (raw)
        nested = RstNestedProcessRaw::create(source, first.rows > INT_MAX ? INT_MAX : static_cast<int>(first.rows));
    else
        nested = RstNestedProcessCode::create(source, first.byte_count == 0 || first.byte_count > INT_MAX
                                                          ? INT_MAX
                                                          : static_cast<int>(first.byte_count));
    if (!nested) return nullptr;
    RstCreateGuard guard(nested);
    return rst_create_end(static_cast<RstWrite*>(build(nested, raw)), guard);
}
