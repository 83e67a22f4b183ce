// The simulated M714e as a program: serves the command engine on a Unix socket in its folder
// under the host root until it is told to stop (SIGTERM) or the process that started it ends.
// With --snmp-port it also runs its SNMP agent (snmpd under `timeout`) on 127.0.0.1, configured
// from the agent state in its folder; a SIGHUP rereads that state and has the agent reread it.
#include "agent_state.h"
#include "bootp_client.h"
#include "chart_png.h"
#include "image_paper.h"
#include "device_engine.h"
#include "device_model.h"
#include "discovery_face.h"
#include "plat_usbscan.h"
#include "tag_face.h"
#include "walkup_face.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "win/plat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t reloadRequested = 0;
void onSignal(int) { stopRequested = 1; }
void onHangUp(int) { reloadRequested = 1; }

// The agent's log lines that start with this text (snmpd writes one when it has opened its port
// and one, with "restarted", when it has reread its configuration).
int countLogLines(const std::filesystem::path& log, const std::string& text) {
    std::ifstream in(log);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(text) != std::string::npos;
    return n;
}

// False after thirty seconds, or at once when the agent has ended (its port was taken...).
// An agent found ended is reaped and its pid cleared. The bound is for a hung agent only: on a
// machine busy with builds, snmpd has taken over five seconds to reread its configuration.
bool waitForLogLines(const std::filesystem::path& log, const std::string& text, int count, pid_t& agent) {
    for (int i = 0; i < 3000; ++i) {
        if (countLogLines(log, text) >= count) return true;
        int status = 0;
        if (agent <= 0 || ::waitpid(agent, &status, WNOHANG) == agent) return agent = -1, false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The device's SNMP agent: snmpd with only the handler and access modules (nothing of this
// machine's own tables), for as long as the device runs: it gets SIGTERM when the device ends,
// killed or not, and the device starts it again when it has ended by itself.
class Agent {
public:
    // Starts the agent on 127.0.0.1:port with the agent state of `folder`, the network settings
    // of the device's address and MAC put into that state first (an unconfigured device keeps
    // those of its state but takes its MAC).
    bool start(const std::filesystem::path& folder, const std::string& port, const std::string& address,
               const std::string& mac) {
        folder_ = folder;
        port_ = port;
        m714e::device::AgentState state;
        if (!loadState(state)) return false;
        if (address.empty() || address == "0.0.0.0" ? !state.setMac(mac) : !state.setNetwork(address, mac)) {
            std::fprintf(stderr, "m714e-device: %s and %s are no address and MAC for the agent\n", address.c_str(),
                         mac.c_str());
            return false;
        }
        if (!state.save(folder_ / "agent-state")) return false;
        return launch();
    }
    // Has the agent answer a new address of the device (BOOTP gave it one). It does not wait for
    // the agent's restart: the installer asks the discovery face at the new address at once, and
    // the device's loop must be free to answer it.
    bool takeAddress(const std::string& address, const std::string& mac) {
        m714e::device::AgentState state;
        return pid_ > 0 && loadState(state) && state.setNetwork(address, mac) && state.save(folder_ / "agent-state") &&
               reload(false);
    }
    // Rereads the state, rewrites the configuration and, with `wait`, waits until the agent has
    // reread it.
    bool reload(bool wait = true) {
        const int before = countLogLines(log_, "restarted");
        if (!writeConfig() || pid_ <= 0) return false;
        std::ifstream in(m714e::device::agentFolder(folder_) / "snmpd.pid");
        pid_t agent = 0;
        if (!(in >> agent) || ::kill(agent, SIGHUP) != 0) return false;
        return !wait || waitForLogLines(log_, "restarted", before + 1, pid_);
    }
    // An agent that has ended by itself (crashed, killed) is started again, at most once a
    // second; nothing for a device without one.
    void keepRunning() {
        if (pid_ == 0 || port_.empty()) return;
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) != pid_) return;
        pid_ = -1;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLaunch_ < std::chrono::seconds(1)) return;
        if (!launch()) std::fprintf(stderr, "m714e-device: the SNMP agent could not be started again\n");
    }
    void stop() {
        port_.clear();
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    bool loadState(m714e::device::AgentState& state) {
        const auto stateFile = folder_ / "agent-state";
        state = m714e::device::AgentState::standard();
        if (std::filesystem::exists(stateFile) && !state.load(stateFile)) {
            std::fprintf(stderr, "m714e-device: unreadable agent state %s\n", stateFile.c_str());
            return false;
        }
        return true;
    }
    bool writeConfig() {
        m714e::device::AgentState state;
        if (!loadState(state)) return false;
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        return m714e::device::writeAgentConfig(state, folder_, self);
    }
    bool launch() {
        lastLaunch_ = std::chrono::steady_clock::now();
        const auto dir = m714e::device::agentFolder(folder_);
        std::error_code ec;
        plat::createOwnerDirectories(dir / "mibs", ec);
        plat::createOwnerDirectories(dir / "persistent", ec);
        log_ = dir / "snmpd.log";
        std::filesystem::remove(log_, ec);
        if (!writeConfig()) return false;
        const std::string conf = (dir / "snmpd.conf").string(), logFile = log_.string(),
                          pidFile = (dir / "snmpd.pid").string(), listen = "udp:127.0.0.1:" + port_;
        const pid_t device = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            // Gone with the device, however it ends; a device already gone gets no agent.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != device) ::_exit(1);
            ::setenv("MIBS", "", 1);
            ::setenv("MIBDIRS", (dir / "mibs").c_str(), 1);
            // Apart from the configuration: snmpd writes its own snmpd.conf there after a set.
            ::setenv("SNMP_PERSISTENT_DIR", (dir / "persistent").c_str(), 1);
            ::setenv("SNMPCONFPATH", dir.c_str(), 1);
            const char* argv[] = {"snmpd", "-f", "-r", "-C", "-c", conf.c_str(), "-I", "pass_persist,vacm_conf",
                                  "-Lf", logFile.c_str(), "-p", pidFile.c_str(), listen.c_str(), nullptr};
            ::execvp("snmpd", const_cast<char**>(argv));
            ::_exit(127);
        }
        if (waitForLogLines(log_, "NET-SNMP version", 1, pid_)) return true;
        const std::string port = port_;
        stop();
        port_ = port;
        return false;
    }

    std::filesystem::path folder_, log_;
    std::string port_;
    pid_t pid_ = 0;  // 0: never started; -1: ended
    std::chrono::steady_clock::time_point lastLaunch_{};
};

