// Record conversion: the model's entries and groups to and from bookport's nine packed records,
// field by field, and whole categories between a model holder and a bookport data set.
#pragma once

#include "adr_bookport.h"
#include "adr_data.h"

// The result of every transfer between the model and bookport.
typedef WORD IoResult;
enum : IoResult {
    ADR_IO_OK = 0,
    ADR_IO_NOTHING = 1,
    ADR_IO_IMPORT = 2,
    ADR_IO_CONVERT = 3,
    ADR_IO_WRITE = 5,
    ADR_IO_READ = 6,
    ADR_IO_NO_ANSWER = 7,
    ADR_IO_PASSCODE = 8,
    ADR_IO_EXPORT = 9,
    ADR_IO_CANCELLED = 10,
    ADR_IO_NO_FREE_ID = 11,
    ADR_IO_IN_USE = 12,
    ADR_IO_BUSY = 13,
};

// Record to object: 1, or 0 when the object refuses a value or the record is malformed (a
// member count above what it holds). A text without its terminator ends at its field.
BOOL AdrFromRecord(const CAbifMyFaxData& r, CAdrMemberPcFax& o);
BOOL AdrFromRecord(const CAbifMyFaxGroupData& r, CAdrGroupPcFax& o);
BOOL AdrFromRecord(const CAbifFaxData& r, CAdrMemberAioFax& o);
BOOL AdrFromRecord(const CAbifFaxGroupData& r, CAdrGroupAioFax& o);
BOOL AdrFromRecord(const CAbifEMailData& r, CAdrMemberAioEmail& o);
BOOL AdrFromRecord(const CAbifEMailGroupData& r, CAdrGroupAioEmail& o);
BOOL AdrFromRecord(const CAbifServerAddressData& r, CAdrMemberAioServer& o);
BOOL AdrFromRecords(const CAbifEMailSubjectData& s, const CAbifEMailBodyData& b, CAdrSubComm& o);

// Object to record, into a zero-filled record: 1, or 0 when reading the object threw. Texts
// longer than a field are cut at its capacity less the terminator, never inside a pair.
BOOL AdrToRecord(const CAdrMemberPcFax& o, CAbifMyFaxData& r);
BOOL AdrToRecord(const CAdrGroupPcFax& o, CAbifMyFaxGroupData& r);
BOOL AdrToRecord(const CAdrMemberAioFax& o, CAbifFaxData& r);
BOOL AdrToRecord(const CAdrGroupAioFax& o, CAbifFaxGroupData& r);
BOOL AdrToRecord(const CAdrMemberAioEmail& o, CAbifEMailData& r);
BOOL AdrToRecord(const CAdrGroupAioEmail& o, CAbifEMailGroupData& r);
BOOL AdrToRecord(const CAdrMemberAioServer& o, CAbifServerAddressData& r);
BOOL AdrToRecords(const CAdrSubComm& o, CAbifEMailSubjectData& s, CAbifEMailBodyData& b);

// A category of the model appended to a data set in ascending id order.
IoResult StorePcFaxEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StorePcFaxGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreFaxEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreFaxGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreEmailEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreEmailGroups(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreServerEntries(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);
IoResult StoreEmailMessage(const CAdrBookport& b, HADRBOOK h, const CAdrData& m);

// A category of a data set put into the model; with renumber each entry takes a free id
// (PC-fax entries the lowest, with the current time; the others by idMode). Objects put before
// a failure stay: callers load into a scratch holder.
IoResult LoadPcFaxEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber);
IoResult LoadPcFaxGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h);
IoResult LoadFaxEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber, int idMode);
IoResult LoadFaxGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h);
IoResult LoadEmailEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h, BOOL renumber, int idMode);
IoResult LoadEmailGroups(const CAdrBookport& b, CAdrData& m, HADRBOOK h);
IoResult LoadServerEntries(const CAdrBookport& b, CAdrData& m, HADRBOOK h);
IoResult LoadEmailMessage(const CAdrBookport& b, CAdrData& m, HADRBOOK h);

// Seconds since 1970 by the system clock.
int64_t AdrNow();
