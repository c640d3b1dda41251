// A sound source on a scene object: one clip, one voice of the mixer. Playing it again while it
// sounds restarts it; different sources sound together. Volume and pitch changes reach a
// sounding voice at once; pitch changes speed and tone together (resampling).
//
// The source takes its voice on the first Play and gives it back when destroyed. Disabling the
// source or deactivating its object stops it; an inactive or disabled source does not play.
#pragma once

#include "platform/AudioClip.h"
#include "platform/Component.h"

namespace cf {

class Audio;

class AudioSource : public Component {
public:
    AudioClipPtr clip;

    ~AudioSource() override;

    void Play();
    void Stop();
    bool isPlaying() const;

    float volume() const { return m_volume; }
    void SetVolume(float volume);  // clamped to 0..1
    float pitch() const { return m_pitch; }
    void SetPitch(float pitch);  // the mixer keeps it within 1/16..16
    bool loop() const { return m_loop; }
    void SetLoop(bool loop);

protected:
    void OnDisable() override;

private:
    void PushParams();

    // The engine's output outlives every scene object (the engine destroys objects first), so
    // the source may keep it.
    Audio* m_audio = nullptr;
    int m_voice = -1;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_loop = false;
};

}  // namespace cf