// A Unix socket listening at `path`, owner-only; -1 on failure (a path too long included).
int listenOwnerOnly(const std::filesystem::path& path, int backlog) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof addr.sun_path) return -1;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ::unlink(path.c_str());
    // Made owner-only from the start: nobody else may connect between bind and chmod.
    const mode_t was = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(was);
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The faults a test or a person may ask for by name, with xN for several in a row, or a page
// fault with @k for the first read of feeder sheet k (jam@2: a jam on the second sheet).
bool injectNamedFault(m714e::device::Engine& engine, const std::string& value) {
    using m714e::device::Fault;
    static const std::map<std::string, Fault> names{
        {"busy", Fault::Busy}, {"busy-wait", Fault::BusyWait}, {"reserved", Fault::Reserved},
        {"wrong-echo", Fault::WrongEcho}, {"byte0", Fault::NonzeroByte0}, {"overlong", Fault::Overlong},
        {"empty", Fault::EmptyReply}, {"short-sense", Fault::ShortSense}, {"sense", Fault::Sense},
        {"sense-none", Fault::SenseNoError},
        {"book-busy", Fault::BookBusy}, {"jam", Fault::Jam}, {"cover-open", Fault::CoverOpen},
        {"panel-cancel", Fault::PanelCancel}, {"short-data", Fault::ShortData},
        {"surplus-data", Fault::SurplusData}};
    // NAME/sendK[xN]: from the kth address book send on.
    const auto send = value.find("/send");
    if (send != std::string::npos) {
        const auto book = names.find(value.substr(0, send));
        const std::string rest = value.substr(send + 5);
        const auto x = rest.find('x');
        const int k = std::atoi(rest.c_str());
        const int times = x == std::string::npos ? 1 : std::atoi(rest.c_str() + x + 1);
        if (book == names.end() || k < 1 || times < 1 || rest.substr(0, x) != std::to_string(k)) return false;
        engine.injectBookSendFault(book->second, k, times);
        return true;
    }
    const auto at = value.find('@');
    if (at != std::string::npos) {
        const auto page = names.find(value.substr(0, at));
        const std::string sheet = value.substr(at + 1);
        const int k = std::atoi(sheet.c_str());
        if (page == names.end() || k < 1 || sheet != std::to_string(k)) return false;
        const Fault f = page->second;
        if (f != Fault::Jam && f != Fault::CoverOpen && f != Fault::PanelCancel && f != Fault::ShortData &&
            f != Fault::SurplusData)
            return false;
        engine.injectSheetFault(f, k);
        return true;
    }
    const auto x = value.find('x');
    const auto it = names.find(value.substr(0, x));
    if (it == names.end()) return false;
    const int times = x == std::string::npos ? 1 : std::atoi(value.c_str() + x + 1);
    if (times < 1) return false;
    engine.injectFault(it->second, times);
    return true;
}

