// DriverVersion: parts, display texts and the packed form.
#include "DriverVersion.h"

#include "ZantoException.h"

namespace {
const DWORD kPackedSize = 8;
}

const DriverVersion gkoCurrentBuildDriverVersion(5033, 0, 0, 0);

DriverVersion::DriverVersion() : m_parts{0, 0, 0, 0} {}
DriverVersion::DriverVersion(unsigned short part1, unsigned short part2, unsigned short part3, unsigned short part4)
    : m_parts{part1, part2, part3, part4} {}
DriverVersion::DriverVersion(LONG mostSignificant, LONG leastSignificant)
    : m_parts{HIWORD(DWORD(mostSignificant)), LOWORD(DWORD(mostSignificant)), HIWORD(DWORD(leastSignificant)),
              LOWORD(DWORD(leastSignificant))} {}
DriverVersion::DriverVersion(const DriverVersion& other) = default;
DriverVersion& DriverVersion::operator=(const DriverVersion& other) = default;
bool DriverVersion::operator==(const DriverVersion& other) const {
    for (int i = 0; i < 4; ++i)
        if (m_parts[i] != other.m_parts[i]) return false;
    return true;
}

void DriverVersion::GetWordComponents(unsigned short& part1, unsigned short& part2, unsigned short& part3,
                                      unsigned short& part4) const {
    part1 = m_parts[0];
    part2 = m_parts[1];
    part3 = m_parts[2];
    part4 = m_parts[3];
}

void DriverVersion::GetLongComponents(LONG& mostSignificant, LONG& leastSignificant) const {
    mostSignificant = LONG(DWORD(m_parts[0]) << 16 | m_parts[1]);
    leastSignificant = LONG(DWORD(m_parts[2]) << 16 | m_parts[3]);
}

CXString DriverVersion::GetVersionDisplayString() const {
    CXString text;
    text.Format(WTEXT("%ld.%ld.%ld.%ld.%ld.%ld.%ld"), LONG(m_parts[0] / 1000), LONG(m_parts[0] % 1000),
                LONG(m_parts[1] / 100), LONG(m_parts[1] % 100), LONG(m_parts[2] / 100), LONG(m_parts[2] % 100),
                LONG(m_parts[3] / 100));
    return text;
}

CXString DriverVersion::GetDumpDisplayString() const {
    CXString text;
    text.Format(WTEXT("%s [%ld, %ld, %ld, %ld (0x%lx, 0x%lx, 0x%lx, 0x%lx)]"),
                static_cast<const WCHAR*>(GetVersionDisplayString()), LONG(m_parts[0]), LONG(m_parts[1]),
                LONG(m_parts[2]), LONG(m_parts[3]), LONG(m_parts[0]), LONG(m_parts[1]), LONG(m_parts[2]),
                LONG(m_parts[3]));
    return text;
}

ByteBuffer DriverVersion::GetVersionAsByteBuffer() const {
    ByteBuffer packed;
    for (unsigned short part : m_parts) packed.append(ByteBuffer::createFromWordValue(part));
    return packed;
}

DriverVersion DriverVersion::WalkBufferToGetDriverVersion(const unsigned char*& cursor, DWORD& remaining) {
    if (remaining < kPackedSize)
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "DriverVersion::WalkBufferToGetDriverVersion",
                    CXString());
    DriverVersion version;
    for (unsigned short& part : version.m_parts) part = ByteBuffer::WalkBufferToGetWord(cursor, remaining);
    return version;
}
