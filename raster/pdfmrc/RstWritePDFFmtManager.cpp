// The signed PDF path: the manager over one PDF-maker task, and the page stage that codes a
// page the way the maker takes it.
#include "RstWritePDFFmtManager.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "FmtLibPdfTask.h"
#include "FmtLibPdfDisk.h"
#include "PkiCertificateInfo.h"
#include "RstReadJPEGHeader.h"
#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeCCITT.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstPixelNot.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWritePDFMRC.h"
#include "wtext.h"

namespace {

constexpr char kCreate[] = "RstWritePDFFmtManager::create()";
constexpr char kVerify[] = "RstWritePDFFmtManager::verify_certificate()";
constexpr char kStartFile[] = "RstWritePDFFmtManager::start_file()";
constexpr char kStartPage[] = "RstWritePDFFmtManager::start_page()";
constexpr char kPutImage[] = "RstWritePDFFmtManager::put_image()";
constexpr char kProcess[] = "RstWritePDFFmtManager::process_data()";
constexpr char kEndPage[] = "RstWritePDFFmtManager::end_page()";
constexpr char kEndFile[] = "RstWritePDFFmtManager::end_file()";
constexpr char kFmtCreate[] = "RstWritePDFFmt::create()";
constexpr char kCondition[] = "RstWritePDFFmt::verify_condition()";
constexpr int32_t kSampling422 = 0x12201110;
constexpr int32_t kMaxWidth = 10300;
constexpr uint32_t kMaxCertificate = 64 * 1024;
// A warning: a value of the caller's was accepted but not written as given.
constexpr int kWarningNotKept = 13;

// A maker status as a raster status: 1 for success.
int maker_status(int32_t status) {
    if (status < 0x10000000) return 1;
    switch (status ^ 0x10000000) {
    case 0x1001:
    case 0x1004:
    case 0x1008:
    case 0x1080: return -5;
    case 0x1002: return RST_ERROR_ARGUMENT;
    case 0x1010: return -11;
    case 0x1020: return -15;
    case 0x1040: return RST_ERROR_UNSUITABLE;
    case 0x1100: return -17;
    case 0x2001: return RST_ERROR_MEMORY;
    default: return 0;
    }
}

// A certificate check's status as a raster status: 1 for success.
int certificate_status(int32_t status) {
    if (status == 0 || status == 1) return 1;
    if (status == 2) return RST_ERROR_ARGUMENT;
    if (status == 3) return RST_ERROR_MEMORY;
    if (status >= 4 && status <= 13) return -400 - (status - 4);
    return 0;
}

struct Signing {
    FmtLibPdfIssuerAndSerial pair{};
    FmtLibPdfCertSelect select{};
    FmtLibPdfSigParam sig{};
    FmtLibPdfSigTime time{};
    FmtLibPdfSecParam security{};
    std::string creator;
};

// The local clock's offset from UTC in minutes east, at now.
int32_t zone_minutes(std::time_t now) {
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    utc.tm_isdst = -1;
    return int32_t(std::difftime(now, std::mktime(&utc)) / 60);
}

}  // namespace

RstWritePDFFmtManager::RstWritePDFFmtManager(OutputStorage* storage, const RstPDFInfo& info)
    : RstWritePDFManager(storage, info) {}

