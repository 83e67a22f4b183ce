// PSProcServer: the plug-in's own PostScript at the driver's injection points, from the job's
// settings: procedure sets defined at the end of the prolog, device features at the setup,
// and per page or sheet the paper orientation and the sheet rotation. Every text goes through
// the driver's stream, so it lands at the injection point; a point where nothing is written
// gets no markers.
#include <cstdio>
#include <cstring>
#include <string>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_rendering.h"

namespace {

constexpr char kPsSource[] = "rfpsprocserver.cpp";
constexpr DWORD kNewSheetBegin = 0x10100001;
constexpr DWORD kNewSheetEnd = 0x10100002;
constexpr DWORD kCapSheetRotation = 0x8;

const char kRotationB[] =
    "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
    "startpage\r\ngsave mysetup concat colspRefresh\r\n";
const char kRotationA[] =
    "userdict pagesave restore\r\ngrestore\r\ngrestore\r\n180 rotate\r\n"
    "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\nstartpage\r\n"
    "gsave userdict begin /pagesave save def end mysetup concat colspRefresh\r\n";
const char kVerticalRotation[] =
    "/VerticalRotation{2 dict begin/OrgY exch def/OrgX exch def mysetup 180 matrix\r\n"
    "rotate matrix concatmatrix dup 4 OrgX put dup 5 OrgY put mysetup matrix\r\n"
    "invertmatrix concat concat end}bind def";
// Fit to page: the init call keeps the document's paper and the target's size and margins and
// makes the setup's page size request ask for the target; each page then keeps its own paper
// and is scaled, centred, onto the target's imageable area. A page size request after the
// first page's scaling only resets the graphics state, so the scaling stays.
const char kFitToPage[] =
    "/FitToPageInit{OEMPluginDict begin OEMPluginDict dup/MgBY 4 -1 roll put dup\r\n"
    "/MgTY 4 -1 roll put dup/MgRX 4 -1 roll put dup/MgLX 4 -1 roll put dup/NewY 4\r\n"
    "-1 roll put dup/NewX 4 -1 roll put dup/OrigY 4 -1 roll put dup/OrigX 4 -1\r\n"
    "roll put pop/skipsetpd false def/PrimaryMatrix matrix currentmatrix def end}\r\n"
    "bind def\r\n"
    "userdict/setpagedevice{OEMPluginDict begin dup/PageSize known 1 index\r\n"
    "/ImagingBBox known and{dup/PageSize get aload pop/OrigY exch def/OrigX exch\r\n"
    "def dup/PageSize[NewX NewY]put}if skipsetpd{pop PrimaryMatrix setmatrix\r\n"
    "newpath initclip 0 setgray 1 setlinewidth 0 setlinecap 0 setlinejoin\r\n"
    "10 setmiterlimit[]0 setdash end}{end systemdict/setpagedevice get exec\r\n"
    "OEMPluginDict/PrimaryMatrix matrix currentmatrix put}ifelse}bind put\r\n"
    "/FitToPageSet{OEMPluginDict begin/OrigY exch def/OrigX exch def end}bind def\r\n"
    "/FitToPage{OEMPluginDict begin/skipsetpd true def 10 dict begin\r\n"
    "/TransformMatrix matrix currentmatrix PrimaryMatrix matrix invertmatrix\r\n"
    "matrix concatmatrix def\r\n"
    "PrimaryMatrix setmatrix\r\n"
    "/ImageOrigX OrigX MgLX sub MgRX sub def\r\n"
    "/ImageOrigY OrigY MgTY sub MgBY sub def\r\n"
    "/ImageNewX NewX MgLX sub MgRX sub def\r\n"
    "/ImageNewY NewY MgTY sub MgBY sub def\r\n"
    "/ScaleX ImageNewX ImageOrigX div def/ScaleY ImageNewY ImageOrigY div def\r\n"
    "/Scale ScaleX ScaleY lt{ScaleX}{ScaleY}ifelse def\r\n"
    "NewX 2 div NewY 2 div translate\r\n"
    "Scale Scale scale OrigX -2 div OrigY -2 div\r\n"
    "translate TransformMatrix concat end end}bind def";

// The sizes whose portrait sheets a mixed-size document cannot staple with the others.
const char* const kLongEdgeFedSizes[] = {"A3", "B4", "Tabloid", "TZ8-KAI", "TZ8-KAI-GCO"};

// Micrometres as whole points.
long wholePoints(LONG um) { return long((static_cast<long long>(um) * 72 + (um < 0 ? -12700 : 12700)) / 25400); }
// Tenths of a millimetre as whole points.
long tenthsToPoints(LONG tenths) { return long((static_cast<long long>(tenths) * 720 + 1270) / 2540); }

// Micrometres as millimetres with three decimals.
std::string millimetres(LONG um) {
    char text[32];
    const LONG whole = um / 1000, part = (um < 0 ? -um : um) % 1000;
    std::snprintf(text, sizeof text, "%s%ld.%03ld", um < 0 && whole == 0 ? "-" : "", long(whole), long(part));
    return text;
}

// Micrometres as points with five decimals: X = value * 7,200,000 / 25,400.
std::string points5(LONG um) {
    const long long x = static_cast<long long>(um) * 7200000LL / 25400LL;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%05lld", x / 100000, (x < 0 ? -x : x) % 100000);
    return text;
}

class PSProcServer final : public RenderingFunction {
public:
    ~PSProcServer() override {
        PsDelete(settings_);
        PsDelete(presets_);
        PsDelete(values_);
    }
    const char* GetName() override { return "PSProcServer"; }

