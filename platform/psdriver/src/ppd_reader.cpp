// The printer description reader: one pass over the file's bytes, statement by statement, with
// the grammar's limits checked as each field is taken. A statement it refuses is named by its
// line; a feature that holds one is left out whole, so that a half-read feature never reaches
// the sheets or a device mode. Nothing is read past the bytes given.
#include "psdriver/ppd_reader.h"

#include <cstdlib>
#include <map>
#include <utility>

namespace plat::ppd {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool lineEnd(char c) { return c == '\n' || c == '\r'; }
// Keyword characters: printable, without the separators of a statement.
bool keywordChar(char c) { return c > 32 && c < 127 && c != ':' && c != '/'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A translation string with its hex substrings (<41 42>) decoded; false for a substring that
// does not close or holds anything but hex digits and blanks, or an odd count of digits.
bool decodeHex(std::string_view text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') {
            out->push_back(text[i]);
            continue;
        }
        int high = -1;
        for (++i;; ++i) {
            if (i >= text.size()) return false;
            if (text[i] == '>') break;
            if (blank(text[i]) || lineEnd(text[i])) continue;
            const int digit = hexDigit(text[i]);
            if (digit < 0) return false;
            if (high < 0) {
                high = digit;
            } else {
                out->push_back(char(high * 16 + digit));
                high = -1;
            }
        }
        if (high >= 0) return false;
    }
    return true;
}

// Whitespace-separated numbers of a value; false when there are not exactly `count` of them
// or one is no number.
bool numbers(std::string_view text, size_t count, double* out) {
    size_t n = 0, i = 0;
    while (true) {
        while (i < text.size() && (blank(text[i]) || lineEnd(text[i]))) ++i;
        if (i == text.size()) break;
        size_t end = i;
        while (end < text.size() && !blank(text[end]) && !lineEnd(text[end])) ++end;
        if (n == count) return false;
        const std::string word(text.substr(i, end - i));
        char* stop = nullptr;
        out[n++] = std::strtod(word.c_str(), &stop);
        if (!stop || *stop) return false;
        i = end;
    }
    return n == count;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (blank(text[i]) || lineEnd(text[i]))) ++i;
        size_t end = i;
        while (end < text.size() && !blank(text[end]) && !lineEnd(text[end])) ++end;
        if (end > i) out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// One statement: *Keyword[ Option[/Translation]][: Value].
struct Statement {
    std::string keyword;
    std::string option;
    std::string translation;
    bool hasValue = false;
    bool quoted = false;
    std::string value;
    int line = 0;
};

struct OpenFeature {
    Feature feature;
    bool refused = false;
    bool duplicate = false;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : text_(bytes) {}

    std::optional<PpdFile> read() {
        bool first = true;
        while (pos_ < text_.size()) {
            Statement s;
            const int status = next(&s);
            if (status == kNone) continue;
            if (first) {
                // Only a description is read at all: its first statement names the format.
                if (status != kStatement || s.keyword != "PPD-Adobe") return std::nullopt;
                first = false;
            }
            if (status == kRefused) continue;
            take(s);
        }
        if (first) return std::nullopt;
        if (open_) {
            refuse(open_->feature.line, "*OpenUI *" + open_->feature.keyword + " has no *CloseUI");
            open_.reset();
        }
        if (groupOpen_) refuse(groupLine_, "*OpenGroup: " + group_ + " has no *CloseGroup");
        finish();
        return std::move(file_);
    }

private:
    enum { kNone, kStatement, kRefused };

    void refuse(int line, std::string reason) { file_.problems.push_back({line, std::move(reason)}); }

    // A statement refused: the feature it lies in goes with it.
    int refused(int line, std::string reason) {
        refuse(line, std::move(reason));
        if (open_) open_->refused = true;
        return kRefused;
    }

    // The physical line at pos_ (its end excluded) and pos_ moved past its end.
    std::string_view takeLine() {
        const size_t start = pos_;
        while (pos_ < text_.size() && !lineEnd(text_[pos_])) ++pos_;
        const std::string_view line = text_.substr(start, pos_ - start);
        skipLineEnd();
        ++line_;
        return line;
    }
    void skipLineEnd() {
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }

