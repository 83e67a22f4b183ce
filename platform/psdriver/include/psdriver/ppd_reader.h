// The core PostScript driver's reading of a printer description (PPD) file: its main keywords,
// user-interface features with their groups, options, translation strings, invocation code and
// defaults, constraints, paper dimensions, imageable areas and custom page size parameters.
// Platform-internal: the driver's own halves, their tests and benchmarks use it; plug-ins reach
// what it read only through the driver's interfaces.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ppd {

// The grammar's field limits: a line, a main or option keyword, a translation string (decoded),
// a quoted or invocation value. Longer is refused.
inline constexpr size_t kMaxLineBytes = 255;
inline constexpr size_t kMaxKeywordBytes = 40;
inline constexpr size_t kMaxTranslationBytes = 128;
inline constexpr size_t kMaxValueBytes = 65535;

struct Option {
    std::string keyword;
    std::string translation;  // hex substrings decoded; empty when the file gives none
    std::string invocation;   // the code between the quotes, as written
    int line = 0;
};

struct Feature {
    std::string keyword;  // without the asterisk
    std::string translation;
    std::string uiType;  // "PickOne", "PickMany" or "Boolean"
    bool jcl = false;    // opened by *JCLOpenUI
    std::string group;   // keyword of the enclosing *OpenGroup, empty when none
    std::string groupTranslation;
    std::string defaultOption;  // of *Default<keyword>, empty when none
    std::vector<Option> options;
    std::string orderSection;  // of *OrderDependency, empty when none
    double order = 0;
    int line = 0;  // of its *OpenUI
};

struct Constraint {
    std::string feature1, option1, feature2, option2;  // options empty for "any"
    int line = 0;
};

struct PaperDimension {
    std::string size;
    double width = 0, height = 0;
};

struct ImageableArea {
    std::string size;
    double left = 0, bottom = 0, right = 0, top = 0;
};

struct CustomParameter {
    std::string name;  // Width, Height, WidthOffset, HeightOffset, Orientation
    int order = 0;
    std::string type;  // points, int, real...
    double minimum = 0, maximum = 0;
};

// A main keyword statement outside every feature: *Product, *NickName, *ColorDevice... Its
// value is the text after the colon, without its quotes; a statement with an option keyword
// keeps that too.
struct Attribute {
    std::string keyword;
    std::string option;
    std::string value;
    int line = 0;
};

// Something the reader refused: the line it starts on and why. The statement (or the feature
// it belongs to) is left out; the rest of the file is read on.
struct Problem {
    int line = 0;
    std::string reason;
};

struct PpdFile {
    std::vector<Attribute> attributes;
    std::vector<Feature> features;
    std::vector<Constraint> constraints;
    std::vector<PaperDimension> paperDimensions;
    std::vector<ImageableArea> imageableAreas;
    std::vector<CustomParameter> customParameters;
    std::vector<Problem> problems;

    // The first attribute of that main keyword (and option, when given), or null.
    const Attribute* attribute(std::string_view keyword, std::string_view option = {}) const;
    const Feature* feature(std::string_view keyword) const;
};

// Reads a whole file's bytes. Null when they are no description at all (the first statement is
// not *PPD-Adobe); otherwise the description with every refused part in its problems.
std::optional<PpdFile> readPpd(std::string_view bytes);

// The option of `feature` named `keyword`, or null.
const Option* findOption(const Feature& feature, std::string_view keyword);

}  // namespace plat::ppd