RstWritePDFFmtManager* RstWritePDFFmtManager::create(OutputStorage* storage, const RstPDFInfo* info) {
    if (!storage || storage->is_closed() || !info) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    auto* m = new (std::nothrow) RstWritePDFFmtManager(storage, *info);
    if (!m) {
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    bool ok = false;
    try {
        ok = m->verify_certificate() && m->start_file();
    } catch (...) {
        delete m;
        throw;
    }
    if (!ok) {
        delete m;
        return nullptr;
    }
    return m;
}

bool RstWritePDFFmtManager::check(int32_t status, const char* text) {
    const int s = maker_status(status);
    if (s == 1) return true;
    if (quiet_) return true;
    rst_report(s, text, this);
    return false;
}

bool RstWritePDFFmtManager::verify_certificate() {
    InputStorage* in = info.signing.certificate;
    if (!in) {
        rst_report(RST_ERROR_ARGUMENT, kVerify, this);
        return false;
    }
    // The certificate is read once, its size checked first.
    const int size = in->size();
    if (size <= 0 || uint32_t(size) > kMaxCertificate || !in->rewind()) {
        rst_report(RST_ERROR_UNSUITABLE, kVerify, this);
        return false;
    }
    std::vector<uint8_t> der(static_cast<size_t>(size));
    for (int got = 0; got < size;) {
        const int n = in->read(der.data() + got, size - got);
        if (n <= 0) {
            rst_report(-11, kVerify, this);
            return false;
        }
        got += n;
    }
    int32_t status = 0;
    PkiCertInfo* cert = PkiCertInfo::create(der, &status);
    if (certificate_status(status) != 1) {
        if (cert) PkiCertInfo::destroy(cert);
        rst_report(certificate_status(status), "PkiCertInfo::create()", this);
        return false;
    }
    if (!cert) {
        rst_report(RST_ERROR_MEMORY, "PkiCertInfo::create()", this);
        return false;
    }
    const int32_t mode = info.signing.verify_mode == 0 || info.signing.verify_mode == 2 ? info.signing.verify_mode : 1;
    const bool ok = cert->verify_for_sign(mode, info.signing.check_revocation == 1);
    if (ok) {
        issuer_ = cert->first_text();
        serial_ = cert->second_text();
    }
    PkiCertInfo::destroy(cert);
    if (!ok || certificate_status(status) != 1) {
        rst_report(certificate_status(status) == 1 ? 0 : certificate_status(status), "PkiCertInfo::verify_for_sign()", this);
        return false;
    }
    return true;
}

int rst_pdf_stamp_image(InputStorage* stamp, FmtLibPdfSigAppeaImage& image) {
    if (!stamp || !stamp->rewind()) return 0;
    RstReadJPEGHeader probe(stamp, true);
    if (probe.status() <= 0) return 0;
    const RstHeader& h = probe.header();
    // A frame whose height comes only later (a DNL marker) has none here: no picture to place.
    if (h.bits_per_sample != 8 || (h.samples_per_pixel != 1 && h.samples_per_pixel != 3) || h.width == 0 || h.height == 0)
        return -3;
    int length = 0;
    if (!stamp->rewind()) return 0;
    unsigned char piece[256];
    for (int n; (n = stamp->read(piece, sizeof piece)) > 0;) {
        if (n > INT32_MAX - length) return 0;
        length += n;
    }
    if (length == 0) return 0;
    image = {length, int32_t(h.width), int32_t(h.height), uint8_t(h.samples_per_pixel), 8,
             uint8_t(h.samples_per_pixel == 1 ? 1 : 2), 7};
    return 1;
}

bool RstWritePDFFmtManager::start_file() {
    if (file_ended_) {
        rst_report(-5, kStartFile, this);
        return false;
    }
    // The maker keeps its pieces in files under the work folder and cannot name them in a
    // longer one: said here, where the caller can still choose another.
    const std::string& folder_name = info.signing.work_directory;
    if (folder_name.empty() || folder_name.size() > size_t(kFmtLibPdfDiskMaxDir)) {
        const std::string why = folder_name.empty()
                                    ? std::string(" - no work folder is given; the PDF maker keeps its pieces in one")
                                    : " - the work folder \"" + folder_name + "\" is " + std::to_string(folder_name.size()) +
                                          " characters, the PDF maker takes at most " + std::to_string(kFmtLibPdfDiskMaxDir);
        rst_report(RST_ERROR_ARGUMENT, (kStartFile + why).c_str(), this);
        return false;
    }
    // A stamp in a box of no width or height would be placed and never seen.
    const int32_t* box = info.signing.signature_values;
    if (info.signing.stamp_image && (box[3] <= 0 || box[4] <= 0)) {
        rst_report(RST_ERROR_ARGUMENT,
                   (std::string(kStartFile) + " - the stamp image's box is " + std::to_string(box[3]) + " x " +
                    std::to_string(box[4]) + " (signature_values[3] and [4]): give its width and height in hundredths of a "
                    "millimetre, or no stamp for an invisible signature")
                       .c_str(),
                   this);
        return false;
    }
    // The task number is the platform's unique temporary name, whose file is not kept.
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH + 1] = {};
    const UINT unique = GetTempPathW(MAX_PATH, folder) ? GetTempFileNameW(folder, WTEXT(""), 0, name) : 0;
    if (unique == 0) {
        rst_report(RST_ERROR_MEMORY, kStartFile, this);
        return false;
    }
    DeleteFileW(name);
    task_number = int32_t(unique);
    (void)storage->seek(0);
    page_params_ = new (std::nothrow) FmtLibPdfPageInParam{};
    if (!page_params_) {
        rst_report(RST_ERROR_MEMORY, kStartFile, this);
        return false;
    }
    const FmtLibPdfTaskInitParam init{&task_, 1999};
    if (!check(FmtLibPdfTaskInit(task_number, &init), kStartFile)) return false;
    const char* directory = folder_name.c_str();
    if (!check(FmtLibPdfTaskInit2(task_number, task_, &directory), kStartFile)) return false;
    task_state_ = 1;
    Signing s;
    FmtLibPdfSigAppeaImage stampImage{};
    FmtLibPdfSigAppea stamp{};
    if (InputStorage* st = info.signing.stamp_image) {
        if (const int probed = rst_pdf_stamp_image(st, stampImage); probed <= 0) {
            rst_report(probed < 0 ? RST_ERROR_UNSUITABLE : RST_ERROR_MEMORY, kStartFile, this);
            return false;
        }
        // The maker reads the stamp from a file: a copy made new, for its owner only.
        stamp_path_ = info.signing.work_directory + "/tmprstpdfsig" + std::to_string(task_number);
        FILE* f = FmtLibPdfOpenFile(stamp_path_.c_str(), "wb");
        if (!f) {
            stamp_path_.clear();
            rst_report(RST_ERROR_MEMORY, kStartFile, this);
            return false;
        }
        int length = 0;
        bool copied = st->rewind();
        unsigned char piece[256];
        for (int n; copied && (n = st->read(piece, sizeof piece)) > 0; length += n)
            copied = std::fwrite(piece, 1, size_t(n), f) == size_t(n);
        copied = std::fclose(f) == 0 && copied && length == stampImage.length;
        if (!copied) {
            rst_report(-11, kStartFile, this);
            return false;
        }
        stamp = {stamp_path_.c_str(), 0, &stampImage};
    }
    s.creator = !info.application.empty() ? info.application
                : !info.producer.empty()  ? info.producer
                                          : std::string("RST-") + rst_version();
    const std::time_t now = std::time(nullptr);
    s.time.time = int32_t(now);
    s.time.timezone = zone_minutes(now);
    s.pair = {issuer_.c_str(), serial_.c_str()};
    s.select = {2, 1, &s.pair, nullptr, 0, 0};
    const int32_t* v = info.signing.signature_values;
    s.sig = {uint8_t(info.signing.enabled ? 1 : 0), 0, &s.select, v[0], v[1], v[2], uint32_t(v[3]), uint32_t(v[4]),
             stamp.filename ? &stamp : nullptr};
    // The caller's document information in the maker's information object: its texts as the
    // plain writer gives them, UTF-16 with their mark, and the creation date.
    std::vector<std::string> values;
    std::vector<FmtLibPdfInfoEntry> entries;
    const std::pair<const char*, const std::string*> texts[] = {
        {"/Title", &info.title}, {"/Author", &info.author}, {"/Subject", &info.subject}, {"/Keywords", &info.keywords}};
    values.reserve(std::size(texts) + 1);
    for (const auto& [key, text] : texts) {
        values.push_back(RstPDFInfo::utf16_bytes(*text));
        if (!values.back().empty())
            entries.push_back({key, reinterpret_cast<const uint8_t*>(values.back().data()), int32_t(values.back().size())});
    }
    values.push_back(RstPDFInfo::date_text());
    entries.push_back({"/CreationDate", reinterpret_cast<const uint8_t*>(values.back().data()), int32_t(values.back().size())});
    FmtLibPdfFileParam file{s.creator.c_str(), &s.time, 0, &s.security, &s.sig};
    file.info = entries.data();
    file.info_count = int32_t(entries.size());
    if (!check(FmtLibPdfFileInit(task_number, task_, &file), kStartFile)) return false;
    task_state_ = 2;
    // The maker writes one text as both /Creator and /Producer: a producer of the caller's
    // beside an application cannot go into the file, which is said rather than lost unseen.
    if (!info.application.empty() && !info.producer.empty() && info.producer != info.application)
        rst_report(kWarningNotKept,
                   (std::string(kStartFile) + " - the signed file's /Creator and /Producer are both \"" + info.application +
                    "\": the producer \"" + info.producer + "\" is not kept")
                       .c_str(),
                   this);
    return true;
}

