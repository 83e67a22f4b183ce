// ProductData: the per-model product data that comes with a driver of the family: its cabinet
// unpacked into the product-data folder, its mapping files turned into printer data of the
// queue, the model's facts and data files, and the printer-language instruction of a setting.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CriticalResource.h"
#include "DataModelIds.h"

class SETUPCORE_API ProductData {
public:
    // How Initialize is given the model.
    enum _ModelType {
        kFamilyPathGiven = 0,         // the argument names the model's folder
        kModelNameGiven = 1,          // a model name, resolved through its "FAMPATH" mapping
        kModelOfTheProduct = 2,       // a model name of the driver's own product
        kModelOfTheDriver = 3,        // the driver's own model
        kMappedModelRequired = 4,     // a model name that must have a "FAMPATH" mapping
    };
    // What GetPath and GetInfo are asked.
    enum InfoType {
        kAuto = 0,
        kControllerFamily = 1,
        kHlk = 2,
        kModel = 3,
        kPdl = 4,
        kPmm = 5,
        kFamilyPath = 6,
        kTrayWd = 7,
        kZCap = 8,
        kFamilyName = 9,
        kCompanyName = 10,
        kPlatformVersion = 11,
        kColorCapable = 12,
        kRatedSpeed = 13,
        kMarg = 14,
    };
    enum PdlType { kPcl = 0, kPcl5 = 1, kPcl6 = 2, kPs = 3, kOtherPdl = 4 };

    ProductData();
    // Initialize's result is not kept; its exception reaches the caller.
    ProductData(HANDLE printer, CXString model, _ModelType type);
    ProductData& operator=(const ProductData& other);
    virtual ~ProductData();

    // ExceptionPrinterFailure when the product's unique id cannot be read; false when the
    // model cannot be resolved as the type asks.
    bool Initialize(HANDLE printer, CXString model, _ModelType type);
    bool IsInitialized() const;
    CXString GetModelName() const;
    // The versioned product-data folder and the model's folder below it.
    CXString GetPrinterModelProductDataFolder();

    bool UnpackProductCabFile(int context, bool flag);
    bool UnpackDtdCabFile(int context, bool flag);
    bool UnpackJarCabFile(int context, bool flag);
    // Appends the models the queue has mappings for.
    void EnumerateInstalledDriverModels(std::vector<CXString>& models);
    // A data file's path below the versioned product-data folder; false for a kind that names
    // no file, for no mapping, and for a mapping that would lead out of that folder.
    bool GetPath(InfoType type, CXString& path);
    // A model fact; false when it has no value (and for a folder mapping that would lead out).
    bool GetInfo(InfoType type, CXString& value);
    bool LoadFile(InfoType type, ByteBuffer& bytes);
    DataModelIds::tagValueEnum GetControllerFamily();
    DataModelIds::tagValueEnum GetCompanyName();
    double GetPlatformVersion();
    int GetRatedSpeed();
    void UpdateRegistryWithProductDataValues();
    bool GetPDLCommand(CXString feature, CXString setting, PdlType type, ByteBuffer& out);
    bool FindPDLInstruction(CXString feature, CXString setting, PdlType type, ByteBuffer& out);

    // Company and controller family values.
    static constexpr LONG kCompanyOwn = 8726, kCompanyOther = 8725;
    static constexpr LONG kControllerM = 8430, kControllerE = 8431, kControllerD = 8432, kControllerG = 8433;

private:
    struct Instruction {
        CXString feature;
        CXString setting;
        PdlType type;
        CXString text;
    };

    // The driver's cabinet of that file type, when it is there, into the DTD folder of the
    // driver's data or into the driver's folder.
    void unpackDriverCabinet(int fileType, bool intoDtdFolder);
    CXString productDataFolderWithoutVersion();
    CXString productDataFolderWithVersion();
    CXString mappingFromRegistry(const WCHAR* key);
    bool mapFilePathFromRegistry(const WCHAR* key, CXString& path);
    void parseMapFile(const CXString& path);
    void updateRegistryMappings(const CXString& folder);
    void fillInstructions(const CXString& text);
    static bool convertAmpCommands(const CXString& text, ByteBuffer& out);
    static PdlType pdlType(const CXString& name);

    std::vector<Instruction> m_instructions;
    HANDLE m_printer = nullptr;
    CXString m_modelName;
    CXString m_familyPath;
    CXString m_productFolderName;
    _ModelType m_modelType = kFamilyPathGiven;
    bool m_initialized = false;
    bool m_programFilesLocation = true;
    bool m_modelResolved = false;
    CXString m_lastKey;
    CriticalResource m_lock;
};