// Paper for the glass or the feeder: chart:NAME or image files (comma-separated for the feeder),
// with xN for several feeder sheets of a chart, or none. A refused one leaves the paper as it was,
// with `error` saying why.
bool loadPaper(m714e::device::Engine& engine, bool glass, const std::string& value, std::string& error) {
    std::vector<std::shared_ptr<const m714e::device::Paper>> sheets;
    error = value + " is no paper";
    if (value != "none" && value.rfind("chart:", 0) != 0) {
        for (std::string list = value; !list.empty();) {
            const size_t comma = list.find(',');
            auto sheet = m714e::device::ImagePaper::fromFile(list.substr(0, comma), error);
            if (!sheet) return false;
            sheets.push_back(std::move(sheet));
            list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
        }
        if (glass && sheets.size() != 1) return error = "the glass takes one sheet", false;
    } else if (value != "none") {
        const auto x = value.find('x', 6);
        m714e::device::ChartSize size;
        if (value.rfind("chart:", 0) != 0 ||
            !m714e::device::ChartPaper::sizeOf(value.substr(6, x == std::string::npos ? x : x - 6), size))
            return false;
        const int count = x == std::string::npos ? 1 : std::atoi(value.c_str() + x + 1);
        if (count < 1 || (glass && count != 1)) return false;
        sheets.assign(size_t(count), std::make_shared<m714e::device::ChartPaper>(size));
    }
    if (glass) engine.scanner().setGlass(sheets.empty() ? m714e::device::blankPaper() : sheets[0]);
    else engine.scanner().loadFeeder(std::move(sheets));
    return true;
}

// The discovery face's identity: the address it answers under, its model and MAC.
struct FaceOptions {
    std::string address, model = m714e::model::kSupportedModelName, mac = "00:11:22:33:44:55";
};

// A device started with the address 0.0.0.0 has none yet: it holds 0.0.0.0:68 and asks for one
// by BOOTP on a test's command, and the first reply to its request gives it the address.
constexpr char kNoAddress[] = "0.0.0.0";
constexpr uint16_t kBootpClientPort = 68;
// The installer hears BOOTP requests on the socket it searches from.
constexpr uint16_t kPcDiscoveryPort = 1200;

struct Addressing {
    FaceOptions identity;
    std::string name;  // sub-option 21: the agent's sysName
    std::string snmpPort;
    int bootpFd = -1;
    uint32_t xid = 0;
};

