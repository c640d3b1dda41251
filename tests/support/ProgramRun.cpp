/*
 * Runs a shell command with both output streams sent to temporary files, then reads the files back
 * and deletes them.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace cftest {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ProgramRun RunProgram(const std::string& program, const std::string& args,
                      const std::string& prefix) {
    static int n = 0;
    // The process id keeps test programs running at the same time apart; the counter n separates
    // runs within one process.
    fs::path dir = fs::temp_directory_path() / ("cf-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / ("out" + std::to_string(n) + ".txt");
    // The increment waits until here so that both files of a run carry the same number.
    fs::path err = dir / ("err" + std::to_string(n++) + ".txt");
    std::string cmd =
        prefix + " '" + program + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    ProgramRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

}  // namespace cftest
