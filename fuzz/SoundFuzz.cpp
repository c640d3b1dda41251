// A sound file: the start-up check of its chunks, then the read and conversion a scene asks for.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const bool whole = cf::AudioClip::CheckWav(fuzz::Text(data, size), &why);
    fuzz::CheckAnswer(whole, why, "");
    if (!whole) return 0;
    const std::string path = fuzz::WriteContent("sounds/fuzzed.wav", data, size);
    auto clip = cf::AudioClip::LoadWav(path, &why);
    if (clip) clip->Prepare();
    return 0;
}
