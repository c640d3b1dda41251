// Cost of the mixer: one second of 44.1 kHz stereo output with N voices sounding, mixed in
// device-sized blocks of 1024 frames, as SDL's callback asks for it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/AudioMixer.h"

using namespace cf;

namespace {

// Two seconds of a quiet sine with interleaved channels: 44100 Hz stereo makes 44100 * 2 * 2 =
// 176400 samples.
AudioClipPtr Tone(int channels, int rate) {
    std::vector<float> s(static_cast<size_t>(rate * 2 * channels));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
    return AudioClip::FromSamples("tone", std::move(s), channels, rate);
}

void MixOneSecond(benchmark::State& state, int channels, int rate) {
    const int voices = static_cast<int>(state.range(0));
    AudioMixer mixer;
    auto clip = Tone(channels, rate);
    // The fourth argument is spread from 0.8 to just below 1.2 so that the voices differ: eight
    // voices get 0.8, 0.85 and so on to 1.15.
    for (int v = 0; v < voices; ++v)
        mixer.Play(mixer.AcquireVoice(), clip, 0.5f, 0.8f + 0.4f * v / std::max(1, voices), true);
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        // At 44100 frames this makes 44 blocks, since 43 blocks cover 44032.
        for (int done = 0; done < AudioClip::kSampleRate; done += 1024) {
            mixer.Mix(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["voices"] = voices;
    // Items are output frames, so the reported rate divided by 44100 is how many times faster than
    // real time the mixer runs.
    state.SetItemsProcessed(state.iterations() * AudioClip::kSampleRate);
}

void BM_MixMono44k(benchmark::State& state) {
    MixOneSecond(state, 1, 44100);
}
void BM_MixStereo44k(benchmark::State& state) {
    MixOneSecond(state, 2, 44100);
}
// The clip has half the output rate, so this case includes the cost of rate conversion.
void BM_MixMono22k(benchmark::State& state) {
    MixOneSecond(state, 1, 22050);
}

}  // namespace

// Zero voices gives the fixed cost of a block, against which the others can be read.
BENCHMARK(BM_MixMono44k)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixStereo44k)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixMono22k)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
