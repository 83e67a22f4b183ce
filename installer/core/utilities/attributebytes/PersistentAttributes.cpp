// PersistentAttributes: the header, the compressed name-space state and their checks.
#include "PersistentAttributes.h"

#include "CabCompressedBuffer.h"
#include "ZantoException.h"

namespace {

const DWORD kHeaderSize = 16;
const DWORD kCurrentFormatVersion = 0x20070001;

DWORD readDword(const ByteBuffer& b, size_t at) {
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

[[noreturn]] void throwFormat(const char* function, const WCHAR* why) {
    ZANTO_THROW(ExceptionMissingOrBadPersistentAttributesFormat, function, CXString(why));
}

}  // namespace

const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDocPropNameSpace(1);
const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDevicePropNameSpace(2);
const AttributeBytesNameSpacesId PersistentAttributes::skoMsDeviceCapabilitiesNameSpace(3);

PersistentAttributes::PersistentAttributes() { DoDefaultConstruction(); }
PersistentAttributes::PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces) {
    DoDefaultConstruction();
    SetAttributeBytesNameSpaces(nameSpaces);
}
PersistentAttributes::PersistentAttributes(const ByteBuffer& state, bool takenAsStored, DriverVersion* version) {
    if (!takenAsStored) DoDefaultConstruction();
    DriverVersion read;
    (void)ImportPersistentAttributesState(state, read, takenAsStored, true);
    if (version) *version = read;
}
PersistentAttributes::PersistentAttributes(const PersistentAttributes&) = default;
PersistentAttributes& PersistentAttributes::operator=(const PersistentAttributes&) = default;
PersistentAttributes::~PersistentAttributes() = default;

void PersistentAttributes::InitializeHeaderStructure(PersistentAttributesHeaderType& header) {
    header.headerSize = kHeaderSize;
    header.formatVersion = kCurrentFormatVersion;
    gkoCurrentBuildDriverVersion.GetWordComponents(header.driverVersion[0], header.driverVersion[1],
                                                   header.driverVersion[2], header.driverVersion[3]);
}

bool PersistentAttributes::IsCurrentVersionHeader(const PersistentAttributesHeaderType& header) {
    return header.headerSize == kHeaderSize && header.formatVersion == kCurrentFormatVersion;
}

void PersistentAttributes::GetMajorComponentsFromStateDataBuffer(const ByteBuffer& state,
                                                                 PersistentAttributesHeaderType& header,
                                                                 ByteBuffer& compressed) {
    if (state.size() < kHeaderSize)
        throwFormat("PersistentAttributes::GetMajorComponentsFromStateDataBuffer", WTEXT("The state is shorter than its header."));
    header.headerSize = readDword(state, 0);
    header.formatVersion = readDword(state, 4);
    for (int i = 0; i < 4; ++i) header.driverVersion[i] = WORD(state[8 + 2 * i] | state[9 + 2 * i] << 8);
    compressed = ByteBuffer(state.begin() + kHeaderSize, state.end());
}

ByteBuffer PersistentAttributes::GetComponentsFromCompressedDataBuffer(const ByteBuffer& compressed) {
    const std::unique_ptr<CabCompressedBuffer> buffer = CabCompressedBuffer::CreateWithBufferState(compressed);
    ByteBuffer decompressed;
    buffer->GetOriginalData(decompressed);
    return decompressed;
}

ByteBuffer PersistentAttributes::GetComponentsFromStateDataBuffer(const ByteBuffer& state,
                                                                  PersistentAttributesHeaderType& header) {
    ByteBuffer compressed;
    GetMajorComponentsFromStateDataBuffer(state, header, compressed);
    return GetComponentsFromCompressedDataBuffer(compressed);
}

ByteBuffer PersistentAttributes::CreateStateDataFromComponents(const PersistentAttributesHeaderType& header,
                                                               const ByteBuffer& compressed) {
    ByteBuffer state = ByteBuffer::createFromLongValue(LONG(header.headerSize));
    state.append(ByteBuffer::createFromLongValue(LONG(header.formatVersion)));
    for (WORD word : header.driverVersion) state.append(ByteBuffer::createFromWordValue(word));
    state.append(compressed);
    return state;
}

ByteBuffer PersistentAttributes::UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& state) { return state; }