bool RstWritePDFFmtManager::start_page(const RstWritePDFOptionCore& option) {
    if (file_ended_) {
        rst_report(-5, kStartPage, this);
        return false;
    }
    FmtLibPdfPageInParam& p = *page_params_;
    p.rotate = uint16_t(option.rotation);
    p.pageWidth = option.paper_width;
    p.pageHeight = option.paper_height;
    p.xOffset = option.offset_x;
    p.yOffset = option.offset_y;
    p.resx = p.resy = int32_t(option.resolution);
    return true;
}

int RstWritePDFFmtManager::put_image(RstRead* stage) {
    if (file_ended_) {
        rst_report(-5, kPutImage, this);
        return 0;
    }
    const RstHeader h(stage);
    FmtLibPdfPageInParam& p = *page_params_;
    p.type = 0;
    p.width = int32_t(h.width);
    p.height = int32_t(h.height);
    p.ComponentsPerPixel = uint8_t(h.samples_per_pixel);
    p.BitsPerComponent = uint8_t(h.bits_per_sample);
    p.ColorSpace = h.bits_per_sample == 1 ? 0 : h.samples_per_pixel == 1 ? 1 : 2;
    p.compression = h.encode_type == RST_ENCODE_MH ? 3 : h.encode_type == RST_ENCODE_MMR ? 4 : h.encode_type == RST_ENCODE_JPEG ? 7 : 0;
    p.image_size = 0;
    return process_data(stage);
}

