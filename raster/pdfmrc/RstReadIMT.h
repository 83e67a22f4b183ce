// The IMT readers: an IMT stream (the IMS layout with a placement after every record) and the
// storage holding its objects' data become an RstMRCCanvas again, or its thumbnail a raster
// stage. The header parse checks every record and every count against the stream, and the
// object readers check every object's data against the data storage, before anything is made.
#pragma once

#include <cstdint>
#include <vector>

#include "DataInput.h"
#include "InputStorage.h"
#include "RstIMSObject.h"
#include "RstPrivateHeader.h"
#include "RstRead.h"

class RstMRCCanvas;

struct RstIMSHeader {
    uint32_t magic = 0, version = 0, x_dim = 0, y_dim = 0, x_res = 0, y_res = 0, sub_sampling = 0;
    std::vector<RstIMSObject> objects;  // in stream order, the terminator last
};

class RstReadIMSHeaderCore : public RstPrivateHeader, public RstIMSHeader {
public:
    enum State : int { kParsed = 1, kWarned = 13, kNotThisFormat = -12, kNoObjects = -3 };

    int state() const { return state_; }

protected:
    explicit RstReadIMSHeaderCore(InputStorage* storage);
    // Parses the stream from the storage's position; the state tells the outcome.
    void init();
    virtual bool set_position_and_ctm(RstIMSObject& record) = 0;
    virtual void before_next_object() = 0;

    DataInput<InputStorage> in_;
    int state_ = kParsed;

private:
    // One record (or the terminator, which ends the list); false at the end or after a report.
    bool first_object();
    bool word(uint32_t& v) { return in_.read_value(&v, 4); }
    // Whether n more bytes can be read from here.
    bool remains(int n);
};

class RstReadIMTHeader final : public RstReadIMSHeaderCore {
public:
    explicit RstReadIMTHeader(InputStorage* storage) : RstReadIMSHeaderCore(storage) { init(); }

protected:
    // -11 "RstReadIMTHeader::set_position_and_ctm" when the placement is cut off.
    bool set_position_and_ctm(RstIMSObject& record) override;
    void before_next_object() override {}
};

struct RstReadIMSToMRCCanvasCore {
    // The page of the parsed header over the data storage: one canvas object per record (a mask
    // and the image after it as one), placed by the record. None after -3 for no records, a
    // record failing its type check, a mask without its image, or a colour record whose colour
    // space has neither 1 nor 3 channels; -50 for an unknown object type; -11 for data beyond
    // the data storage; all "RstReadIMSToMRCCanvasCore::convert_to_canvas()".
    static RstMRCCanvas* convert_to_canvas(InputStorage* data, const RstReadIMSHeaderCore& header);
    // A reader of one record's data (raw lines, or MH, MMR or JPEG code) over a view of the data
    // storage that the reader owns. None for other codings; -11 for data beyond the storage or
    // rows that do not fit in it; "RstReadIMSToMRCCanvasCore::create_object_reader()".
    static RstRead* create_object_reader(InputStorage* data, const RstIMSObject& record,
                                         const RstReadIMSHeaderCore& header);
};

struct RstReadIMTToMRCCanvas {
    // The parsed header, or none: -2 for no or a closed storage, none without a report for a
    // stream that is not IMT; a warning (13) still gives the header. The caller disposes of it.
    // "RstReadIMTToMRCCanvas::private_header()".
    static RstReadIMTHeader* private_header(InputStorage* storage);
    // header none: parsed from the stream and dropped afterwards. -2 for a missing or closed
    // storage, -12 for a stream that is not IMT, "RstReadIMTToMRCCanvas::create()".
    static RstMRCCanvas* create(InputStorage* imt, InputStorage* data, const RstReadIMSHeaderCore* header);
};

struct RstReadIMSThumbCore {
    // A reader of the first thumbnail's data, or none when there is none. -3 for a thumbnail
    // that fails its type check, -11 for data beyond the storage,
    // "RstReadIMSThumbCore::create_thumbnail_reader()".
    static RstRead* create_thumbnail_reader(InputStorage* data, const RstReadIMSHeaderCore& header);
};

struct RstReadIMTThumb {
    // As RstReadIMTToMRCCanvas::create, under "RstReadIMTThumb::create()".
    static RstRead* create(InputStorage* imt, InputStorage* data, const RstReadIMSHeaderCore* header);
};