    // The next statement, or kNone for a blank line or a comment.
    int next(Statement* s) {
        const size_t lineStart = pos_;
        const std::string_view line = takeLine();
        s->line = line_;
        size_t i = 0;
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size()) return kNone;
        if (line.size() > kMaxLineBytes) {
            skipOpenQuote(lineStart, line);
            return refused(line_, "the line is longer than 255 bytes");
        }
        if (line[0] != '*') return refused(line_, "the line is no statement (it does not begin with '*')");
        if (line.size() > 1 && line[1] == '%') return kNone;
        i = 1;
        while (i < line.size() && keywordChar(line[i])) ++i;
        s->keyword.assign(line.substr(1, i - 1));
        if (s->keyword.empty()) return refused(line_, "the statement has no keyword");
        if (s->keyword.size() > kMaxKeywordBytes) {
            skipOpenQuote(lineStart, line);
            return refused(line_, "the keyword *" + s->keyword.substr(0, 16) + "... is longer than 40 bytes");
        }
        if (i < line.size() && !blank(line[i]) && line[i] != ':') {
            skipOpenQuote(lineStart, line);
            return refused(line_, "the keyword *" + s->keyword + " is followed by '" + line[i] + "'");
        }
        while (i < line.size() && blank(line[i])) ++i;
        if (i < line.size() && line[i] != ':') {
            // An option keyword, and perhaps its translation.
            const size_t start = i;
            while (i < line.size() && keywordChar(line[i])) ++i;
            s->option.assign(line.substr(start, i - start));
            if (s->option.size() > kMaxKeywordBytes)
                return refused(line_, "the option keyword of *" + s->keyword + " is longer than 40 bytes");
            if (i < line.size() && line[i] == '/') {
                const size_t from = ++i;
                while (i < line.size() && line[i] != ':') ++i;
                if (!decodeHex(line.substr(from, i - from), &s->translation))
                    return refused(line_, "the translation of *" + s->keyword + " " + s->option + " is malformed");
                if (s->translation.size() > kMaxTranslationBytes)
                    return refused(line_, "the translation of *" + s->keyword + " " + s->option +
                                              " is longer than 128 bytes");
            } else {
                while (i < line.size() && blank(line[i])) ++i;
            }
            if (i >= line.size() || line[i] != ':')
                return refused(line_, "the option " + s->option + " of *" + s->keyword + " has no value");
        }
        if (i >= line.size()) return kStatement;  // a statement without a value (*End)
        ++i;  // the colon
        s->hasValue = true;
        while (i < line.size() && blank(line[i])) ++i;
        if (i < line.size() && line[i] == '"') return quotedValue(s, lineStart + i + 1);
        size_t end = line.size();
        while (end > i && blank(line[end - 1])) --end;
        s->value.assign(line.substr(i, end - i));
        return kStatement;
    }

    // A quoted value from `from` (past its opening quote) to its closing quote, on this line or
    // a later one; the reading goes on after the closing quote's line.
    int quotedValue(Statement* s, size_t from) {
        const int startLine = s->line;
        size_t close = from;
        while (close < text_.size() && text_[close] != '"') ++close;
        if (close >= text_.size()) {
            pos_ = text_.size();
            return refused(startLine, "the value of *" + s->keyword + (s->option.empty() ? "" : " " + s->option) +
                                          " never ends (no closing quote)");
        }
        s->quoted = true;
        s->value.assign(text_.substr(from, close - from));
        // The line that holds the closing quote ends the statement.
        const int breaks = countBreaks(from, close);
        if (breaks > 0) {
            pos_ = close;
            while (pos_ < text_.size() && !lineEnd(text_[pos_])) ++pos_;
            skipLineEnd();
            line_ += breaks;
        }
        size_t after = close + 1;
        while (after < text_.size() && blank(text_[after])) ++after;
        if (after < text_.size() && !lineEnd(text_[after]))
            return refused(line_, "text follows the closing quote of *" + s->keyword);
        if (s->value.size() > kMaxValueBytes)
            return refused(startLine, "the value of *" + s->keyword + " is longer than 65535 bytes");
        size_t lineStart = from;
        for (size_t k = from; k <= close; ++k)
            if (k == close || lineEnd(text_[k])) {
                if (k - lineStart > kMaxLineBytes)
                    return refused(startLine, "a line of the value of *" + s->keyword + " is longer than 255 bytes");
                lineStart = k + 1;
            }
        return kStatement;
    }

    // Line breaks between two places: LF, CR LF and a lone CR each count once.
    int countBreaks(size_t from, size_t to) const {
        int n = 0;
        for (size_t k = from; k < to; ++k)
            if (text_[k] == '\n' || (text_[k] == '\r' && (k + 1 >= text_.size() || text_[k + 1] != '\n'))) ++n;
        return n;
    }

    // A refused line that opens a quote without closing it: the quoted lines go with it, so
    // that they are not read as statements of their own.
    void skipOpenQuote(size_t lineStart, std::string_view line) {
        size_t quotes = 0;
        for (char c : line) quotes += c == '"';
        if (quotes % 2 == 0) return;
        const size_t from = lineStart + line.size();
        size_t at = from;
        while (at < text_.size() && text_[at] != '"') ++at;
        // The line's own end is among the breaks counted.
        const int breaks = countBreaks(from, at);
        if (breaks > 0) line_ += breaks - 1;
        pos_ = at;
        if (pos_ < text_.size()) takeLine();
    }

    void take(const Statement& s) {
        const std::string& k = s.keyword;
        if (k == "OpenUI" || k == "JCLOpenUI") return openUi(s, k == "JCLOpenUI");
        if (k == "CloseUI" || k == "JCLCloseUI") return closeUi(s);
        if (k == "OpenGroup") return openGroup(s);
        if (k == "CloseGroup") return closeGroup(s);
        if (k == "OpenSubGroup" || k == "CloseSubGroup" || k == "End") return;
        if (k == "Include") {
            refused(s.line, "*Include is not followed");
            return;
        }
        if (k == "UIConstraints" || k == "NonUIConstraints") return constraint(s);
        if (k == "OrderDependency" || k == "NonUIOrderDependency") return orderDependency(s);
        if (k.size() > 7 && k.compare(0, 7, "Default") == 0 && s.option.empty()) {
            defaults_[k.substr(7)] = s.value;
            file_.attributes.push_back({k, {}, s.value, s.line});
            return;
        }
        if (!s.option.empty()) {
            if (open_ && k == open_->feature.keyword) return addOption(open_->feature, s);
            if (k == "PaperDimension") return paperDimension(s);
            if (k == "ImageableArea") return imageableArea(s);
            if (k == "ParamCustomPageSize") return customParameter(s);
            for (Feature& f : file_.features)
                if (f.keyword == k) return addOption(f, s);
        }
        file_.attributes.push_back({k, s.option, s.value, s.line});
    }

    void openUi(const Statement& s, bool jcl) {
        if (open_) {
            refuse(open_->feature.line, "*OpenUI *" + open_->feature.keyword + " has no *CloseUI");
            open_.reset();
        }
        if (s.option.size() < 2 || s.option[0] != '*') {
            refused(s.line, "*OpenUI names no feature");
            return;
        }
        open_.emplace();
        Feature& f = open_->feature;
        f.keyword = s.option.substr(1);
        f.translation = s.translation;
        f.uiType = s.value;
        f.jcl = jcl;
        f.line = s.line;
        f.group = groupOpen_ ? group_ : std::string();
        f.groupTranslation = groupOpen_ ? groupTranslation_ : std::string();
        if (f.uiType != "PickOne" && f.uiType != "PickMany" && f.uiType != "Boolean") {
            refused(s.line, "*OpenUI *" + f.keyword + " is of no known kind (" + f.uiType.substr(0, 16) + ")");
            return;
        }
        for (const Feature& other : file_.features)
            if (other.keyword == f.keyword) {
                open_->duplicate = true;
                refused(s.line, "the feature *" + f.keyword + " is opened a second time");
                return;
            }
    }

    void closeUi(const Statement& s) {
        std::string name = s.value;
        if (!name.empty() && name[0] == '*') name.erase(0, 1);
        if (!open_) {
            refuse(s.line, "*CloseUI: *" + name + " closes no open feature");
            return;
        }
        if (name != open_->feature.keyword) {
            refuse(open_->feature.line, "*OpenUI *" + open_->feature.keyword + " is closed as *" + name);
            open_.reset();
            return;
        }
        if (!open_->refused) file_.features.push_back(std::move(open_->feature));
        open_.reset();
    }

    void openGroup(const Statement& s) {
        if (groupOpen_) {
            refuse(groupLine_, "*OpenGroup: " + group_ + " has no *CloseGroup");
        }
        const size_t slash = s.value.find('/');
        group_ = s.value.substr(0, slash);
        groupTranslation_.clear();
        if (slash != std::string::npos && !decodeHex(std::string_view(s.value).substr(slash + 1), &groupTranslation_)) {
            refuse(s.line, "the translation of group " + group_ + " is malformed");
            groupTranslation_.clear();
        }
        groupOpen_ = true;
        groupLine_ = s.line;
    }

    void closeGroup(const Statement& s) {
        std::string name = s.value.substr(0, s.value.find('/'));
        if (!groupOpen_ || name != group_) {
            refuse(s.line, "*CloseGroup: " + name + " closes no open group");
            return;
        }
        groupOpen_ = false;
        group_.clear();
        groupTranslation_.clear();
    }

    void addOption(Feature& f, const Statement& s) {
        if (!s.quoted && !(s.value.size() > 1 && s.value[0] == '^')) {
            refused(s.line, "the option " + s.option + " of *" + f.keyword + " has no quoted invocation");
            return;
        }
        if (findOption(f, s.option)) {
            refused(s.line, "the option " + s.option + " of *" + f.keyword + " is given twice");
            return;
        }
        f.options.push_back({s.option, s.translation, s.value, s.line});
    }

    void constraint(const Statement& s) {
        const std::vector<std::string_view> w = words(s.value);
        Constraint c;
        c.line = s.line;
        size_t i = 0;
        auto side = [&](std::string* feature, std::string* option) {
            if (i >= w.size() || w[i].size() < 2 || w[i][0] != '*') return false;
            feature->assign(w[i].substr(1));
            ++i;
            if (i < w.size() && w[i][0] != '*') option->assign(w[i++]);
            return true;
        };
        if (!side(&c.feature1, &c.option1) || !side(&c.feature2, &c.option2) || i != w.size()) {
            refused(s.line, "the constraint is malformed");
            return;
        }
        file_.constraints.push_back(std::move(c));
    }

    void orderDependency(const Statement& s) {
        const std::vector<std::string_view> w = words(s.value);
        double order = 0;
        if (w.size() < 3 || w.size() > 4 || w[2].size() < 2 || w[2][0] != '*' || !numbers(w[0], 1, &order)) {
            refused(s.line, "the order dependency is malformed");
            return;
        }
        orders_[std::string(w[2].substr(1))] = {order, std::string(w[1])};
    }

    void paperDimension(const Statement& s) {
        double v[2];
        if (!s.quoted || !numbers(s.value, 2, v)) {
            refused(s.line, "the paper dimension of " + s.option + " is malformed");
            return;
        }
        file_.paperDimensions.push_back({s.option, v[0], v[1]});
    }

    void imageableArea(const Statement& s) {
        double v[4];
        if (!s.quoted || !numbers(s.value, 4, v)) {
            refused(s.line, "the imageable area of " + s.option + " is malformed");
            return;
        }
        file_.imageableAreas.push_back({s.option, v[0], v[1], v[2], v[3]});
    }

    void customParameter(const Statement& s) {
        const std::vector<std::string_view> w = words(s.value);
        double order = 0, range[2];
        if (w.size() != 4 || !numbers(w[0], 1, &order) ||
            !numbers(std::string(w[2]) + " " + std::string(w[3]), 2, range)) {
            refused(s.line, "the custom page size parameter " + s.option + " is malformed");
            return;
        }
        file_.customParameters.push_back({s.option, int(order), std::string(w[1]), range[0], range[1]});
    }

    void finish() {
        for (Feature& f : file_.features) {
            if (auto d = defaults_.find(f.keyword); d != defaults_.end()) f.defaultOption = d->second;
            if (auto o = orders_.find(f.keyword); o != orders_.end()) {
                f.order = o->second.first;
                f.orderSection = o->second.second;
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 0;
    PpdFile file_;
    std::optional<OpenFeature> open_;
    bool groupOpen_ = false;
    std::string group_, groupTranslation_;
    int groupLine_ = 0;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::pair<double, std::string>> orders_;
};

}  // namespace

const Attribute* PpdFile::attribute(std::string_view keyword, std::string_view option) const {
    for (const Attribute& a : attributes)
        if (a.keyword == keyword && (option.empty() || a.option == option)) return &a;
    return nullptr;
}

const Feature* PpdFile::feature(std::string_view keyword) const {
    for (const Feature& f : features)
        if (f.keyword == keyword) return &f;
    return nullptr;
}

const Option* findOption(const Feature& feature, std::string_view keyword) {
    for (const Option& o : feature.options)
        if (o.keyword == keyword) return &o;
    return nullptr;
}

std::optional<PpdFile> readPpd(std::string_view bytes) { return Reader(bytes).read(); }

}  // namespace plat::ppd
