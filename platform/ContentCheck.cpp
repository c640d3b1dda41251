/*
 * Walks the content folder and checks its regular files except .md ones, stopping at the first
 * that fails. JSON is parsed, while PNG and WAV files are loaded whole and handed to their own
 * format checks. Files with other extensions pass without being opened.
 */
#include "platform/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/ContentReader.h"
#include "platform/Files.h"
#include "platform/Texture.h"

namespace cf {

bool ContentCheck::CheckFile(const std::string& path, const std::string& shown,
                             std::string* error) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".json") {
        ContentReader reader(path, shown,
                             {"", "file not found", "cannot be read", "not valid JSON", true});
        // The callback is empty because reading and parsing are the whole test.
        return reader.Read([](const nlohmann::json&) {}, error);
    }
    std::string why;
    bool whole = true;
    if (ext == ".png") {
        // The structure only: decoding is left to the scene that shows the picture.
        auto bytes = FileSystem::ReadAllText(path);
        // The && keeps CheckPng from dereferencing an empty result; an unreadable file then
        // reports "not a picture (cannot be read)".
        whole = bytes && Texture::CheckPng(*bytes, &why);
        if (!bytes) why = "cannot be read";
        if (!whole) why = "not a picture (" + why + ")";
    } else if (ext == ".wav") {
        auto bytes = FileSystem::ReadAllText(path);
        whole = bytes && AudioClip::CheckWav(*bytes, &why);
        if (!bytes) why = "cannot be read";
    }
    if (!whole && error) *error = shown + ": " + why;
    return whole;
}

bool ContentCheck::CheckFiles(std::string* error) {
    namespace fs = std::filesystem;
    const fs::path root = Application::contentPath();
    std::vector<fs::path> files;
    std::error_code ec;
    // The walk's errors go to ec, which ends the loop. The type query has its own error code, so
    // an entry whose type cannot be read is skipped without ending the walk.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (std::error_code kind; it->is_regular_file(kind) && it->path().extension() != ".md")
            files.push_back(it->path());
    // An error also ends the loop, so without this test a partial list would pass as the full one.
    if (ec) {
        if (error)
            *error = root.string() + ": the content folder cannot be read (" + ec.message() + ")";
        return false;
    }
    // Directory order is unspecified; sorting makes the first reported failure the same on each
    // run over the same files.
    std::sort(files.begin(), files.end());
    // Messages show paths relative to the root, so ui/a.png below it appears as Content/ui/a.png.
    for (const fs::path& file : files)
        if (!CheckFile(file.string(), "Content/" + file.lexically_relative(root).generic_string(),
                       error))
            return false;
    return true;
}

}  // namespace cf
