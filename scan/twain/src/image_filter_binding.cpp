// Binding of the image filter library: every entry the source needs must be there, or none is
// kept (and the device then cannot be opened, which needs the scaler).
#include "image_filter_binding.h"

#include "localisation.h"
#include "module_paths.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

ImageFilterEntries& entries() {
    static ImageFilterEntries e;
    return e;
}

template <class F>
F bindNamed(HMODULE library, HMODULE module, UINT nameId) {
    char name[64] = {};
    if (LoadLocalizedString(module, nameId, name, sizeof name) <= 0) return nullptr;
    return BindExport<F>(library, name);
}

}  // namespace

const ImageFilterEntries& ImageFilter() { return entries(); }

bool BindImageFilter(HMODULE module) {
    ImageFilterEntries& e = entries();
    if (e.library) return false;
    char libraryName[64] = {}, path[MAX_PATH] = {};
    if (LoadLocalizedString(module, IDS_FILTER_LIBRARY, libraryName, sizeof libraryName) <= 0 ||
        !ModuleSiblingPath(module, libraryName, path, sizeof path))
        return false;
    HMODULE library = LoadLibraryA(path);
    if (!library) return false;
    ImageFilterEntries bound;
    bound.library = library;
    bound.create = bindNamed<PFN_fgf_Create>(library, module, IDS_FGF_CREATE);
    bound.run = bindNamed<PFN_fgf_Run>(library, module, IDS_FGF_RUN);
    bound.release = bindNamed<PFN_fgf_Release>(library, module, IDS_FGF_RELEASE);
    bound.zoomAndDelBack = bindNamed<PFN_fgf_ZoomAndDelBack>(library, module, IDS_FGF_ZOOM);
    bound.fullToGray = bindNamed<PFN_fgf_FullToGray>(library, module, IDS_FGF_FULLTOGRAY);
    bound.noiseReduction = BindExport<PFN_MonocromeNoiseReduction>(library, "MonocromeNoiseReduction");
    bound.processClarix = GetProcAddress(library, "ProcessClarix");
    char text[256] = {};
    if (!bound.create || !bound.run || !bound.release || !bound.zoomAndDelBack || !bound.fullToGray ||
        !bound.noiseReduction || bound.create(text) == 0) {
        FreeLibrary(library);
        return false;
    }
    e = bound;
    return true;
}

void UnbindImageFilter() {
    ImageFilterEntries& e = entries();
    if (!e.library) return;
    (void)e.release();  // the library goes either way
    FreeLibrary(e.library);
    e = ImageFilterEntries{};
}

}  // namespace twainsource
