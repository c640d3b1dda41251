/*
 * Turns a JSON sound list into a scene object with one child source per listed sound, and plays
 * those sources by index. CreateFromContent returns a manager that is still alive or calls Create,
 * which reads and checks the list, loads the clips and only then builds objects. An entry's index
 * is its slot in SFX or BGM, so unused indexes remain as empty references that the play calls pass
 * over. Faults travel up as text until CreateFromContent prints them and ends the program.
 */
#include "Manager/AudioManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/ContentReader.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/SceneObject.h"
#include "platform/Random.h"

using namespace cf;

namespace {

using content::Fail;

// Reads one list and stops at its first fault. The checks rely on Fail not returning, since the
// code after each of them uses the value as valid.
std::vector<AudioManager::SoundEntry> ReadEntries(const nlohmann::json& root,
                                                  const std::string& key) {
    const nlohmann::json& list = content::Require(root, key, key);
    if (!list.is_array()) Fail(key, "not a list");
    std::vector<AudioManager::SoundEntry> entries;
    // Remembers the position at which each index was first used. If items 2 and 5 of sfx both have
    // index 7, the fault is reported at sfx[5].index and names sfx[2].
    std::map<int, size_t> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& item = list[i];
        const std::string at = key + "[" + std::to_string(i) + "]";
        if (!item.is_object()) Fail(at, "not an object");
        AudioManager::SoundEntry e;
        const nlohmann::json& index = content::Require(item, "index", at + ".index");
        // The range is tested on a double, before the value is narrowed to int. The limit also
        // bounds memory, because the source lists grow to the highest index: 1001 slots at most.
        if (!index.is_number_integer() || !content::WholeIn(index.get<double>(), 0, 1000))
            Fail(at + ".index", "not a whole number from 0 to 1000");
        e.index = index.get<int>();
        if (auto dup = seen.find(e.index); dup != seen.end())
            Fail(at + ".index", "index " + std::to_string(e.index) + " already used by " + key +
                                    "[" + std::to_string(dup->second) + "]");
        seen[e.index] = i;
        const nlohmann::json& file = content::Require(item, "file", at + ".file");
        if (!file.is_string() || file.get<std::string>().empty())
            Fail(at + ".file", "not a file name");
        e.file = file.get<std::string>();
        const nlohmann::json& volume = content::Require(item, "volume", at + ".volume");
        if (!volume.is_number() || volume.get<double>() < 0 || volume.get<double>() > 1)
            Fail(at + ".volume", "not a number from 0 to 1");
        e.volume = volume.get<float>();
        // A missing pitch leaves the entry's default of 1, but a pitch that is present must be
        // valid: null is not a number and fails.
        if (auto pitch = item.find("pitch"); pitch != item.end()) {
            if (!pitch->is_number() || pitch->get<double>() < 0.1 || pitch->get<double>() > 4)
                Fail(at + ".pitch", "not a number from 0.1 to 4");
            e.pitch = pitch->get<float>();
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// Reports the first needed index that is missing. Entries beyond the needed ones pass, so a list
// may hold extra sounds.
void RequireAll(const std::vector<AudioManager::SoundEntry>& entries,
                const std::vector<int>& needed, const std::string& key) {
    for (int index : needed) {
        bool found = false;
        for (const auto& e : entries) found = found || e.index == index;
        if (!found) Fail(key, "no entry for index " + std::to_string(index));
    }
}

// Pads the index to two digits, so SFX and 7 give SFX 07. A name longer than 31 characters would
// be cut to fit the buffer.
std::string SourceName(const char* list, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "%s %02d", list, index);
    return name;
}

}  // namespace

void AudioManager::OnCreate() {
    SingletonManager<AudioManager>::OnCreate();
    // This lets CreateFromContent find the manager again in a later scene instead of loading the
    // clips a second time.
    KeepAcrossScenes(sceneObject());
}

void AudioManager::PlaySFX(int index) {
    if (index < 0 || index >= static_cast<int>(SFX.size())) return;
    AudioSource* source = SFX[static_cast<size_t>(index)].get();
    // An index within range can still be a gap: 19 and 29 are not required, so their slots may be
    // empty.
    if (!source) return;
    // Replaces the pitch set from the list, so among effects played here only kFixedPitchSFX keeps
    // its listed value.
    if (index != kFixedPitchSFX) source->SetPitch(Random::Cosmetic().Range(0.8f, 1.2f));
    source->Play();
}

void AudioManager::PlayBGM(int index) {
    if (index < 0 || index >= static_cast<int>(BGM.size())) return;
    if (AudioSource* source = BGM[static_cast<size_t>(index)].get()) source->Play();
}

void AudioManager::StopPlayBGM(int index) {
    if (index < 0 || index >= static_cast<int>(BGM.size())) return;
    if (AudioSource* source = BGM[static_cast<size_t>(index)].get()) source->Stop();
}

std::vector<int> AudioManager::RequiredSFX() {
    std::vector<int> indexes;
    for (int i = 0; i <= 55; ++i)
        if (i != 19 && i != 29) indexes.push_back(i);
    return indexes;
}

std::vector<int> AudioManager::RequiredBGM() {
    return {0, 1};
}

std::string AudioManager::DefaultSoundListPath() {
    return FileSystem::Combine(FileSystem::Combine(Application::contentPath(), "sounds"),
                               "sounds.json");
}

std::optional<AudioManager::SoundList> AudioManager::ReadSoundList(const std::string& path,
                                                                   std::string& error) {
    SoundList list;
    auto read = [&](const nlohmann::json& root) {
        if (!root.is_object()) Fail("", "the top level is not an object");
        // Both lists are read before either is tested for completeness, so a malformed entry is
        // reported ahead of a missing index.
        list.sfx = ReadEntries(root, "sfx");
        list.bgm = ReadEntries(root, "bgm");
        RequireAll(list.sfx, RequiredSFX(), "sfx");
        RequireAll(list.bgm, RequiredBGM(), "bgm");
    };
    ContentReader reader(path, path, {"", "cannot be read", "cannot be read", "not valid JSON"});
    if (!reader.Read(read, &error)) return std::nullopt;
    return list;
}

AudioManager* AudioManager::Create(const std::string& listPath, std::string& error) {
    std::optional<SoundList> list = ReadSoundList(listPath, error);
    if (!list) return nullptr;

    // Every clip loads before any object is made, so a fault leaves the scene untouched.
    const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
    // The entry pointer refers into list, which therefore has to stay alive and unchanged until
    // the sources are made.
    struct Loaded {
        const SoundEntry* entry;
        AudioClipPtr clip;
    };
    auto load = [&](const std::vector<SoundEntry>& entries, const std::string& key,
                    std::vector<Loaded>& out) {
        for (size_t i = 0; i < entries.size(); ++i) {
            // By the rules of std::filesystem, an absolute file name replaces the folder instead
            // of being appended to it.
            const std::string file = (folder / entries[i].file).string();
            std::string why;
            AudioClipPtr clip = AudioClip::LoadWav(file, &why);
            if (!clip) {
                error = listPath + ": " + key + "[" + std::to_string(i) + "].file: " + file + ": " +
                        why;
                return false;
            }
            out.push_back({&entries[i], std::move(clip)});
        }
        return true;
    };
    std::vector<Loaded> sfx, bgm;
    if (!load(list->sfx, "sfx", sfx) || !load(list->bgm, "bgm", bgm)) return nullptr;

    // Opening the device takes a moment: do it while the scene loads, not at the first sound.
    Audio::Get();

    WiringScope wiring;
    SceneObject* root = SceneObject::Create(kClassName);
    root->SetTag(kClassName);
    auto makeSources = [&](const std::vector<Loaded>& loaded, const char* name, bool loop,
                           std::vector<Ref<AudioSource>>& into) {
        for (const Loaded& l : loaded) {
            SceneObject* child = SceneObject::Create(SourceName(name, l.entry->index));
            child->transform().SetParent(&root->transform(), false);
            auto* source = child->AddComponent<AudioSource>();
            source->clip = l.clip;
            source->SetVolume(l.entry->volume);
            source->SetPitch(l.entry->pitch);
            source->SetLoop(loop);
            const auto slot = static_cast<size_t>(l.entry->index);
            // Entries may come in any order, so the vector only ever grows: index 5 first makes
            // six slots, and a later index 2 fits without a resize.
            if (into.size() <= slot) into.resize(slot + 1);
            into[slot] = source;
        }
    };
    // The manager has to exist before the sources, because makeSources writes straight into its
    // two lists.
    auto* manager = root->AddComponent<AudioManager>();
    makeSources(sfx, "SFX", false, manager->SFX);
    makeSources(bgm, "BGM", true, manager->BGM);
    return manager;
}

AudioManager* AudioManager::CreateFromContent() {
    // An object marked for destruction can still turn up in the search. Returning its manager
    // would leave the scene without sound once it is gone, so it is passed over.
    for (AudioManager* kept : Engine::Get().FindAllOfType<AudioManager>())
        if (!kept->sceneObject()->IsPendingDestroy()) return kept;
    std::string error;
    AudioManager* manager = Create(DefaultSoundListPath(), error);
    if (!manager) {
        std::fprintf(stderr, "content error: %s\n", error.c_str());
        std::exit(1);
    }
    return manager;
}
