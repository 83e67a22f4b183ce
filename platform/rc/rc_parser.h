// The statements of a resource script, into a ResourceSet: LANGUAGE, STRINGTABLE, DIALOGEX,
// MENU, MENUEX, BITMAP, ICON, CURSOR, RCDATA and resources of numbered types with their data inline.
// Each resource type is one statement parser producing (type, name, language, bytes) entries
// in the same set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rc_files.h"
#include "rc_lexer.h"
#include "rc_model.h"
#include "rc_preprocessor.h"

namespace rc {

// Parses the tokens of one script (its includes already expanded). Names in expressions are
// the script's #defines and the built-in names (rc_cursor.h); a resource's name is a number or,
// when it is no such name, the name itself. Files are found through `files`. Throws Error.
void parseScript(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines,
                 uint16_t defaultLanguage, ResourceFiles& files, ResourceSet& out);

}  // namespace rc