    HRESULT Initialize(RenderingSystem* system) override {
        const HRESULT r = InitializeOnce(system);
        if (FAILED(r)) return r;
        if (!devobj_ || !core_) return E_FAIL;
        values_ = PsNew<PrinterDataValue>(printer_);
        presets_ = PsNew<OptionConfigFile>(printer_);
        settings_ = PsNew<DmValue>(static_cast<void*>(FindPrivateDevmode(devmode_)), values_, presets_);
        return values_ && presets_ && settings_ ? S_OK : E_FAIL;
    }

    HRESULT OnInject(DWORD index) override {
        begun_ = false;
        if (index == PSINJECT_BEGINDEFAULTS || index == PSINJECT_BEGINPAGESETUP) point();
        if (index == PSINJECT_DOCSUPPLIEDRES) {
            for (int i = 0; i < resources_; ++i) WriteText(("%%+ procset " + std::string(names_[i]) + "\r\n").c_str());
            return S_OK;
        }
        if (index == PSINJECT_BEGINPAGESETUP) account();
        if (newSheet_ && index == PSINJECT_BEGINPAGESETUP) handlers(kNewSheetBegin);
        if (newSheet_ && index == PSINJECT_ENDPAGESETUP) handlers(kNewSheetEnd);
        handlers(index);
        if (index == PSINJECT_ENDPROLOG && resources_) InsertText("end\r\n");
        if (begun_) WriteText("%-OEMPluginInsertEnd\r\n");
        return S_OK;
    }

    void InsertText(const std::string& text) {
        if (!begun_) {
            WriteText("%-OEMPluginInsertBegin\r\n");
            begun_ = true;
        }
        WriteText(text.c_str(), DWORD(text.size()));
    }
    void DefineResource(const char* name, const char* body) {
        if (!resources_) InsertText("userdict /OEMPluginDict 100 dict dup begin put\r\n");
        if (resources_ < 10) std::snprintf(names_[resources_++], sizeof names_[0], "%s", name);
        InsertText(std::string("%%BeginResource: file ") + name + "\r\n" + body + "\r\n%%EndResource\r\n");
    }
    void WriteNonPpdFeature(const char* name, const std::string& option, const std::string& code) {
        InsertText("featurebegin{\r\n%%BeginNonPPDFeature: OEMPlugin" + std::string(name) +
                   (option.empty() ? "" : " " + option) + "\r\n" + code + "\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n");
    }
    static std::string CustomCall(const std::string& argument, const char* procedure) {
        return argument + "/Custom/ProcSet findresource/" + procedure + " get exec";
    }

private:
    bool setting(const char* keyword, DWORD type, void* out, DWORD size) {
        if (settings_ && settings_->Get(keyword, type, out, size, FALSE)) return true;
        PS_LOG(kPsLogError, "Invalid Feature Keyword [%s].\n", keyword);
        return false;
    }
    bool flag(const char* keyword) {
        DWORD v = 0;
        return setting(keyword, kDmFlag, &v, sizeof v) && v;
    }
    // The settings reader follows the device mode of the page at hand.
    void point() {
        devmode_ = system_->GetPublicDevmode();
        if (!devmode_) return;
        PsDelete(settings_);
        settings_ = PsNew<DmValue>(static_cast<void*>(FindPrivateDevmode(devmode_)), values_, presets_);
    }

