// libcups' description reader, called as its documentation gives it. Its description calls are
// marked deprecated in favour of the destination interface, which reads no files; the reader is
// still the reference this test compares with.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include "cups_reading.h"

#include <cups/ppd.h>

namespace ppdtest {

namespace {

const char* uiName(ppd_ui_t ui) {
    switch (ui) {
        case PPD_UI_BOOLEAN: return "Boolean";
        case PPD_UI_PICKONE: return "PickOne";
        case PPD_UI_PICKMANY: return "PickMany";
    }
    return "?";
}

void addGroup(CupsReading& r, const ppd_group_t& group) {
    for (int i = 0; i < group.num_options; ++i) {
        const ppd_option_t& o = group.options[i];
        CupsFeature f{o.keyword, o.text, uiName(o.ui), group.name, o.defchoice, {}};
        for (int c = 0; c < o.num_choices; ++c)
            f.options.push_back({o.choices[c].choice, o.choices[c].text, o.choices[c].code ? o.choices[c].code : ""});
        r.features.push_back(std::move(f));
    }
    for (int s = 0; s < group.num_subgroups; ++s) addGroup(r, group.subgroups[s]);
}

}  // namespace

CupsReading readWithCups(const std::string& path) {
    CupsReading r;
    ppdSetConformance(PPD_CONFORM_RELAXED);
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (!ppd) {
        int line = 0;
        const ppd_status_t status = ppdLastError(&line);
        r.error = ppdErrorString(status);
        r.errorLine = line;
        return r;
    }
    r.opened = true;
    ppdMarkDefaults(ppd);
    for (int g = 0; g < ppd->num_groups; ++g) addGroup(r, ppd->groups[g]);
    for (int c = 0; c < ppd->num_consts; ++c) {
        const ppd_const_t& k = ppd->consts[c];
        r.constraints.push_back({k.option1, k.choice1, k.option2, k.choice2});
    }
    for (int s = 0; s < ppd->num_sizes; ++s) {
        const ppd_size_t& z = ppd->sizes[s];
        r.sizes.push_back({z.name, z.width, z.length, z.left, z.bottom, z.right, z.top});
    }
    r.variableSizes = ppd->variable_sizes != 0;
    r.customMin[0] = ppd->custom_min[0];
    r.customMin[1] = ppd->custom_min[1];
    r.customMax[0] = ppd->custom_max[0];
    r.customMax[1] = ppd->custom_max[1];
    r.product = ppd->product ? ppd->product : "";
    r.nickName = ppd->nickname ? ppd->nickname : "";
    if (ppd_attr_t* a = ppdFindAttr(ppd, "ShortNickName", nullptr)) r.shortNickName = a->value ? a->value : "";
    r.colorDevice = ppd->color_device != 0;
    ppdClose(ppd);
    return r;
}

}  // namespace ppdtest
