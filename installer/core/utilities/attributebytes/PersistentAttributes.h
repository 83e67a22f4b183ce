// PersistentAttributes: the stored form of a name-space set, as a print queue's device settings
// keep it: a 16-byte header (size, format version, driver version) followed by the state of a
// compressed buffer holding the name-space state.
#pragma once

#include "AttributeBytesNameSpaces.h"

class SETUPCORE_API PersistentAttributes {
public:
    struct PersistentAttributesHeaderType {
        DWORD headerSize;
        DWORD formatVersion;
        WORD driverVersion[4];
    };
    static_assert(sizeof(PersistentAttributesHeaderType) == 16, "the stored header is 16 bytes");

    static const AttributeBytesNameSpacesId skoDataModelDocPropNameSpace;
    static const AttributeBytesNameSpacesId skoDataModelDevicePropNameSpace;
    static const AttributeBytesNameSpacesId skoMsDeviceCapabilitiesNameSpace;

    // A current header and an empty name-space set.
    PersistentAttributes();
    explicit PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces);
    // Imports the state, every error reaching the caller. With takenAsStored the compressed data
    // is kept without being examined; the header is checked either way. The header's driver
    // version goes to *version when given.
    PersistentAttributes(const ByteBuffer& state, bool takenAsStored, DriverVersion* version);
    PersistentAttributes(const PersistentAttributes& other);
    PersistentAttributes& operator=(const PersistentAttributes& other);
    ~PersistentAttributes();

    // True on success. With rethrow false the format and compression errors give false, the
    // state and version keeping what they held before the failing step; other errors always
    // reach the caller.
    bool ImportPersistentAttributesState(const ByteBuffer& state, DriverVersion& version, bool takenAsStored,
                                         bool rethrow);
    ByteBuffer GetPersistentAttributesState() const;
    DWORD GetPersistentAttributesStateSize() const;
    AttributeBytesNameSpaces GetAttributeBytesNameSpaces() const;
    // An empty list when the name space is absent.
    AttributeBytesRawList GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id) const;
    // Keeps the stored header, replaces the compressed data.
    void SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& nameSpaces);
    static void DumpStateData(const ByteBuffer& state, bool decode);
    void Dump(bool verbose) const;

private:
    static void InitializeHeaderStructure(PersistentAttributesHeaderType& header);
    static bool IsCurrentVersionHeader(const PersistentAttributesHeaderType& header);
    // ExceptionMissingOrBadPersistentAttributesFormat for fewer than 16 bytes.
    static void GetMajorComponentsFromStateDataBuffer(const ByteBuffer& state, PersistentAttributesHeaderType& header,
                                                      ByteBuffer& compressed);
    static ByteBuffer GetComponentsFromCompressedDataBuffer(const ByteBuffer& compressed);
    static ByteBuffer GetComponentsFromStateDataBuffer(const ByteBuffer& state, PersistentAttributesHeaderType& header);
    static ByteBuffer CreateStateDataFromComponents(const PersistentAttributesHeaderType& header,
                                                    const ByteBuffer& compressed);
    static ByteBuffer UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& state);
    static ByteBuffer CompressNameSpaces(const AttributeBytesNameSpaces& nameSpaces);
    static AttributeBytesNameSpaces NameSpacesFrom(const ByteBuffer& decompressed);

    const ByteBuffer& GetStateData() const;
    void SetStateData(const ByteBuffer& state);
    void DoDefaultConstruction();
    static void ValidateCompressedData(const ByteBuffer& compressed);

    ByteBuffer m_state;
};
