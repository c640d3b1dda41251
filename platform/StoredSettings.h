// Stored integer settings, kept in <data dir>/settings.json. Values change in memory at once and
// reach the file only on Save, written whole through a temporary file.
// A missing file, or one that is not a JSON object, reads as no settings (logged once).
#pragma once

#include <string>

namespace cf {

class StoredSettings {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // False when the file could not be written (the values stay in memory).
    static bool Save();
    // Forget the in-memory copy so the next read loads the file again (tests, data-dir changes).
    static void Reload();
    static std::string FilePath();
};

}  // namespace cf
