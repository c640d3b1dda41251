// Child processes for end-to-end tests: the real binary, a virtual X server, xdotool.
//
// A child gets exactly the environment it is given (nothing inherited unless passed), its
// standard output on a pipe read line by line, and is ended (SIGTERM, then SIGKILL) when the
// object goes, so a failing test never leaves a server or a game running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cftest {

class Subprocess {
public:
    // Starts `argv[0]` (looked up on PATH when it has no slash). `extraFd`, when not -1, is the
    // write end of a pipe handed to the child as descriptor 3. Check running() afterwards.
    Subprocess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int extraFd = -1);
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The next line of standard output, or none when the child closed it or `timeout` passed.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Sends SIGTERM and waits up to `grace` for the exit; then SIGKILL. The exit status as
    // waitpid gives it, or -1 when it had to be killed.
    int Terminate(std::chrono::milliseconds grace);

    // The current environment with `overrides` ("NAME=value"; "NAME=" removes NAME).
    static std::vector<std::string> Environment(const std::vector<std::string>& overrides);
    // Runs a command to its end; its standard output, or none when it failed or timed out.
    static std::optional<std::string> Run(const std::vector<std::string>& argv,
                                          const std::vector<std::string>& env,
                                          std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_exited = false;
    int m_status = 0;
};

}  // namespace cftest
