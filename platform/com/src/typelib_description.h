// The compact description of a type library: what the interface-definition compiler writes
// into a module's TYPELIB resource and what LoadTypeLibEx reads back. Plain C++ alone, so that
// the build-machine compiler and the run-time layer share one reader and one writer.
//
// The description is UTF-8 text, one record a line, its words separated by blanks, texts in
// double quotes (\" and \\ inside):
//   m714e-typelib 1
//   library "name" {libid} major minor lcid "help"
//   interface "name" {iid} typeflags "base" {base iid} "help"
//   method "name" dispid invkind vtable-slot result-type "help"      (of the interface above)
//   param "name" type paramflags                                      (of the method above)
//   coclass "name" {clsid} typeflags "help"
//   implements "interface" implflags                                  (of the coclass above)
//   end
// Interfaces come before coclasses; a method's slot follows the one before it (the first after
// its base's), a parameter is in by value or out through one pointer, a retval one last.
// A type is a base type's name with a '*' for each level of pointer ("BSTR", "short*").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m714e::typelib {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
    bool operator==(const Guid&) const = default;
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional on reading).
bool parseGuid(std::string_view text, Guid& out);
std::string guidText(const Guid& g);

// The automation types the layer's interfaces cross with, by their variant type numbers.
enum class Base : uint16_t {
    Void = 24,
    Hresult = 25,
    Short = 2,
    Long = 3,
    Float = 4,
    Double = 5,
    Bstr = 8,
    Dispatch = 9,
    Bool = 11,
    Variant = 12,
    Unknown = 13,
    Byte = 17,
    Int = 22,
};
struct Type {
    Base base = Base::Void;
    int pointers = 0;
    bool operator==(const Type&) const = default;
};
// The type's name as the description and the generated sources spell it ("BSTR", "long*").
std::string typeName(const Type& t);
bool parseType(std::string_view text, Type& out);

struct Param {
    std::string name;
    Type type;
    uint16_t flags = 0;  // PARAMFLAG_*: 1 in, 2 out, 8 retval
};
struct Method {
    std::string name;
    int32_t dispid = 0;
    uint16_t invkind = 1;  // INVOKE_*: 1 method, 2 get, 4 put, 8 put by reference
    uint16_t slot = 0;     // its place in the interface's table of functions
    Type result;
    std::string help;
    std::vector<Param> params;
};
struct Interface {
    std::string name;
    Guid iid;
    uint16_t flags = 0;  // TYPEFLAG_*: 0x40 dual, 0x80 not extensible, 0x100 automation, 0x1000 dispatchable
    std::string baseName;
    Guid baseIid;
    std::string help;
    std::vector<Method> methods;
};
struct Implemented {
    std::string name;
    uint16_t flags = 0;  // IMPLTYPEFLAG_*: 1 default
};
struct CoClass {
    std::string name;
    Guid clsid;
    uint16_t flags = 0;  // TYPEFLAG_*: 2 creatable
    std::string help;
    std::vector<Implemented> interfaces;
};
struct Library {
    std::string name;
    Guid libid;
    uint16_t major = 0, minor = 0;
    uint32_t lcid = 0;
    std::string help;
    std::vector<Interface> interfaces;
    std::vector<CoClass> coclasses;
};

std::string write(const Library& library);
// False with the line and the reason when the text is no whole description.
bool read(std::string_view text, Library& out, std::string& why);

}  // namespace m714e::typelib
