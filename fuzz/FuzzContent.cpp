/*
 * Gives the process its own content folder in a temporary directory and overwrites files there
 * with inputs. The first request builds the copy, redirects the content and data paths to it and
 * registers its removal; later ones reuse the path.
 */
#include "FuzzContent.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Debug.h"
#include "platform/Files.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

std::string g_root;

void RemoveCopy() {
    // The error code keeps a failed removal from throwing during exit.
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
}

std::string MakeCopy() {
    std::string pattern = (fs::temp_directory_path() / "cf-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("cf-fuzz: mkdtemp");
        std::abort();
    }
    g_root = pattern;
    // Registered before the copying, so an exit part-way still removes the folder; abort skips it.
    std::atexit(RemoveCopy);
    const fs::path content = fs::path(g_root) / "Content";
    fs::copy(fs::path(CF_SOURCE_DIR) / "Content", content, fs::copy_options::recursive);
    const fs::path data = fs::path(g_root) / "data";
    fs::create_directories(data);
    ::setenv("CASTLEFRONT_DATA_DIR", data.c_str(), 1);
    cf::Application::SetContentPath(content.string());
    // A reader's fault lines are what it is meant to produce; printing each would only slow
    // the fuzzer down.
    cf::Debug::SetEcho(false);
    return content.string();
}

}  // namespace

const std::string& ContentCopy() {
    static const std::string root = MakeCopy();
    return root;
}

std::string WriteContent(const std::string& relative, const uint8_t* data, size_t size) {
    const fs::path path = fs::path(ContentCopy()) / relative;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Also catches a failed open.
    if (!out) {
        std::fprintf(stderr, "cf-fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path.string();
}

}  // namespace fuzz
