/*
 * Starts a child with posix_spawnp and follows it through a pipe and its process id. ReadLine
 * moves bytes from the pipe into m_buffer and hands out whole lines, while running and Terminate
 * reap the child and keep its status in m_status. Run combines these into one call with a single
 * deadline for reading and exit.
 */
#include "support/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace cftest {

namespace {
using Clock = std::chrono::steady_clock;

// The pointers borrow from the strings in v, so v must outlive the result and stay unchanged. The
// closing nullptr is the end mark that argv and envp need.
std::vector<char*> CStrings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}
}  // namespace

Subprocess::Subprocess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int extraFd) {
    int out[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes on
    // standard output stays open there. On failure m_pid stays -1, which the other methods take as
    // not started.
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    auto args = CStrings(argv);
    auto envp = CStrings(env);
    pid_t pid = -1;
    const bool ok =
        posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or reading would not see end of file after the child
    // exits.
    close(out[1]);
    if (!ok) {
        close(out[0]);
        return;
    }
    m_pid = pid;
    m_out = out[0];
}

Subprocess::~Subprocess() {
    Terminate(std::chrono::milliseconds(3000));
    if (m_out >= 0) close(m_out);
}

// Reaps the child once it has ended. m_exited then prevents a second waitpid on an id the system
// may have given to another process.
bool Subprocess::running() {
    if (m_pid <= 0 || m_exited) return false;
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_exited = true;
        m_status = status;
        return false;
    }
    return r == 0;
}

// Buffered lines come first, even with a zero timeout. If one read brings "ab\ncd", the call
// returns "ab" and "cd" waits for its newline.
std::optional<std::string> Subprocess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return line;
        }
        if (m_out < 0) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{m_out, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) {
            close(m_out);
            m_out = -1;
            // Goes round again to look at the buffer; an unfinished last line stays in m_buffer,
            // where Run picks it up.
            continue;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

int Subprocess::Terminate(std::chrono::milliseconds grace) {
    if (m_pid <= 0) return -1;
    if (!m_exited && running()) {
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + grace;
        // running() also reaps, so a child that obeys SIGTERM ends the loop early with its status
        // stored.
        while (running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
            m_exited = true;
            return -1;
        }
    }
    return m_status;
}

std::vector<std::string> Subprocess::Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& o : overrides) replaced = replaced || nameOf(o) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    // "NAME=" is no longer than its name plus the equals sign, so it is dropped here after the
    // loop above removed the inherited entry. "A=1" has 3 characters against 2 and is kept.
    for (const auto& o : overrides)
        if (o.size() > nameOf(o).size() + 1) env.push_back(o);
    return env;
}

std::optional<std::string> Subprocess::Run(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env,
                                           std::chrono::milliseconds timeout) {
    Subprocess child(argv, env);
    if (child.m_pid <= 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    std::string output;
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        auto line = child.ReadLine(left);
        if (line) {
            output += *line + "\n";
            continue;
        }
        if (child.m_out < 0) break;  // output closed: the command is ending
    }
    // A child can close its output before it exits, so the exit needs its own wait under the same
    // deadline.
    while (child.running() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (child.running()) return std::nullopt;  // the destructor ends it
    // Text after the last newline was not returned by ReadLine and is added as it is.
    output += child.m_buffer;
    if (!WIFEXITED(child.m_status) || WEXITSTATUS(child.m_status) != 0) return std::nullopt;
    return output;
}

}  // namespace cftest