// Sends the request from 0.0.0.0:68 to the PC interface `pc`; false when none was sent.
bool sendBootpRequest(Addressing& a, const std::string& pc) {
    const std::string loopback = plat::net::interfaceLoopback(pc);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(plat::net::interfacePortServing(pc, kPcDiscoveryPort));
    if (a.bootpFd < 0 || loopback.empty() || ::inet_pton(AF_INET, loopback.c_str(), &to.sin_addr) != 1) return false;
    a.xid = std::random_device{}();
    const std::vector<uint8_t> request = m714e::device::bootpRequest(a.xid, a.identity.model, a.name, a.identity.mac);
    return ::sendto(a.bootpFd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           ssize_t(request.size());
}

// Reads one datagram of the BOOTP socket; a reply to our request gives the device its address:
// its faces and its agent are then registered under it, and the BOOTP socket is closed.
void takeBootpReply(Addressing& a, m714e::device::DiscoveryFace& face, m714e::device::TagFace& tags, Agent& agent,
                    const std::filesystem::path& folder) {
    uint8_t buffer[1472];
    const ssize_t n = ::recv(a.bootpFd, buffer, sizeof buffer, 0);
    if (n <= 0 || a.xid == 0) return;
    const std::string offered = m714e::device::bootpOfferedAddress(buffer, size_t(n), a.xid, a.identity.mac);
    if (offered.empty()) return;
    const FaceOptions& id = a.identity;
    if (!face.start(offered, id.model, id.mac) || !tags.start(offered, id.model, id.mac, folder) ||
        (!a.snmpPort.empty() && !plat::net::registerSimulatedAgent(offered, uint16_t(std::atoi(a.snmpPort.c_str()))))) {
        std::fprintf(stderr, "m714e-device: could not take the address %s\n", offered.c_str());
        return;
    }
    ::close(a.bootpFd);
    a.bootpFd = -1;
    a.identity.address = offered;
    // Its agent's network objects follow the address it took.
    if (!a.snmpPort.empty() && !agent.takeAddress(offered, id.mac))
        std::fprintf(stderr, "m714e-device: the agent does not answer the address %s\n", offered.c_str());
}

// One control line: glass PAPER, feeder PAPER, press N, fault NAME[xN], book (the address book
// sends answered so far), passcode (the last passcode word as it came on the wire), passcode
// reset (no wrong try counted, the panel open again), status, beacon PC (the discovery face's
// beacon to the PC interface of that address), bootp PC (an unconfigured device's BOOTP request
// to that PC interface), address (the one it has now), walkup (the panel's walk-up request: the
// model query to the PC's walk-up port, the answer confirmed when it comes) or walkup answer (the
// last answer recorded, in hexadecimal); the answer line.
std::string control(m714e::device::Engine& engine, m714e::device::DiscoveryFace& face, m714e::device::WalkUpFace& walkUp,
                    Addressing& addressing, const std::string& line) {
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space), arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "walkup" && arg.empty())
        return walkUp.query() ? "ok" : "refused: no installer holds the walk-up port (or the device has no address)";
    if (verb == "walkup" && arg == "answer") {
        const std::vector<uint8_t> answer = walkUp.recordedAnswer();
        if (answer.empty()) return "refused: no answer recorded";
        std::string hex;
        char two[3];
        for (uint8_t b : answer) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        return "ok answer " + hex;
    }
    if (verb == "bootp" && !arg.empty())
        return sendBootpRequest(addressing, arg) ? "ok" : "refused: no BOOTP request to " + arg + " (the device has an address or " + arg + " is no PC interface)";
    if (verb == "address" && arg.empty()) return "ok address " + addressing.identity.address;
    if (verb == "beacon" && !arg.empty()) return face.beacon(arg) ? "ok" : "refused: no beacon port of " + arg;
    if ((verb == "glass" || verb == "feeder") && !arg.empty()) {
        std::string error;
        return loadPaper(engine, verb == "glass", arg, error) ? "ok" : "refused: " + error + "; the paper is as it was";
    }
    if (verb == "press") {
        const int n = std::atoi(arg.c_str());
        if (n < 1 || n > 20 || arg != std::to_string(n)) return "refused: buttons are 1 to 20";
        engine.pressedButtons().push_back(BYTE(n));
        return "ok";
    }
    if (verb == "fault" && arg == "clear") {
        engine.clearFaults();
        return "ok";
    }
    if (verb == "fault") return injectNamedFault(engine, arg) ? "ok" : "refused: no fault " + arg;
    if (verb == "book" && arg.empty()) return "ok sends " + std::to_string(engine.bookSends());
    if (verb == "passcode" && arg == "reset") {
        engine.passcodeGuard().reset();
        return "ok";
    }
    if (verb == "passcode" && arg.empty()) {
        char hex[16];
        const auto& w = engine.lastPasscodeWord();
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", w[0], w[1], w[2], w[3]);
        return std::string("ok wire ") + hex;
    }
    if (verb == "status" && arg.empty()) {
        std::string buttons;
        for (BYTE b : engine.pressedButtons()) buttons += (buttons.empty() ? "" : ",") + std::to_string(b);
        return "ok feeder " + std::to_string(engine.scanner().feederSheets()) + " taken " +
               std::to_string(engine.scanner().sheetsTaken()) + " buttons " + (buttons.empty() ? "none" : buttons);
    }
    return "refused: unknown control " + line;
}

