// What libcups' own reader makes of a description file, in plain records, so that a test can set
// it beside the driver's reader without naming libcups' types.
#pragma once

#include <string>
#include <vector>

namespace ppdtest {

struct CupsOption {
    std::string keyword, text, code;
};

struct CupsFeature {
    std::string keyword, text, ui, group, defaultOption;
    std::vector<CupsOption> options;
};

struct CupsConstraint {
    std::string feature1, option1, feature2, option2;
};

struct CupsSize {
    std::string name;
    double width, length, left, bottom, right, top;
};

struct CupsReading {
    bool opened = false;
    std::string error;  // ppdErrorString and line when not opened
    int errorLine = 0;
    std::vector<CupsFeature> features;  // in group order, then file order
    std::vector<CupsConstraint> constraints;
    std::vector<CupsSize> sizes;
    bool variableSizes = false;
    double customMin[2] = {0, 0}, customMax[2] = {0, 0};
    std::string product, nickName, shortNickName;
    bool colorDevice = false;
};

// ppdOpenFile of the file, its defaults marked (ppdMarkDefaults) as a driver would before use.
CupsReading readWithCups(const std::string& path);

}  // namespace ppdtest
