#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/ProjectSettings.h"

namespace cf {

namespace fs = std::filesystem;

namespace {
std::string g_contentOverride;
bool g_quit = false;
}  // namespace

std::string Application::persistentDataPath() {
    if (const char* d = std::getenv("CASTLEFRONT_DATA_DIR"); d && *d) return d;
    const std::string& name = ProjectSettings::Get().dataDirectory;
    // Without the project's folder name nothing is saved among the player's files.
    if (name.empty()) return (fs::temp_directory_path() / "unnamed-project-data").string();
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / name).string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local" / "share" / name).string();
    return (fs::temp_directory_path() / name).string();
}

std::string Application::contentPath() {
    if (!g_contentOverride.empty()) return g_contentOverride;
    if (const char* c = std::getenv("CASTLEFRONT_CONTENT_DIR"); c && *c) return c;
#ifdef CF_SOURCE_DIR
    fs::path src = fs::path(CF_SOURCE_DIR) / "Content";
    if (fs::is_directory(src)) return src.string();
#endif
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::is_directory(p / "Content")) return (p / "Content").string();
    }
    return "Content";
}

void Application::SetContentPath(const std::string& path) {
    g_contentOverride = path;
}
void Application::Quit() {
    g_quit = true;
}
bool Application::quitRequested() {
    return g_quit;
}

bool FileSystem::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileSystem::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileSystem::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::optional<std::string> FileSystem::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool FileSystem::WriteAllText(const std::string& path, const std::string& text) {
    fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    return WriteAllBytes(path, text);
}

namespace {
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// Opens a new file next to `target` that no one else has: O_EXCL refuses a name that exists,
// a link planted under that name included.
int OpenTemporary(const fs::path& target, fs::path& tmp) {
    static std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%d.%012llx.tmp", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        tmp = target;
        tmp += suffix;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
// The rename lives in the directory: until the directory is on disk, a power cut can bring
// back the old name's old file. File systems that cannot sync a directory (EINVAL) have
// nothing to sync; any other failure is reported, the new file being in place but not durable.
bool SyncDirectory(const fs::path& target, std::string* error) {
    fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open the directory of " + target.string());
    int synced = ::fsync(fd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    if (synced != 0 && errno != EINVAL)
        return Fail(error, "cannot sync the directory of " + target.string());
    return true;
}
}  // namespace

bool FileSystem::WriteAllBytes(const std::string& path, std::string_view bytes,
                               std::string* error) {
    fs::path target(path);
    fs::path tmp;
    int fd = OpenTemporary(target, tmp);
    if (fd < 0) return Fail(error, "cannot create a file next to " + path);
    auto discard = [&](const std::string& what) {
        int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return Fail(error, what);
    };
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return discard("cannot write " + path);
        done += static_cast<size_t>(n);
    }
    // On disk before the rename, so the new name never points at a file still in the cache.
    if (::fsync(fd) != 0) return discard("cannot write " + path);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return discard("cannot write " + path);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return discard("cannot replace " + path);
    return SyncDirectory(target, error);
}

bool FileSystem::Delete(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

std::string FileSystem::Combine(const std::string& a, const std::string& b) {
    return (fs::path(a) / b).string();
}

std::string Guid::NewGuid() {
    // Not the game's seeded source: ids must differ between identical runs.
    static std::mt19937_64 rng{std::random_device{}()};
    uint64_t hi = rng(), lo = rng();
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

}  // namespace cf