// m714e-device ctl [--folder F] WORDS: sends one control line to the running device (the one
// started with that folder) and prints its answer.
int runControl(int argc, char** argv) {
    int first = 2;
    auto path = m714e::device::controlSocketPath();
    if (argc > 3 && std::strcmp(argv[2], "--folder") == 0) {
        path = std::filesystem::path(argv[3]) / path.filename();
        first = 4;
    }
    std::string line;
    for (int i = first; i < argc; ++i) line += (i > first ? " " : "") + std::string(argv[i]);
    if (line.empty()) {
        std::fprintf(stderr, "usage: m714e-device ctl [--folder F] glass|feeder PAPER | press N"
                             " | fault NAME[xN|@k|/sendK[xN]]|clear | book | passcode [reset] | status"
                             " | beacon PC | bootp PC | address | walkup [answer]\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (path.string().size() >= sizeof addr.sun_path || fd < 0) return 1;
    std::strcpy(addr.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "m714e-device: no device is running at %s\n", path.c_str());
        ::close(fd);
        return 1;
    }
    line += "\n";
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) return 1;
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
    ::close(fd);
    std::fputs(answer.c_str(), stdout);
    return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

// True when a device program serves the control socket of `folder`.
bool deviceRunsIn(const std::filesystem::path& folder) {
    const auto path = folder / m714e::device::controlSocketPath().filename();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof addr.sun_path) return false;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool runs = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return runs;
}

