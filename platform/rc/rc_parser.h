// The statements of a resource script, into a ResourceSet. Knows LANGUAGE, STRINGTABLE and
// resources of numbered types with their data inline; each further resource type is one more
// statement parser producing (type, name, language, bytes) entries in the same set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rc_lexer.h"
#include "rc_model.h"
#include "rc_preprocessor.h"

namespace rc {

// Parses the tokens of one script (its includes already expanded). Names in expressions are
// the script's #defines and the built-in LANG_/SUBLANG_ names. Throws Error.
void parseScript(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines,
                 uint16_t defaultLanguage, ResourceSet& out);

}  // namespace rc