    void account() {
        std::memcpy(previousDm_, currentDm_, sizeof currentDm_);
        std::memcpy(previousSlot_, currentSlot_, sizeof currentSlot_);
        if (devmode_) std::memcpy(currentDm_, devmode_, sizeof currentDm_);
        currentSlot_[0] = 0;
        (void)GetFeatureOption("InputSlot", currentSlot_, sizeof currentSlot_);
        const auto* cur = reinterpret_cast<const DEVMODEW*>(currentDm_);
        const auto* prev = reinterpret_cast<const DEVMODEW*>(previousDm_);
        if (logical_ == 0) {
            sheets_ = 1;
            onSheet_ = 1;
            DWORD n = 1;
            perSheet_ = GetPagesPerSheet(&n) && n ? n : 1;
            rotateSheet_ = (perSheet_ == 2 || perSheet_ == 6) && cur->dmOrientation == 1;
            newSheet_ = true;
        } else if (cur->dmPaperSize == prev->dmPaperSize && cur->dmPaperLength == prev->dmPaperLength &&
                   cur->dmPaperWidth == prev->dmPaperWidth && std::strcmp(currentSlot_, previousSlot_) == 0 &&
                   onSheet_ != perSheet_) {
            newSheet_ = false;
            ++onSheet_;
        } else {
            ++sheets_;
            onSheet_ = 1;
            newSheet_ = true;
        }
        ++logical_;
        PS_LOG(kPsLogNotice, "PageCount: cLogical(%d), cPhysical(%d), cNup(%d)\n", int(logical_), int(sheets_),
               int(onSheet_));
    }