// m714e-device passcode panel|scanfax [--folder F]: the passcode (0 to 65535, 0 for none) read
// from standard input, never from the command line, stored in the folder of a stopped device.
int runPasscode(int argc, char** argv) {
    const bool panel = argc >= 3 && std::strcmp(argv[2], "panel") == 0;
    const bool scanFax = argc >= 3 && std::strcmp(argv[2], "scanfax") == 0;
    std::filesystem::path folder = m714e::device::deviceFolder();
    if (argc == 5 && std::strcmp(argv[3], "--folder") == 0) folder = argv[4];
    if ((!panel && !scanFax) || (argc != 3 && argc != 5) || (argc == 5 && std::strcmp(argv[3], "--folder") != 0)) {
        std::fprintf(stderr, "usage: m714e-device passcode panel|scanfax [--folder F] < passcode\n");
        return 2;
    }
    std::string text;
    if (!std::getline(std::cin, text)) text.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long value = digits ? std::stoul(text) : 0;
    if (!digits || value > 0xFFFF) {
        std::fprintf(stderr, "m714e-device: a passcode is a number from 0 (none) to 65535 on standard input\n");
        return 2;
    }
    if (deviceRunsIn(folder)) {
        std::fprintf(stderr, "m714e-device: a device runs in %s: stop it before its passcodes change\n", folder.c_str());
        return 1;
    }
    m714e::device::Engine engine(folder);
    const m714e::device::BookState& book = engine.book();
    engine.setPasscodes(panel ? WORD(value) : book.panelPasscode, scanFax ? WORD(value) : book.scanFaxPasscode);
    m714e::device::Engine stored(folder);
    if ((panel ? stored.book().panelPasscode : stored.book().scanFaxPasscode) != value) {
        std::fprintf(stderr, "m714e-device: the passcode could not be stored in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

// Options a test starts the device with: answers to give first, paper, where its folder is,
// its agent's port and its discovery face.
bool parseOptions(int argc, char** argv, m714e::device::Engine& engine, std::string& snmpPort, FaceOptions& face) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], value = argv[i + 1];
        if (opt == "--fault") {
            if (!injectNamedFault(engine, value)) return false;
        } else if (opt == "--glass" || opt == "--feeder") {
            std::string error;
            if (!loadPaper(engine, opt == "--glass", value, error)) {
                std::fprintf(stderr, "m714e-device: %s\n", error.c_str());
                return false;
            }
        } else if (opt == "--panel-passcode" || opt == "--scanfax-passcode") {
            // A command line is every user's to read (ps): passcodes are the device's state.
            std::fprintf(stderr, "m714e-device: %s is no option: passcodes come from the device's folder, set by"
                                 " m714e-device passcode panel|scanfax with the number on standard input\n", opt.c_str());
            return false;
        } else if (opt == "--snmp-port") {
            snmpPort = value;
        } else if (opt == "--address") {
            face.address = value;
        } else if (opt == "--model") {
            face.model = value;
        } else if (opt == "--mac") {
            face.mac = value;
        } else if (opt == "--folder") {
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

constexpr char kUsage[] =
    "usage: m714e-device [--fault NAME[xN|@k|/sendK[xN]]] [--glass FILE|chart:NAME|none]"
    " [--feeder FILE,...|chart:NAME[xN]|none]"
    " [--folder DIR] [--snmp-port N] [--address A|0.0.0.0 [--model M] [--mac TEXT]]\n"
    "       m714e-device ctl [--folder F] glass|feeder PAPER | press N | fault NAME[xN|@k|/sendK[xN]]|clear | book |"
    " passcode [reset] | status | beacon PC | bootp PC | address | walkup [answer]\n"
    "       m714e-device passcode panel|scanfax [--folder DIR] < PASSCODE\n"
    "       m714e-device chart A4|Letter|Legal DPI OUT.png\n"
    "       m714e-device --help\n"
    "The simulated M714e: it answers command blocks on a socket in <host root>/device/M714e (or DIR)\n"
    "until it is stopped or the program that started it ends. Paper: the A4 chart on the glass and\n"
    "three in the feeder unless told otherwise (image files at 600 dpi, PNM or PNG). With --snmp-port\n"
    "its SNMP agent answers on 127.0.0.1 at that port for as long as the device runs; with --address\n"
    "its discovery and tag-message faces answer under that address, and so does its agent; ctl walkup\n"
    "asks the installer waiting on the walk-up port to install it, as its panel would, and confirms\n"
    "the answer, which ctl walkup answer shows.\n"
    "ctl reaches a running device; chart writes a chart as the device sees it. passcode stores the\n"
    "panel's or the scan and fax lock's passcode (0 to 65535, 0 for none) read from standard input in\n"
    "the folder of a stopped device. Wrong passcodes past a few make the device busy for a doubling\n"
    "time and lock it after more (the folder's passcode-lock file: delay-ms, max-delay-ms, free-tries,\n"
    "lock-after, wrong-tries); ctl passcode reset opens it again.\n"
    "exit status: 0 done; 1 a control the device refused, or no device running; 2 a command line it\n"
    "does not know, or a face that could not start\n";

int main(int argc, char** argv) {
    using namespace m714e::device;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The agent's handler: snmpd starts this program to answer from the values file.
    if (argc == 3 && std::strcmp(argv[1], "--agent-values") == 0) return serveAgentValues(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0) return runControl(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "passcode") == 0) return runPasscode(argc, argv);
    // chart NAME DPI OUT.png: a chart as the device sees it, for a person or a test.
    if (argc >= 2 && std::strcmp(argv[1], "chart") == 0) {
        ChartSize size;
        char* end = nullptr;
        const unsigned long dpi = argc == 5 ? std::strtoul(argv[3], &end, 10) : 0;
        if (argc != 5 || !ChartPaper::sizeOf(argv[2], size) || !end || *end) {
            std::fprintf(stderr, "usage: m714e-device chart A4|Letter|Legal DPI OUT.png\n");
            return 2;
        }
        std::string error;
        if (!writeChartPng(ChartPaper(size), DWORD(dpi), argv[4], error)) {
            std::fprintf(stderr, "m714e-device: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::filesystem::path folder = deviceFolder();
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--folder") == 0) folder = argv[i + 1];
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    const pid_t parent = ::getppid();
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    struct sigaction hup{};
    hup.sa_handler = onHangUp;
    ::sigaction(SIGHUP, &hup, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // The command line first: a refused one touches none of a running device's sockets.
    Engine engine(folder);
    std::string snmpPort;
    FaceOptions faceOptions;
    if (!parseOptions(argc, argv, engine, snmpPort, faceOptions)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto path = folder / socketPath().filename();
    const int listener = listenOwnerOnly(path, 8);
    if (listener < 0) {
        std::fprintf(stderr, "m714e-device: no command socket at %s\n", path.c_str());
        return 2;
    }
    const auto controlPath = folder / controlSocketPath().filename();
    const int controlListener = listenOwnerOnly(controlPath, 4);
    if (controlListener < 0) {
        std::perror("m714e-device: control socket");
        return 2;
    }
    const auto interruptPath = folder / interruptSocketPath().filename();
    const int interruptListener = listenOwnerOnly(interruptPath, 4);
    if (interruptListener < 0) {
        std::perror("m714e-device: interrupt socket");
        return 2;
    }
    // The USB face: port 0's bulk pipes reach the engine as the command socket does, and its
    // interrupt pipe carries one 4-byte packet {1, 0, 0, n} a press.
    plat::createOwnerDirectories(plat::usbscan::portFolder(0), ec);
    const auto usbBulkPath = plat::usbscan::bulkSocket(0), usbInterruptPath = plat::usbscan::interruptSocket(0);
    const int usbBulkListener = listenOwnerOnly(usbBulkPath, 8);
    const int usbInterruptListener = listenOwnerOnly(usbInterruptPath, 4);
    if (usbBulkListener < 0 || usbInterruptListener < 0) {
        std::perror("m714e-device: USB port");
        return 2;
    }
    int interruptReader = -1;  // the one reader of the interrupt pipe, newest first
    bool interruptPackets = false;  // that reader is the USB port's, which takes whole packets

    // With an address the device answers the discovery datagram and tag messages under it.
    DiscoveryFace face;
    TagFace tags;
    Addressing addressing{faceOptions, "", snmpPort};
    if (faceOptions.address == kNoAddress) {
        AgentState state = AgentState::standard();
        state.load(folder / "agent-state");
        addressing.name = state.sysName;
        addressing.bootpFd = registeredLoopbackSocket(kNoAddress, kBootpClientPort);
        if (addressing.bootpFd < 0) {
            std::fprintf(stderr, "m714e-device: no BOOTP socket for 0.0.0.0:68\n");
            return 2;
        }
    } else if (!faceOptions.address.empty() && (!face.start(faceOptions.address, faceOptions.model, faceOptions.mac) ||
                                         !tags.start(faceOptions.address, faceOptions.model, faceOptions.mac, folder))) {
        std::fprintf(stderr, "m714e-device: the discovery face did not start for %s\n", faceOptions.address.c_str());
        return 2;
    }
    m714e::device::WalkUpFace walkUp;
    if (!faceOptions.address.empty() && faceOptions.address != kNoAddress &&
        !walkUp.start(faceOptions.address, faceOptions.model, folder)) {
        std::fprintf(stderr, "m714e-device: the walk-up face did not start for %s\n", faceOptions.address.c_str());
        return 2;
    }
    Agent agent;
    if (!snmpPort.empty() && !agent.start(folder, snmpPort, faceOptions.address, faceOptions.mac)) {
        std::fprintf(stderr, "m714e-device: the SNMP agent did not start on port %s\n", snmpPort.c_str());
        agent.stop();
        return 2;
    }
    // A configured device's agent answers under its address, as its discovery face does.
    if (!snmpPort.empty() && !faceOptions.address.empty() && faceOptions.address != kNoAddress &&
        !plat::net::registerSimulatedAgent(faceOptions.address, uint16_t(std::atoi(snmpPort.c_str())))) {
        std::fprintf(stderr, "m714e-device: the agent could not be registered under %s\n", faceOptions.address.c_str());
        agent.stop();
        return 2;
    }
    std::map<int, std::vector<BYTE>> clients;  // fd -> its unfinished command
    // Ready once the socket accepts: the starter waits for this line.
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stopRequested && ::getppid() == parent) {
        agent.keepRunning();
        if (reloadRequested) {
            reloadRequested = 0;
            // The starter waits for this line before it asks the agent again.
            std::printf(agent.reload() ? "reloaded\n" : "reload failed\n");
            std::fflush(stdout);
        }
        // Pressed buttons go to the interrupt pipe's reader as they come; a reader gone leaves
        // them queued for the next.
        while (interruptReader >= 0 && !engine.pressedButtons().empty()) {
            const BYTE button = engine.pressedButtons().front();
            const BYTE packet[plat::usbscan::kInterruptPacketBytes] = {1, 0, 0, button};
            const size_t size = interruptPackets ? sizeof packet : 1;
            if (::send(interruptReader, interruptPackets ? packet : &button, size, MSG_NOSIGNAL) != ssize_t(size)) {
                ::close(interruptReader);
                interruptReader = -1;
                break;
            }
            engine.pressedButtons().pop_front();
        }
        std::vector<pollfd> fds{{listener, POLLIN, 0},          {controlListener, POLLIN, 0},
                                {face.fd(), POLLIN, 0},         {interruptListener, POLLIN, 0},
                                {tags.fd(), POLLIN, 0},         {usbBulkListener, POLLIN, 0},
                                {usbInterruptListener, POLLIN, 0}, {addressing.bootpFd, POLLIN, 0},
                                {walkUp.fd(), POLLIN, 0}};
        constexpr size_t kFirstClient = 9;
        for (auto& [fd, _] : clients) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
        if (fds[3].revents & POLLIN) {
            const int c = ::accept4(interruptListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (interruptReader >= 0) ::close(interruptReader);
                interruptReader = c;
                interruptPackets = false;
            }
        }
        if (fds[6].revents & POLLIN) {
            const int c = ::accept4(usbInterruptListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (interruptReader >= 0) ::close(interruptReader);
                interruptReader = c;
                interruptPackets = true;
            }
        }
        if (fds[5].revents & POLLIN) {
            const int c = ::accept4(usbBulkListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) clients[c];
        }
        if (fds[1].revents & POLLIN) {
            // One line in, one answer out; a caller that says nothing within a second gets none.
            const int c = ::accept4(controlListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                std::string line;
                char ch;
                pollfd p{c, POLLIN, 0};
                while (line.size() < 256 && ::poll(&p, 1, 1000) > 0 && ::read(c, &ch, 1) == 1 && ch != '\n') line += ch;
                const std::string answer = control(engine, face, walkUp, addressing, line) + "\n";
                (void)!::write(c, answer.data(), answer.size());
                ::close(c);
            }
        }
        if (fds[2].revents & POLLIN) face.serve();
        if (fds[4].revents & POLLIN) tags.serve();
        if (fds[7].revents & POLLIN) takeBootpReply(addressing, face, tags, agent, folder);
        if (fds[8].revents & POLLIN) walkUp.serve();
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) clients[c];
        }
        for (size_t i = kFirstClient; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            BYTE buf[65536];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                engine.channelClosed(clients[fds[i].fd]);
                clients.erase(fds[i].fd);
                continue;
            }
            auto reply = engine.feed(clients[fds[i].fd], buf, size_t(n));
            for (size_t done = 0; done < reply.size();) {
                const ssize_t w = ::write(fds[i].fd, reply.data() + done, reply.size() - done);
                if (w <= 0) break;
                done += size_t(w);
            }
        }
    }
    agent.stop();
    if (addressing.bootpFd >= 0) ::close(addressing.bootpFd);
    for (auto& [fd, _] : clients) ::close(fd);
    ::close(listener);
    ::close(controlListener);
    if (interruptReader >= 0) ::close(interruptReader);
    ::close(interruptListener);
    ::close(usbBulkListener);
    ::close(usbInterruptListener);
    ::unlink(usbBulkPath.c_str());
    ::unlink(usbInterruptPath.c_str());
    ::unlink(path.c_str());
    ::unlink(controlPath.c_str());
    ::unlink(interruptPath.c_str());
    return 0;
}