int RstWritePDFFmtManager::put_ims(RstRead* stage) {
    if (file_ended_) {
        rst_report(-5, "RstWritePDFFmtManager::put_ims()", this);
        return 0;
    }
    const RstHeader h(stage);
    FmtLibPdfPageInParam& p = *page_params_;
    p.type = 1;
    p.width = int32_t(h.width);
    p.height = int32_t(h.height);
    p.ComponentsPerPixel = uint8_t(h.samples_per_pixel);
    p.ColorSpace = h.samples_per_pixel == 1 ? 1 : 2;
    p.compression = 100;
    return process_data(stage);
}

int32_t RstWritePDFFmtManager::drain(int32_t code, const uint8_t*& data, int32_t& size) {
    int32_t aux = 0;
    const uint8_t token = 0;
    for (;;) {
        if (code == FMTL_PDF_OUTPUT) {
            if (size > 0 && storage->write(data, size) != size) return FMTL_PDF_ERR_FILE;
            code = FmtLibPdfGetProcessData(task_number, task_, &data, &size, &aux);
        } else if (code == FMTL_PDF_ACCEPTED) {
            code = FmtLibPdfConvertData(task_number, task_, &token, &data, &size);
        } else {
            return code;
        }
    }
}

int RstWritePDFFmtManager::process_data(RstRead* stage) {
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(size_t(stage->read_size() > 0 ? stage->read_size() : 4096));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kProcess, this);
        return 0;
    }
    const uint8_t* data = nullptr;
    int32_t size = 0, aux = 0;
    const uint8_t token = 0;
    int32_t r = FmtLibPdfPageInit(task_number, task_, page_params_, &aux, &data, &size);
    if (!check(r, kProcess)) return 0;
    page_open_ = true;
    r = FmtLibPdfGetProcessData(task_number, task_, &data, &size, &aux);
    int total = 0;
    for (;;) {
        if (!check(r, kProcess)) return 0;
        if (r == FMTL_PDF_NEED_INPUT) {
            const int n = stage->read(buffer.data());
            if (n <= 0) {
                r = FmtLibPdfBufferEnd(task_number, task_, &data, &size);
                if (!check(r, kProcess)) return 0;
                // The page's last output comes out while the page steps run.
                r = drain(FmtLibPdfConvertData(task_number, task_, &token, &data, &size), data, size);
                if (r != FMTL_PDF_PAGE_DONE && !check(r, kProcess)) return 0;
                return total > 0 ? total : 1;
            }
            total += n;
            r = FmtLibPdfPutOriginalData(task_number, task_, buffer.data(), n, &data, &size);
        } else if (r == FMTL_PDF_OUTPUT) {
            if (size > 0 && storage->write(data, size) != size) {
                rst_report(-11, kProcess, this);
                return 0;
            }
            r = FmtLibPdfGetProcessData(task_number, task_, &data, &size, &aux);
        } else if (r == FMTL_PDF_ACCEPTED) {
            r = FmtLibPdfConvertData(task_number, task_, &token, &data, &size);
        } else {
            return 0;
        }
    }
}