    void handlers(DWORD at) {
        const auto* dm = devmode_;
        const bool portrait = dm && dm->dmOrientation == 1, landscape = dm && dm->dmOrientation == 2;
        // Sheet rotation.
        if (at == kNewSheetEnd && values_->HasCapability(kCapSheetRotation) && rotateSheet_) {
            char format[64] = {};
            if (GetFeatureOption("%OutputFormat", format, sizeof format))
                InsertText(std::strcmp(format, "Portability") == 0 ? kRotationA : kRotationB);
        }
        // Insert-sheet size.
        if (at == PSINJECT_ENDSETUP && flag("$IntUserSize")) {
            DWORD w = 0, h = 0;
            if (setting("$IntUserPtWidth", kDmU32, &w, sizeof w) && setting("$IntUserPtHeight", kDmU32, &h, sizeof h)) {
                char code[320];
                std::snprintf(code, sizeof code,
                              "/Custom /ProcSet findresource dup /setinsertsheet known {\r\n"
                              "    /setinsertsheet get 2 dict dup\r\n    /ManualPageSize [%ld %ld] put\r\n"
                              "    dup /ManualDirection %d put\r\n    exch exec pop\r\n}{pop} ifelse",
                              long(w), long(h), w >= h ? 1 : 0);
                WriteNonPpdFeature("IntManualSize", "Custom", code);
            }
        }
        // Image rotation.
        char rotation[32] = {};
        const bool rotating = (at == PSINJECT_ENDPROLOG || at == PSINJECT_ENDPAGESETUP) &&
                              setting("$ImageRotation", kDmOption, rotation, sizeof rotation);
        if (rotating && at == PSINJECT_ENDPROLOG && std::strcmp(rotation, "None") != 0)
            DefineResource("OEMVerticalRotation 1.0 0", kVerticalRotation);
        if (rotating && at == PSINJECT_ENDPAGESETUP &&
            (std::strcmp(rotation, "All") == 0 || (std::strcmp(rotation, "PortOnly") == 0 && portrait) ||
             (std::strcmp(rotation, "LandOnly") == 0 && landscape))) {
            const std::string origin = imageOrigin();
            if (!origin.empty()) InsertText(origin + " OEMPluginDict /VerticalRotation get exec\r\n");
        }
        // Fit to page.
        LONG fit = 0;
        const bool fitting = fitActive_ &&
                             (at == PSINJECT_ENDPROLOG || at == PSINJECT_BEGINSETUP || at == PSINJECT_BEGINPAGESETUP ||
                              at == PSINJECT_ENDPAGESETUP) &&
                             setting("$FitToPage", kDmS32, &fit, sizeof fit) && fit != 0;
        // The procedures replace the page size request as soon as they are defined: without a
        // target to fit onto, fit to page is off for the document before anything is written.
        if (fitting && at == PSINJECT_ENDPROLOG) {
            if (fitTarget(fit).empty()) fitActive_ = false;
            else DefineResource("OEMFitToPage 1.1 0", kFitToPage);
        }
        if (fitActive_ && fitting && at == PSINJECT_BEGINSETUP) {
            const std::string target = fitTarget(fit);
            if (!target.empty()) InsertText(paperSize() + target + "OEMPluginDict /FitToPageInit get exec\r\n");
        }
        if (fitActive_ && fitting && at == PSINJECT_BEGINPAGESETUP)
            InsertText(paperSize() + "OEMPluginDict /FitToPageSet get exec\r\n");
        if (fitActive_ && fitting && at == PSINJECT_ENDPAGESETUP) InsertText("OEMPluginDict /FitToPage get exec\r\n");
        // Frame N-up.
        if (at == PSINJECT_ENDSETUP && flag("$DisableFrameNup"))
            WriteNonPpdFeature("FrameNup", "False", "/framenup where {pop /framenup false store} if");
        // Binding margin.
        if (at == PSINJECT_ENDSETUP) {
            char where[32] = {};
            DWORD front = 0, back = 0;
            if (setting("$BindMarginLocation", kDmOption, where, sizeof where) && std::strcmp(where, "None") != 0 &&
                setting("$BindMarginFrontWidth", kDmU32, &front, sizeof front) &&
                setting("$BindMarginBackWidth", kDmU32, &back, sizeof back)) {
                const std::string w = where;
                int f = 0, b = 0;
                if (w == "TopSef" || w == "TopLef") f = 1, b = 2;
                else if (w == "BottomSef" || w == "BottomLef") f = 2, b = 1;
                else if (w == "LeftSef" || w == "LeftLef") f = 3, b = 4;
                else if (w == "RightSef" || w == "RightLef") f = 4, b = 3;
                const std::string args = std::to_string(f) + " " + millimetres(LONG(front)) + " " + std::to_string(b) +
                                         " " + millimetres(LONG(back));
                WriteNonPpdFeature("ImageShift", args, CustomCall(args, "setimageshift"));
            }
        }
        // Saddle margin.
        if (at == PSINJECT_ENDSETUP && flag("$SaddleMargin")) {
            DWORD width = 0;
            if (setting("$SaddleMarginWidth", kDmU32, &width, sizeof width)) {
                const std::string w = millimetres(LONG(width));
                WriteNonPpdFeature("SignatureImageShift", w, CustomCall(w, "setsignatureimageshift"));
            }
        }
        // Paper orientation.
        if (at == kNewSheetBegin) {
            const int v = perSheet_ == 1 ? (landscape ? 1 : 0) : (rotateSheet_ ? 1 : 0);
            const std::string arg = std::to_string(v);
            WriteNonPpdFeature("PaperOrientation", arg, CustomCall(arg, "setpaperorientation"));
        }
        // Colour balance.
        if (at == PSINJECT_BEGINSETUP && flag("$ColorBalanceAdjustment")) {
            for (const char* colour : {"Cyan", "Magenta", "Yellow", "Black"})
                for (const char* level : {"High", "Middle", "Low"}) {
                    char keyword[64];
                    std::snprintf(keyword, sizeof keyword, "$ColorDensity_%s%s", colour, level);
                    LONG d = 0;
                    if (!setting(keyword, kDmS32, &d, sizeof d)) continue;
                    char args[64];
                    std::snprintf(args, sizeof args, "/%s/%s %ld", colour, level, long(d));
                    WriteNonPpdFeature("ColorDensity", args, CustomCall(args, "setcolorbalance"));
                }
        }
        // RGB correction off: the driver leaves out the image type, which the device still needs.
        if (at == PSINJECT_ENDSETUP) {
            char correction[64] = {}, type[64] = {};
            if (GetFeatureOption("TZRGBCorrection", correction, sizeof correction) &&
                std::strcmp(correction, "None") == 0 && GetFeatureOption("TZRGBImageType", type, sizeof type))
                WritePpdFeature("TZRGBImageType", type);
        }
        // Mixed-size staple: the sheets fed the other way than the rest are not stapled.
        if (at == PSINJECT_ENDSETUP && flag("$MixSizedStapleDocument")) {
            char output[64] = {}, size[64] = {}, orientation[64] = {};
            if (GetFeatureOption("TZOutputOptions", output, sizeof output) &&
                std::strcmp(output, "FinisherTypeA") == 0 && GetFeatureOption("PageSize", size, sizeof size) &&
                GetFeatureOption("%Orientation", orientation, sizeof orientation)) {
                bool longEdge = false;
                for (const char* s : kLongEdgeFedSizes) longEdge = longEdge || std::strcmp(size, s) == 0;
                if ((longEdge && std::strcmp(orientation, "Portrait") == 0) ||
                    (!longEdge && std::strcmp(orientation, "Landscape") == 0))
                    WritePpdFeature("TZStaple", "None");
            }
        }
    }

