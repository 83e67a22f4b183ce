// The Python server's client: parses the few shell forms the tests use, and hands a run to the
// server over a socket; see python_server.py for the other side.
#include "test_python.h"

#include "test_files.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

extern char** environ;

namespace m714e::test {
namespace {

constexpr char kSep = '\x1f';
constexpr char kEnvSep = '\x1e';

struct PythonRun {
    std::string in, out, err;
    bool merge = false;
    std::vector<std::string> argv;  // the script and its arguments
};

// Splits a command of the one form the server takes; nullopt for anything else.
std::optional<PythonRun> parse(const std::string& command) {
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string word;
    bool inWord = false, wasQuoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word), quoted.push_back(wasQuoted);
            word.clear(), inWord = wasQuoted = false;
        } else if (c == '\'') {
            const size_t end = command.find('\'', i + 1);
            if (end == std::string::npos) return std::nullopt;
            word.append(command, i + 1, end - i - 1);
            i = end, inWord = wasQuoted = true;
        } else if (c == '"') {
            for (++i; i < command.size() && command[i] != '"'; ++i) {
                if (std::strchr("$`\\", command[i])) return std::nullopt;
                word += command[i];
            }
            if (i == command.size()) return std::nullopt;
            inWord = wasQuoted = true;
        } else if (c == '>' || c == '<') {
            // A redirection ends the word before it, unless that word is the descriptor 2.
            std::string op(1, c);
            if (c == '>' && inWord && !wasQuoted && word == "2") op = "2>", word.clear(), inWord = false;
            if (inWord) words.push_back(word), quoted.push_back(wasQuoted);
            word.clear(), inWord = wasQuoted = false;
            if (command.compare(i + 1, 2, "&1") == 0 && op == "2>") op = "2>&1", i += 2;
            else if (i + 1 < command.size() && (command[i + 1] == '>' || command[i + 1] == '&')) return std::nullopt;
            words.push_back(op), quoted.push_back(false);
        } else if (std::strchr("|&;()$`\\*?[]~#{}\n", c)) {
            return std::nullopt;
        } else {
            word += c, inWord = true;
        }
    }
    if (inWord) words.push_back(word), quoted.push_back(wasQuoted);
    if (words.size() < 2 || words[0] != "/usr/bin/python3") return std::nullopt;
    PythonRun run;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (!quoted[i] && (w == ">" || w == "2>" || w == "<")) {
            if (i + 1 == words.size() || (!quoted[i + 1] && (words[i + 1] == ">" || words[i + 1] == "2>" ||
                                                              words[i + 1] == "<" || words[i + 1] == "2>&1")))
                return std::nullopt;
            std::string& target = w == ">" ? run.out : w == "2>" ? run.err : run.in;
            if (!target.empty()) return std::nullopt;
            target = words[++i];
        } else if (!quoted[i] && w == "2>&1") {
            // Only after standard output went to its file does 2>&1 follow it there.
            if (run.out.empty() || run.merge) return std::nullopt;
            run.merge = true;
        } else {
            run.argv.push_back(w);
        }
    }
    if (run.argv.empty() || run.argv[0].empty() || run.argv[0][0] == '-') return std::nullopt;
    if (run.argv[0].size() < 3 || run.argv[0].compare(run.argv[0].size() - 3, 3, ".py") != 0) return std::nullopt;
    // Without a file the stream would be the caller's own terminal; the server has none to give.
    if (run.out.empty() || (run.err.empty() && !run.merge)) return std::nullopt;
    return run;
}

class Server;
Server& server();

class Server {
public:
    // The exit status of the run, or nullopt when the server could not take it.
    std::optional<int> run(const PythonRun& r) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (broken_ || (fd_ < 0 && !start())) return std::nullopt;
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof(cwd))) return std::nullopt;
        std::string env;
        for (char** e = environ; *e; ++e) {
            if (std::strchr(*e, '\n') || std::strchr(*e, kSep) || std::strchr(*e, kEnvSep)) continue;
            if (!env.empty()) env += kEnvSep;
            env += *e;
        }
        std::string line = std::string(cwd) + kSep + r.in + kSep + r.out + kSep + r.err + kSep +
                           (r.merge ? "1" : "") + kSep + env;
        for (const std::string& a : r.argv) {
            if (a.find('\n') != std::string::npos || a.find(kSep) != std::string::npos) return std::nullopt;
            line += kSep + a;
        }
        line += '\n';
        for (size_t sent = 0; sent < line.size();) {
            const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail();
            sent += size_t(n);
        }
        std::string answer;
        for (char c;;) {
            const ssize_t n = recv(fd_, &c, 1, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail();
            if (c == '\n') break;
            answer += c;
        }
        return std::atoi(answer.c_str());
    }

    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0) return;
        close(fd_);
        fd_ = -1, broken_ = true;
        (void)waitpid(pid_, nullptr, 0);  // it ends on the closed socket; its status says nothing more
    }

private:
    bool start() {
        // Made before the fork: the child of a threaded program may only exec.
        const std::string script = std::string(m714e_source_root) + "/platform/testing/python_server.py";
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return !(broken_ = true);
        const pid_t pid = fork();
        if (pid < 0) {
            close(sv[0]), close(sv[1]);
            return !(broken_ = true);
        }
        if (pid == 0) {
            dup2(sv[1], 0), dup2(sv[1], 1);
            execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(sv[1]);
        fd_ = sv[0], pid_ = pid;
        // The server is the program's child to its end: its time counts with the program's, and
        // it is gone when the program is.
        std::atexit([] { server().stop(); });
        return true;
    }
    // A server that died mid-run (a script that ended its process) is not started again; the
    // run goes to the shell, which gives its true outcome.
    std::optional<int> fail() {
        close(fd_);
        fd_ = -1, broken_ = true;
        (void)waitpid(pid_, nullptr, 0);  // reaped, whatever its status: the shell reruns the command
        return std::nullopt;
    }

    std::mutex mutex_;
    int fd_ = -1;
    pid_t pid_ = -1;
    bool broken_ = false;
};

Server& server() {
    static Server* s = new Server;  // never destroyed: the server ends when its socket closes
    return *s;
}

}  // namespace

int shell(const std::string& command) {
    if (const auto run = parse(command)) {
        if (const auto status = server().run(*run)) return *status << 8;
    }
    return std::system(command.c_str());
}

Captured capture(const std::string& command) {
    static std::atomic<unsigned> serial{0};
    const char* root = std::getenv("M714E_HOST_ROOT");
    const std::string base = std::string(root ? root : "/tmp") + "/capture-" + std::to_string(getpid()) + "-" +
                             std::to_string(++serial);
    std::string line = command;
    const std::string merge = " 2>&1";
    const bool merged = line.size() >= merge.size() && line.compare(line.size() - merge.size(), merge.size(), merge) == 0;
    if (merged) line.resize(line.size() - merge.size());
    line += " >'" + base + ".out'" + (merged ? merge : " 2>'" + base + ".err'");
    // A command that sends its streams elsewhere itself, or that the server would not take,
    // goes through a pipe as it stands.
    if (!parse(line)) {
        Captured c{-1, {}};
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) c.out.append(buffer, n);
            c.status = pclose(p);
        }
        return c;
    }
    Captured c{shell(line), slurp(base + ".out")};
    if (!merged) {
        const std::string err = slurp(base + ".err");
        if (!err.empty()) std::fwrite(err.data(), 1, err.size(), stderr);
    }
    std::remove((base + ".out").c_str());
    std::remove((base + ".err").c_str());
    return c;
}

}  // namespace m714e::test
