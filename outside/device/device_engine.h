// The simulated M714e's command engine: the device state (address book slots, passcodes,
// status) and its answers to command blocks arriving as bytes. The device program serves it
// over a Unix socket in the host root; tests also run it in-process.
#pragma once

#include <windows.h>

#include <cstddef>
#include <array>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "passcode_guard.h"
#include "scanner_face.h"

namespace m714e::device {

// Answers a test may ask the device to give to its next commands, in order.
enum class Fault {
    Busy,            // status 8
    BusyWait,        // status 9 with a reply length of its own
    Reserved,        // status 24
    WrongEcho,       // a reply header with another command code
    NonzeroByte0,    // a reply header with byte 0 set
    Overlong,        // status 0 announcing more data than the host made room for
    EmptyReply,      // status 0 with length 0
    ShortSense,      // status 2 with 16 sense bytes
    Sense,           // status 2 with full sense data of class 4
    SenseNoError,    // status 2 with full sense data of class 0
    BookBusy,        // status 0x83
    // The scanner's faults, given by the next page read ('I') whatever comes before it, or by
    // the first read of a given feeder sheet.
    Jam,             // a document jam: sense 02 53 00
    CoverOpen,       // the feeder's cover open: sense 01 80 00
    PanelCancel,     // Cancel pressed at the panel: sense 06 00 00
    ShortData,       // a page read answered with fewer bytes than asked
    SurplusData,     // a page read answered with more bytes than asked
};

struct BookState {
    WORD limits[5] = {100, 10, 32, 200, 6};  // e-mail, e-mail groups, servers, fax, fax groups
    // Wire records by slot, per item type 0-4; subject and body as their wire fields.
    std::map<WORD, std::vector<BYTE>> slots[5];
    std::vector<BYTE> subject = std::vector<BYTE>(52, 0);
    std::vector<BYTE> body = std::vector<BYTE>(202, 0);
    WORD panelPasscode = 0;     // 0: no lock
    WORD scanFaxPasscode = 0;
};

class Engine {
public:
    // stateDir: where the state is kept between runs; empty keeps it in memory only.
    explicit Engine(std::filesystem::path stateDir = {});

    // Feeds bytes from the host; returns the bytes the device answers once a whole command
    // (header and data out) has arrived.
    std::vector<BYTE> feed(const BYTE* data, size_t length);
    // The same for one of several connections, each with its own unfinished command.
    std::vector<BYTE> feed(std::vector<BYTE>& pending, const BYTE* data, size_t length);

    void injectFault(Fault f, int times = 1);
    // The address book sends (0x51) answer `f`, from the nth one counted from now, `times` in a
    // row; the other commands answer as ever.
    void injectBookSendFault(Fault f, int nth, int times = 1);
    // Forgets every fault still to come.
    void clearFaults() {
        faults.clear();
        sheetFaults.clear();
        sendFaults.clear();
    }
    // Address book sends (0x51) answered, a faulted one included.
    int bookSends() const { return bookSendCount; }
    // The passcode word of the last address book request that carried a lock kind, as it came
    // on the wire (scrambled).
    const std::array<BYTE, 4>& lastPasscodeWord() const { return passcodeWord; }
    // A page fault at the first read of feeder sheet `sheet` (1 is the first the device takes).
    void injectSheetFault(Fault f, int sheet);
    // A connection has ended: a unit it reserved ('@') is free again.
    void channelClosed(const std::vector<BYTE>& pending);
    // Whether a connection holds the unit reserved.
    bool unitReserved() const { return reservedBy != nullptr; }
    BookState& book() { return state; }
    // Sets a passcode (0: none) of the panel or of the scan and fax lock and stores it.
    void setPasscodes(WORD panel, WORD scanFax);
    PasscodeGuard& passcodeGuard() { return guard; }
    ScannerFace& scanner() { return face; }
    // The panel's buttons pressed and not yet delivered, oldest first (1-20).
    std::deque<BYTE>& pressedButtons() { return buttons; }
    // Commands completed (a busy answer counts).
    int commands() const { return commandCount; }

private:
    std::vector<BYTE> answer(const BYTE header[8], const std::vector<BYTE>& out);
    std::vector<BYTE> bookCommand(BYTE command, const std::vector<BYTE>& packet, BYTE& status);
    std::vector<BYTE> scannerCommand(BYTE command, const std::vector<BYTE>& out);
    std::vector<BYTE> faultReply(Fault f, BYTE command, DWORD length, const std::vector<BYTE>& out);
    void load();
    void save() const;
    static bool hasDataOut(BYTE command);

    std::filesystem::path dir;
    BookState state;
    PasscodeGuard guard;
    ScannerFace face;
    std::deque<BYTE> buttons;
    std::vector<BYTE> pending;
    std::deque<Fault> faults;
    std::vector<std::pair<Fault, int>> sheetFaults;
    const void* current = nullptr;     // the connection whose command is being answered
    const void* reservedBy = nullptr;  // the connection that holds the unit, or none
    int commandCount = 0;
    int bookSendCount = 0;
    std::array<BYTE, 4> passcodeWord{};
    struct SendFault {
        Fault fault;
        int from;  // the send count at which it starts
        int left;
    };
    std::vector<SendFault> sendFaults;
};

}  // namespace m714e::device

namespace m714e::device {

// Where the device program keeps its state and listens, under the host root.
std::filesystem::path deviceFolder();
std::filesystem::path socketPath();
// The control socket beside it, where a test or a person loads paper and presses buttons.
std::filesystem::path controlSocketPath();
// The scanner's interrupt pipe: a reader connected here gets each pressed button as one byte
// (1-20), oldest first, as the WIA driver's interrupt endpoint delivers them.
std::filesystem::path interruptSocketPath();

}  // namespace m714e::device