    // The PPD's code of an option, as the driver would send it.
    void WritePpdFeature(const char* feature, const char* option) {
        char invocation[1024] = {};
        DWORD type = 0, needed = 0;
        if (!core_ || FAILED(core_->GetOptionAttribute(devobj_, 0, feature, option, "Invocation", &type,
                                                       reinterpret_cast<PBYTE>(invocation), sizeof invocation - 1,
                                                       &needed)) ||
            type != kADT_ASCII)
            return;
        InsertText(std::string("featurebegin{\r\n%%BeginFeature: *") + feature + " " + option + "\r\n" + invocation +
                   "\r\n%%EndFeature\r\n}featurecleanup\r\n");
    }

    // The public device mode's paper, width then length, in points.
    std::string paperSize() const {
        const auto* dm = devmode_;
        char text[64];
        std::snprintf(text, sizeof text, "%ld %ld ", dm ? tenthsToPoints(dm->dmPaperWidth) : 0L,
                      dm ? tenthsToPoints(dm->dmPaperLength) : 0L);
        return text;
    }

    // The n-th page size's dimension and margins in points, in the init call's order; empty
    // when there is none to give. A missing n-th size, or the custom size (whose values the
    // driver does not give), switches fit to page off for the document.
    std::string fitTarget(LONG n) {
        char list[2048] = {};
        DWORD needed = 0;
        if (!core_ || FAILED(core_->EnumOptions(devobj_, 0, "PageSize", list, sizeof list - 2, &needed)) || !list[0]) {
            PS_LOG(kPsLogError, "EnumOptions Failed.\n");
            return {};
        }
        const char* option = list;
        for (LONG i = 1; i < n && *option; ++i) option += std::strlen(option) + 1;
        if (n < 1 || !*option || std::strcmp(option, "CustomPageSize") == 0) {
            fitActive_ = false;
            return {};
        }
        LONG size[2] = {}, area[4] = {};
        DWORD type = 0;
        if (FAILED(core_->GetOptionAttribute(devobj_, 0, "PageSize", option, "PaperDimension", &type,
                                             reinterpret_cast<PBYTE>(size), sizeof size, &needed)) ||
            type != kADT_SIZE ||
            FAILED(core_->GetOptionAttribute(devobj_, 0, "PageSize", option, "ImageableArea", &type,
                                             reinterpret_cast<PBYTE>(area), sizeof area, &needed)) ||
            type != kADT_RECT)
            return {};
        const LONG cx = size[0], cy = size[1], left = area[0], top = area[1], right = area[2], bottom = area[3];
        char text[160];
        std::snprintf(text, sizeof text, "%ld %ld %ld %ld %ld %ld ", wholePoints(cx), wholePoints(cy),
                      wholePoints(cy - top), wholePoints(bottom), wholePoints(left), wholePoints(cx - right));
        return text;
    }

    std::string imageOrigin() {
        char mirroring[32] = {}, orientation[32] = {};
        if (!GetFeatureOption("%Mirroring", mirroring, sizeof mirroring) ||
            !GetFeatureOption("%Orientation", orientation, sizeof orientation))
            return {};
        const RECTL* m = system_->GetMargins();
        const bool mirror = std::strcmp(mirroring, "True") == 0;
        const std::string o = orientation;
        LONG x = m->left, y = m->top;
        if (mirror) {
            if (o == "Portrait") x = m->left, y = m->top;
            else if (o == "Landscape") x = m->left, y = m->bottom;
            else x = m->right, y = m->top;
        } else {
            if (o == "Portrait") x = m->right, y = m->top;
            else if (o == "Landscape") x = m->right, y = m->bottom;
            else x = m->left, y = m->top;
        }
        return points5(x) + " " + points5(y);
    }

    bool begun_ = false;
    bool fitActive_ = true;
    char names_[10][64] = {};
    int resources_ = 0;
    DWORD logical_ = 0, sheets_ = 0, onSheet_ = 0, perSheet_ = 1;
    bool rotateSheet_ = false, newSheet_ = false;
    alignas(DEVMODEW) BYTE currentDm_[220] = {};
    alignas(DEVMODEW) BYTE previousDm_[220] = {};
    char currentSlot_[64] = {}, previousSlot_[64] = {};
    PrinterDataValue* values_ = nullptr;
    OptionConfigFile* presets_ = nullptr;
    DmValue* settings_ = nullptr;
};

}  // namespace

RenderingFunction* CreatePSProcServer() { return PsNew<PSProcServer>(); }