ByteBuffer PersistentAttributes::CompressNameSpaces(const AttributeBytesNameSpaces& nameSpaces) {
    CabCompressedBuffer buffer;
    buffer.Store(nameSpaces.GetAttributeBytesNameSpacesState());
    return buffer.GetCompressedBufferState();
}

AttributeBytesNameSpaces PersistentAttributes::NameSpacesFrom(const ByteBuffer& decompressed) {
    if (decompressed.empty()) return AttributeBytesNameSpaces();
    return AttributeBytesNameSpaces(decompressed, nullptr);
}

const ByteBuffer& PersistentAttributes::GetStateData() const { return m_state; }
void PersistentAttributes::SetStateData(const ByteBuffer& state) { m_state = state; }

void PersistentAttributes::DoDefaultConstruction() {
    PersistentAttributesHeaderType header{};
    InitializeHeaderStructure(header);
    SetStateData(CreateStateDataFromComponents(header, CompressNameSpaces(AttributeBytesNameSpaces())));
}

void PersistentAttributes::ValidateCompressedData(const ByteBuffer& compressed) {
    const std::unique_ptr<CabCompressedBuffer> buffer = CabCompressedBuffer::CreateWithBufferState(compressed);
    ByteBuffer decompressed;
    buffer->GetOriginalData(decompressed);
    if (LONG(decompressed.size()) != buffer->GetOriginalDataSize())
        throwFormat("PersistentAttributes::ValidateCompressedData",
                    WTEXT("The decompressed length differs from the recorded size."));
    (void)NameSpacesFrom(GetComponentsFromCompressedDataBuffer(compressed));
}

bool PersistentAttributes::ImportPersistentAttributesState(const ByteBuffer& given, DriverVersion& version,
                                                           bool takenAsStored, bool rethrow) {
    try {
        const ByteBuffer state = takenAsStored ? given : UpgradeOldStateDataVersionIfNecessary(given);
        PersistentAttributesHeaderType header{};
        ByteBuffer compressed;
        GetMajorComponentsFromStateDataBuffer(state, header, compressed);
        if (!IsCurrentVersionHeader(header))
            throwFormat("PersistentAttributes::ImportPersistentAttributesState", WTEXT("The header is not current."));
        version = DriverVersion(header.driverVersion[0], header.driverVersion[1], header.driverVersion[2],
                                header.driverVersion[3]);
        if (!takenAsStored) ValidateCompressedData(compressed);
        SetStateData(state);
        return true;
    } catch (const ExceptionMissingOrBadPersistentAttributesFormat&) {
        if (rethrow) throw;
    } catch (const ExceptionIncompatibleCompressionFormat&) {
        if (rethrow) throw;
    } catch (const ExceptionMissingOrBadCompressedBufferFooter&) {
        if (rethrow) throw;
    } catch (const ExceptionCompression&) {
        if (rethrow) throw;
    } catch (const ExceptionFileOperationCompression&) {
        if (rethrow) throw;
    } catch (const ExceptionCabinetLibraryConstructionFailure&) {
        if (rethrow) throw;
    }
    return false;
}

ByteBuffer PersistentAttributes::GetPersistentAttributesState() const { return m_state; }
DWORD PersistentAttributes::GetPersistentAttributesStateSize() const { return DWORD(m_state.size()); }

AttributeBytesNameSpaces PersistentAttributes::GetAttributeBytesNameSpaces() const {
    PersistentAttributesHeaderType header{};
    return NameSpacesFrom(GetComponentsFromStateDataBuffer(m_state, header));
}

AttributeBytesRawList PersistentAttributes::GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id) const {
    const AttributeBytesNameSpaces nameSpaces = GetAttributeBytesNameSpaces();
    return nameSpaces.Exists(id) ? nameSpaces.GetNameSpaceAttributes(id) : AttributeBytesRawList();
}

void PersistentAttributes::SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& nameSpaces) {
    PersistentAttributesHeaderType header{};
    ByteBuffer compressed;
    GetMajorComponentsFromStateDataBuffer(m_state, header, compressed);
    SetStateData(CreateStateDataFromComponents(header, CompressNameSpaces(nameSpaces)));
}

void PersistentAttributes::DumpStateData(const ByteBuffer& state, bool decode) {
    if (!decode) return;
    PersistentAttributesHeaderType header{};
    (void)NameSpacesFrom(GetComponentsFromStateDataBuffer(state, header));
}

void PersistentAttributes::Dump(bool) const {}