void RstWritePDFFmtManager::end_page() {
    if (file_ended_) {
        rst_report(-5, kEndPage, this);
        return;
    }
    const uint8_t* data = nullptr;
    int32_t size = 0, pageSize = 0;
    if (check(FmtLibPdfPageEnd(task_number, task_, &data, &size, &pageSize), kEndPage)) {
        page_open_ = false;
        ++pages_;
    }
}

bool RstWritePDFFmtManager::end_file() {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // A page left open, or a file without a page, cannot be ended: the task drops it.
    if (task_state_ != 0 && (page_open_ || pages_ == 0)) {
        if (!check(FmtLibPdfCancel(task_number, task_), kEndFile)) return false;
    } else if (task_state_ == 2) {
        if (!check(drain(FmtLibPdfFileEnd(task_number, task_, &data, &size), data, size), kEndFile)) return false;
    }
    if (task_state_ != 0 && task_) {
        if (!check(FmtLibPdfTaskEnd(task_number, task_), kEndFile)) return false;
        task_ = nullptr;
    }
    task_state_ = 9999;
    return true;
}

int RstWritePDFFmtManager::page_step(int& state, RstRead* input, bool ims) {
    if (state == 2) {
        const int n = ims ? put_ims(input) : put_image(input);
        state = n != 0 ? 1 : 3;
        return n;
    }
    if (state == 1) {
        end_page();
        state = 3;
    }
    return 0;
}

RstWritePDFFmtManager::~RstWritePDFFmtManager() {
    quiet_ = true;
    if (!file_ended_) {
        file_ended_ = true;
        end_file();
    }
    if (task_) FmtLibPdfTaskEnd(task_number, task_);
    delete page_params_;
    if (!stamp_path_.empty()) FmtLibPdfRemoveFile(stamp_path_.c_str());
    quiet_ = false;
    // No page reaches the plain manager's pages: its finish writes nothing.
    state = kFinished;
}

// --- The page stage ---

