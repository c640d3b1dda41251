// The diagnostic log. Lines are kept in memory so tests can read them, and echoed to stderr when
// echo is on (the game turns it on; tests leave it off).
#pragma once

#include <string>
#include <vector>

namespace cf {

class Debug {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static const std::vector<std::string>& Lines();
    static bool Contains(const std::string& exactLine);
    static void Clear();
    static void SetEcho(bool echo);
};

}  // namespace cf
