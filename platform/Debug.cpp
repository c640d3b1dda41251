/*
 * Collects the program's messages in one list, which Lines and Contains read back and Clear
 * empties; the level goes to stderr only, so Contains matches the bare message.
 */
#include "platform/Debug.h"

#include <algorithm>
#include <cstdio>

namespace cf {

namespace {
std::vector<std::string> g_lines;
bool g_echo = false;
constexpr size_t kMaxLines = 20000;

void Add(const char* level, const std::string& message) {
    // At 20000 lines the oldest 10000 go at once, so the costly shift to the front happens once
    // per 10000 messages, not on each one.
    if (g_lines.size() >= kMaxLines)
        g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxLines / 2);
    g_lines.push_back(message);
    if (g_echo) std::fprintf(stderr, "%s%s\n", level, message.c_str());
}
}  // namespace

void Debug::Log(const std::string& message) {
    Add("", message);
}
void Debug::LogWarning(const std::string& message) {
    Add("warning: ", message);
}
void Debug::LogError(const std::string& message) {
    Add("error: ", message);
}
const std::vector<std::string>& Debug::Lines() {
    return g_lines;
}
bool Debug::Contains(const std::string& exactLine) {
    return std::find(g_lines.begin(), g_lines.end(), exactLine) != g_lines.end();
}
void Debug::Clear() {
    g_lines.clear();
}
void Debug::SetEcho(bool echo) {
    g_echo = echo;
}

}  // namespace cf
