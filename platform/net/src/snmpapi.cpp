// The SNMP utility library: object identifiers and bindings are copied, compared and freed on
// the process heap, which the extension agent allocates from too.
#include <snmp.h>

#include <cstdlib>
#include <cstring>

extern "C" {

WINBASEAPI LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes) { return std::calloc(1, nBytes ? nBytes : 1); }
WINBASEAPI VOID WINAPI SnmpUtilMemFree(LPVOID pMem) { std::free(pMem); }

WINBASEAPI VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier* pOid) {
    if (!pOid) return;
    std::free(pOid->ids);
    pOid->ids = nullptr;
    pOid->idLength = 0;
}

WINBASEAPI SNMPAPI WINAPI SnmpUtilOidCpy(AsnObjectIdentifier* pOidDst, AsnObjectIdentifier* pOidSrc) {
    if (!pOidDst || !pOidSrc) return SNMPAPI_ERROR;
    pOidDst->ids = nullptr;
    pOidDst->idLength = 0;
    if (pOidSrc->idLength == 0) return SNMPAPI_NOERROR;
    auto* ids = static_cast<UINT*>(std::malloc(sizeof(UINT) * pOidSrc->idLength));
    if (!ids) return SNMPAPI_ERROR;
    std::memcpy(ids, pOidSrc->ids, sizeof(UINT) * pOidSrc->idLength);
    pOidDst->ids = ids;
    pOidDst->idLength = pOidSrc->idLength;
    return SNMPAPI_NOERROR;
}

WINBASEAPI SNMPAPI WINAPI SnmpUtilOidAppend(AsnObjectIdentifier* pOidDst, AsnObjectIdentifier* pOidSrc) {
    if (!pOidDst || !pOidSrc) return SNMPAPI_ERROR;
    if (pOidSrc->idLength == 0) return SNMPAPI_NOERROR;
    const UINT total = pOidDst->idLength + pOidSrc->idLength;
    if (total < pOidDst->idLength) return SNMPAPI_ERROR;
    auto* ids = static_cast<UINT*>(std::realloc(pOidDst->ids, sizeof(UINT) * total));
    if (!ids) return SNMPAPI_ERROR;
    std::memcpy(ids + pOidDst->idLength, pOidSrc->ids, sizeof(UINT) * pOidSrc->idLength);
    pOidDst->ids = ids;
    pOidDst->idLength = total;
    return SNMPAPI_NOERROR;
}

WINBASEAPI SNMPAPI WINAPI SnmpUtilOidNCmp(AsnObjectIdentifier* pOid1, AsnObjectIdentifier* pOid2, UINT nSubIds) {
    if (!pOid1 || !pOid2) return 0;
    UINT i = 0;
    for (; i < nSubIds && i < pOid1->idLength && i < pOid2->idLength; ++i)
        if (pOid1->ids[i] != pOid2->ids[i]) return pOid1->ids[i] < pOid2->ids[i] ? -1 : 1;
    if (i == nSubIds) return 0;
    if (pOid1->idLength == pOid2->idLength) return 0;
    return pOid1->idLength < pOid2->idLength ? -1 : 1;
}

WINBASEAPI VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind* pVb) {
    if (!pVb) return;
    SnmpUtilOidFree(&pVb->name);
    switch (pVb->value.asnType) {
    case ASN_OBJECTIDENTIFIER: SnmpUtilOidFree(&pVb->value.asnValue.object); break;
    case ASN_OCTETSTRING:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
    case ASN_SEQUENCE:
        if (pVb->value.asnValue.string.dynamic) std::free(pVb->value.asnValue.string.stream);
        break;
    default: break;
    }
    pVb->value.asnType = ASN_NULL;
    std::memset(&pVb->value.asnValue, 0, sizeof pVb->value.asnValue);
}

}  // extern "C"
