/*
 * Drives one mixer voice on behalf of a scene object. The voice index stays -1 until a Play
 * obtains one, and the calls that need a voice do nothing before that. Setters store their value
 * first and then push volume, pitch and loop together, so values set early are picked up by the
 * first Play.
 */
#include "platform/AudioSource.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Debug.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace cf {

namespace {
bool g_loggedNoVoice = false;
}

AudioSource::~AudioSource() {
    if (m_audio && m_voice >= 0) m_audio->mixer().ReleaseVoice(m_voice);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    if (!m_audio) m_audio = &Audio::Get();
    if (m_voice < 0) {
        m_voice = m_audio->mixer().AcquireVoice();
        // m_voice is still -1 here, so the next Play asks again; the flag is shared by all
        // sources, which limits the warning to one.
        if (m_voice < 0) {
            if (!g_loggedNoVoice) {
                g_loggedNoVoice = true;
                Debug::LogWarning("audio: every mixer voice is taken; a source stays silent");
            }
            return;
        }
    }
    m_audio->mixer().Play(m_voice, clip, m_volume, m_pitch, m_loop);
    // The mixer has already been given the null clip, which stops the voice; the record below
    // needs a clip to name.
    if (!clip) return;
    AudioPlayRecord record;
    record.sourceId = GetInstanceID();
    record.source = sceneObject()->name();
    record.clip = clip->name();
    record.pitch = m_pitch;
    record.volume = m_volume;
    record.loop = m_loop;
    record.frame = Time::frameCount();
    m_audio->RecordPlay(std::move(record));
}

void AudioSource::Stop() {
    if (m_audio && m_voice >= 0) m_audio->mixer().Stop(m_voice);
}

bool AudioSource::isPlaying() const {
    return m_audio && m_voice >= 0 && m_audio->mixer().IsPlaying(m_voice);
}

void AudioSource::PushParams() {
    if (m_audio && m_voice >= 0) m_audio->mixer().SetParams(m_voice, m_volume, m_pitch, m_loop);
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.f, 1.f);
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    // Stored unclamped: after SetPitch(20) pitch() returns 20 while the mixer plays at 16.
    m_pitch = pitch;
    PushParams();
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    PushParams();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace cf
