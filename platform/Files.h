// Files under the persistent data directory, whole-file text I/O and random unique ids.
//
// The data directory is $CASTLEFRONT_DATA_DIR when set (tests point it at a temporary folder so
// they never touch the player's files), else $XDG_DATA_HOME/<name>, else ~/.local/share/<name>,
// where <name> is the project settings' data directory (ProjectSettings.h). Content (read-only
// game data) is found under contentPath().
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cf {

class Application {
public:
    static std::string persistentDataPath();
    static std::string contentPath();
    static void SetContentPath(const std::string& path);
    static void Quit();
    static bool quitRequested();
};

class FileSystem {
public:
    static bool Exists(const std::string& path);
    static bool DirectoryExists(const std::string& path);
    // Creates the directory and any missing parents; true when it exists afterwards.
    static bool CreateDirectory(const std::string& path);
    static std::optional<std::string> ReadAllText(const std::string& path);
    // Creates the missing parent directories, then writes as WriteAllBytes does.
    static bool WriteAllText(const std::string& path, const std::string& text);
    // Writes through a temporary file of its own (a unique name in the same directory), an
    // fsync, a rename and an fsync of the directory, so a crash never leaves half a file and two
    // writers never share a temporary. The directory must exist. A failed write, close or rename
    // leaves the old file as it was and no temporary behind; `error`, when given, then says why.
    // A failed sync of the directory is reported too, the new file being in place already.
    static bool WriteAllBytes(const std::string& path, std::string_view bytes,
                              std::string* error = nullptr);
    static bool Delete(const std::string& path);
    static std::string Combine(const std::string& a, const std::string& b);
};

class Guid {
public:
    // Random (version 4) id as 36 characters of lower-case hex with dashes.
    static std::string NewGuid();
};

}  // namespace cf
