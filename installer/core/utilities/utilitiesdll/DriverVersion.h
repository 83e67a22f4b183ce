// DriverVersion: the four 16-bit parts of a driver's file version, with its display form and
// its 8-byte packed form (each part little-endian, part 1 first).
#pragma once

#include "ByteBuffer.h"

class SETUPCORE_API DriverVersion {
public:
    DriverVersion();
    DriverVersion(unsigned short part1, unsigned short part2, unsigned short part3, unsigned short part4);
    // The two halves of a file version, most significant first.
    DriverVersion(LONG mostSignificant, LONG leastSignificant);
    DriverVersion(const DriverVersion& other);
    DriverVersion& operator=(const DriverVersion& other);
    bool operator==(const DriverVersion& other) const;

    void GetWordComponents(unsigned short& part1, unsigned short& part2, unsigned short& part3,
                           unsigned short& part4) const;
    void GetLongComponents(LONG& mostSignificant, LONG& leastSignificant) const;
    // Seven numbers: part 1 in thousands and the rest, the others in hundreds and the rest; the
    // last two digits of part 4 are not shown.
    CXString GetVersionDisplayString() const;
    CXString GetDumpDisplayString() const;
    ByteBuffer GetVersionAsByteBuffer() const;
    // Reads a packed version and moves past it; with fewer than 8 bytes left throws
    // ExceptionNotEnoughBytesForDesiredDataType, consuming nothing.
    static DriverVersion WalkBufferToGetDriverVersion(const unsigned char*& cursor, DWORD& remaining);

private:
    unsigned short m_parts[4];
};

// The version every stored settings record is written with.
extern SETUPCORE_API const DriverVersion gkoCurrentBuildDriverVersion;
