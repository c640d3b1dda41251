// Numbered sound effects and background tracks. Every sound of the game is addressed by its
// index; each index is one source, so playing an index again while it sounds restarts it and
// different indexes sound together. Effects get a fresh random pitch each time they play, except
// index 20, which keeps the pitch it was given. The manager's object survives scene loads, so
// music goes on across scene changes until a track is stopped.
//
// The lists are scene data, read from a sound list (Content/sounds/sounds.json):
//   {"sfx": [{"index": 0, "file": "sfx_00.wav", "volume": 0.8, "pitch": 1.0}, ...],
//    "bgm": [{"index": 0, "file": "bgm_menu.wav", "volume": 0.5}, ...]}
// Files are relative to the list; "pitch" is optional (1). Background tracks loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Manager/SingletonManager.h"
#include "platform/AudioSource.h"

class AudioManager : public SingletonManager<AudioManager> {
public:
    static constexpr const char* kClassName = "AudioManager";
    static constexpr int kFixedPitchSFX = 20;

    std::vector<cf::Ref<cf::AudioSource>> SFX;
    std::vector<cf::Ref<cf::AudioSource>> BGM;

    // Indexes outside a list are ignored.
    void PlaySFX(int index);
    void PlayBGM(int index);
    void StopPlayBGM(int index);

    // ---- scene data ----

    struct SoundEntry {
        int index = 0;
        std::string file;
        float volume = 1.f;
        float pitch = 1.f;
    };
    struct SoundList {
        std::vector<SoundEntry> sfx;
        std::vector<SoundEntry> bgm;
    };

    // Every effect index the game plays (0 to 55 but 19 and 29) and both tracks (0 menu,
    // 1 battle) must be in a list.
    static std::vector<int> RequiredSFX();
    static std::vector<int> RequiredBGM();

    static std::string DefaultSoundListPath();
    // Reads and checks a sound list. On a fault: none, and `error` is one line naming the file
    // and the key.
    static std::optional<SoundList> ReadSoundList(const std::string& path, std::string& error);
    // Makes a manager object with one child source per listed index, all clips loaded. On a
    // fault nothing is made: null, and `error` names the file and the key.
    static AudioManager* Create(const std::string& listPath, std::string& error);
    // What scenes call: the manager kept from an earlier scene if there is one (its sounds are
    // already loaded), else a new one from the default list. A content fault stops the program
    // with one line on stderr.
    static AudioManager* CreateFromContent();

protected:
    void OnCreate() override;
};
