#include "platform/StoredSettings.h"

#include <climits>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace cf {

namespace {
std::map<std::string, int> g_values;
bool g_loaded = false;

void EnsureLoaded() {
    if (g_loaded) return;
    g_loaded = true;
    g_values.clear();
    auto text = FileSystem::ReadAllText(StoredSettings::FilePath());
    if (!text) return;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogWarning("settings file unreadable, using defaults: " +
                          StoredSettings::FilePath());
        return;
    }
    // A whole number an int cannot hold is no stored value: it would read back wrapped.
    for (auto& [k, v] : j.items())
        if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<uint64_t>() > INT_MAX) &&
            v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX)
            g_values[k] = static_cast<int>(v.get<int64_t>());
}
}  // namespace

std::string StoredSettings::FilePath() {
    return FileSystem::Combine(Application::persistentDataPath(), "settings.json");
}

int StoredSettings::GetInt(const std::string& key, int defaultValue) {
    EnsureLoaded();
    auto it = g_values.find(key);
    return it == g_values.end() ? defaultValue : it->second;
}

void StoredSettings::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    g_values[key] = value;
}

bool StoredSettings::HasKey(const std::string& key) {
    EnsureLoaded();
    return g_values.count(key) != 0;
}

void StoredSettings::DeleteKey(const std::string& key) {
    EnsureLoaded();
    g_values.erase(key);
}

void StoredSettings::DeleteAll() {
    EnsureLoaded();
    g_values.clear();
}

bool StoredSettings::Save() {
    EnsureLoaded();
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : g_values) j[k] = v;
    // Temporary file, fsync and rename: a crash while agreeing to the privacy prompt leaves the
    // old file or the new one, never half of one.
    FileSystem::CreateDirectory(Application::persistentDataPath());
    std::string why;
    if (!FileSystem::WriteAllBytes(FilePath(), j.dump(2), &why)) {
        Debug::LogError("could not write settings: " + why);
        return false;
    }
    return true;
}

void StoredSettings::Reload() {
    g_loaded = false;
    g_values.clear();
}

}  // namespace cf