RstWrite* RstWritePDFFmt::create(RstRead* source, RstWritePDFFmtManager* manager, const RstWritePDFOption* option) {
    RstCreateGuard guard(source);
    if (!source || !manager) {
        rst_report(RST_ERROR_ARGUMENT, kFmtCreate);
        return nullptr;
    }
    const RstHeader h(source);
    RstWritePDFOption o(RST_ENCODE_RAW, 200, false, 75, 0, 0);
    if (option) o = *option;
    if (o.resolution == 0) {
        rst_report(RST_ERROR_ARGUMENT, kCondition);
        return nullptr;
    }
    const double r = o.resolution;
    if (h.width > uint32_t(kMaxWidth) || h.height > 32767 || h.width / r < 0.04 || h.height / r < 0.04 || h.width / r >= 200 ||
        h.height / r >= 200) {
        rst_report(RST_ERROR_UNSUITABLE, kCondition);
        return nullptr;
    }
    const RstColorType* c = h.color_type;
    const int bits = h.bits_per_sample, samples = h.samples_per_pixel, enc = h.encode_type;
    const bool gray = c && c->is_gray(), reversed = c && c->is_gray_reverse();
    bool layout = false;
    if (bits == 1 && samples == 1)
        layout = ((enc == RST_ENCODE_RAW || enc == RST_ENCODE_RUN_LIST) && (gray || reversed)) ||
                 ((enc == RST_ENCODE_MH || enc == RST_ENCODE_MR || enc == RST_ENCODE_MMR) && reversed);
    else if (bits == 8 && samples == 1)
        layout = (enc == RST_ENCODE_RAW && (gray || reversed || h.colormap)) || (enc == RST_ENCODE_JPEG && gray);
    else if (bits == 8 && samples == 3)
        layout = (enc == RST_ENCODE_RAW && c && (c->is_rgb() || c->is_ycbcr() || c->is_lab())) ||
                 (enc == RST_ENCODE_JPEG && c && c->is_ycbcr());
    if (!layout) {
        rst_report(RST_ERROR_UNSUITABLE, kCondition);
        return nullptr;
    }
    const bool codingOk = bits == 1 ? (o.coding == RST_ENCODE_MH || o.coding == RST_ENCODE_MMR) : o.coding == RST_ENCODE_JPEG;
    if (!codingOk || o.rotation % 90 != 0) {
        rst_report(RST_ERROR_ARGUMENT, kCondition);
        return nullptr;
    }
    RstRead* chain = source;
    auto ccitt = [&](RstRead* s) -> RstRead* {
        return o.coding == RST_ENCODE_MH ? static_cast<RstRead*>(RstEncodeMH::create(s, nullptr))
                                         : static_cast<RstRead*>(RstEncodeMMR::create(s, nullptr));
    };
    if (bits == 1) {
        if (enc == RST_ENCODE_RAW || enc == RST_ENCODE_RUN_LIST) {
            if (!reversed) chain = RstReverseGray::create(chain, RstColorType::gray_reverse());
            if (chain) chain = ccitt(chain);
        } else if (enc == RST_ENCODE_MR) {
            chain = RstDecodeMR::create(chain, nullptr);
            if (chain) chain = ccitt(chain);
        }
    } else if (enc == RST_ENCODE_RAW) {
        const RstEncodeJPEGOption jpeg(o.quality, kSampling422);
        if (samples == 1 && h.colormap) {
            chain = RstApplyColormap::create(chain);
            if (chain) chain = RstTransformColorTo::create(chain, RstColorType::ycbcr());
        } else if (samples == 1) {
            if (reversed) chain = RstReverseGray::create(chain, nullptr);
        } else {
            chain = RstTransformColorTo::create(chain, RstColorType::ycbcr());
        }
        if (chain) chain = RstEncodeJPEG::create(chain, &jpeg);
    }
    if (!chain) return nullptr;
    auto* writer = new (std::nothrow) RstWritePDFFmt(chain, manager, o);
    return rst_create_end(static_cast<RstWrite*>(writer), guard);
}

bool RstWritePDFFmt::initiate() {
    if (state_ == 0 && manager_->start_page(option_)) {
        state_ = 2;
        return true;
    }
    state_ = 3;
    return false;
}

int RstWritePDFFmt::write() { return manager_->page_step(state_, source(), false); }
