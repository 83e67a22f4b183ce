// XML 1.0's rules for what the wrapper builds a document from: the characters a text or a value
// may hold and the form of an element's or an attribute's name. Each is checked before the DOM is
// given it, so that nothing is written that the wrapper's own parser or any other refuses.
#pragma once

#include "CXString.h"

namespace XmlCharacters {

// The index of the first code unit that starts a character XML 1.0 does not allow (a control other
// than tab, line feed and carriage return, a lone surrogate, U+FFFE or U+FFFF), or -1.
int FirstForbidden(const CXString& text);

// Whether name is an XML 1.0 name without a colon: a name-start character, then name characters.
// A colon would make it a prefixed name, whose namespace the wrapper has no way to declare.
bool IsName(const CXString& name);

}  // namespace XmlCharacters
