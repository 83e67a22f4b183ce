// RstStatus: the exception the raster library throws for a failure, and the library's status codes.
#pragma once

// Statuses of the raster library. A status of 0 or less is a failure and is thrown; a positive
// one is a warning and is only recorded. Other raster subsystems add their own codes; the rule
// stays the same.
enum RstStatusCode : int {
    RST_WARNING_SHORT_DATA = 3,        // data ended earlier than the header promised; reading goes on
    RST_NO_REPORT = 1,                 // last status before anything was reported
    RST_ERROR_MEMORY = -1,             // memory exhausted
    RST_ERROR_ARGUMENT = -2,           // a missing stage or storage, a zero size, sizes that do not fit
    RST_ERROR_UNSUITABLE = -3,         // the source's header does not suit the stage
    RST_ERROR_NOT_POSSIBLE = -5,       // the operation is not possible for this kind of stage
    RST_ERROR_IO = -11,                // input or output failed
    RST_ERROR_NOT_FORMAT = -12,        // the data does not start with the format's signature
    RST_ERROR_INCONSISTENT = -13,      // the header contradicts itself
    RST_ERROR_UNSUPPORTED_VARIANT = -14,
    RST_ERROR_REPOSITION = -16,        // repositioning failed while writing bottom-up
    RST_ERROR_TOO_LARGE = -17,         // the image needs more than the stage's (or its caller's) bound
    RST_ERROR_COMBINATION = -50,       // a parameter combination that is not supported
    RST_ERROR_WIDTH = -201,            // a width of 0 or less in a file header
    RST_ERROR_HEIGHT = -202,           // a height of 0 or less in a file header
    RST_ERROR_BIT_DEPTH = -303,        // a bit depth the reader does not support
    RST_ERROR_NO_CONVERSION = -304,    // no conversion between the colour types involved
    RST_ERROR_NO_DECODER = -305,       // coded data of a kind the reader has no decoder for
};

// Thrown by value by the default observer of the error context; carries the reported status.
class RstStatus {
public:
    explicit RstStatus(int status) : status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};
