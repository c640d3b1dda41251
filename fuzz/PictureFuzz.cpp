// A picture: the start-up check of its chunks, then the decode a scene asks for.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "platform/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = fuzz::Text(data, size);
    std::string why;
    int width = 0, height = 0;
    const bool whole = cf::Texture::CheckPng(bytes, &why, &width, &height);
    fuzz::CheckAnswer(whole, why, "");
    // Only a whole picture reaches the decoder in the game.
    if (!whole) return 0;
    const std::string path = fuzz::WriteContent("sprites/fuzzed.png", data, size);
    cf::TexturePtr texture = cf::Texture::Load(path, &why);
    if (texture) texture->Prepare();
    return 0;
}
