// The renderer's driver and PDEV life: the enable step with its table of entry points, the PDEV
// with its private heap and signatures, the accepted device mode, GDIINFO and DEVINFO, the
// device surface, the hand-over of a running job to a new PDEV, and the teardown.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "drvpdev.h"
#include "page_forms.h"

// The table DrvEnableDriver hands the engine: each index with the module's export of that name,
// set by the module's export layer before the first DrvEnableDriver (the exports live there).
inline constexpr ULONG kDrvTableSize = 25;
void Drv_SetExportTable(const DRVFN* table, ULONG count);

BOOL Drv_EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData);
VOID Drv_DisableDriver();
BOOL Drv_QueryDriverInfo(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed);
DHPDEV Drv_EnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                      ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engineDevice, LPWSTR deviceName,
                      HANDLE printer);
VOID Drv_CompletePDEV(DHPDEV pdev, HDEV engineDevice);
BOOL Drv_ResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
VOID Drv_DisablePDEV(DHPDEV pdev);
HSURF Drv_EnableSurface(DHPDEV pdev);
VOID Drv_DisableSurface(DHPDEV pdev);

// The stages of Drv_EnablePDEV, for their tests.
BOOL Pdev_Init(DrvPdev* pdev, const DrvDevmode* devmode);
BOOL Pdev_FillGdiInfo(DrvPdev* pdev, ULONG size, GDIINFO* gdiInfo);
BOOL Pdev_FillDevInfo(DrvPdev* pdev, ULONG size, DEVINFO* devInfo);
void Pdev_Destroy(DrvPdev* pdev);
// Rounded division as GDIINFO's sizes take it: up when the remainder is half or more.
LONG Div_Rounded(LONG a, LONG b);
