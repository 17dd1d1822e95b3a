// Sound hot paths: GSM decoding against the reference decoder on the same
// minute of input, IMA stereo decoding, and the mixer with six channels.
#include <benchmark/benchmark.h>
#include <gsm.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/Audio.h"
#include "platform/Platform.h"
#include "sound/SNDLIB/GSM610.h"
#include "sound/SNDLIB/IMAADPCM.h"
#include "tools/lib/Sound.h"

namespace {

// 60 s of GSM at 8000 Hz: 1500 blocks of 320 samples.
const std::vector<uint8_t>& GsmMinute() {
    // 1500 blocks of 65 random bytes from seed 60, built once and reused by both decoders.
    static const std::vector<uint8_t> body = [] {
        std::mt19937 rng(60);
        std::vector<uint8_t> b(1500 * 65);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }();
    return body;
}

void BM_GsmDecodeOurs(benchmark::State& state) {
    const auto& body = GsmMinute();
    // Each 65-byte block yields 320 16-bit samples, which is 640 bytes, so 1500 blocks make 960000
    // bytes.
    std::vector<uint8_t> out(body.size() / 65 * 640);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GsmDecode16(body.data(), body.size(), out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_GsmDecodeOurs)->Unit(benchmark::kMillisecond);

void BM_GsmDecodeLibgsm(benchmark::State& state) {
    const auto& body = GsmMinute();
    // libgsm writes gsm_signal samples, 320 per block.
    std::vector<gsm_signal> out(body.size() / 65 * 320);
    std::vector<uint8_t> block(65);
    for (auto _ : state) {
        // The decoder is created and destroyed on every pass, so each pass starts from fresh
        // state.
        gsm g = gsm_create();
        int one = 1;
        // GSM_OPT_WAV49 selects libgsm's WAV49 framing. In it, a 65-byte block holds a 33-byte
        // frame and then a 32-byte frame, each decoding to 160 samples.
        gsm_option(g, GSM_OPT_WAV49, &one);
        for (size_t b = 0; b < body.size() / 65; ++b) {
            // Each block is copied into a 65-byte buffer first, and that copy is inside the timed
            // loop.
            std::copy(body.begin() + 65 * b, body.begin() + 65 * (b + 1), block.begin());
            gsm_decode(g, block.data(), out.data() + 320 * b);
            gsm_decode(g, block.data() + 33, out.data() + 320 * b + 160);
        }
        gsm_destroy(g);
        benchmark::ClobberMemory();
    }
    // Samples times 2 gives bytes, so the rate compares with BM_GsmDecodeOurs.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size() * 2));
}
BENCHMARK(BM_GsmDecodeLibgsm)->Unit(benchmark::kMillisecond);

void BM_ImaDecodeStereo(benchmark::State& state) {
    // 10 s of 44100 Hz stereo is 882000 interleaved samples of a sine wave.
    std::vector<int16_t> pcm(2 * 44100 * 10);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(9000 * std::sin(i * 0.013));
    const auto e = nbtools::EncodeImaStereo(pcm, 0);
    std::vector<uint8_t> out(e.header.decodedLength);
    for (auto _ : state) {
        // A fresh decoder state is set up each iteration, pointing at the whole encoded body and
        // output buffer.
        ImaDecoderState st;
        st.header = e.header;
        st.source = e.body.data();
        st.sourceSize = static_cast<uint32_t>(e.body.size());
        st.destination = out.data();
        st.outputCount = e.header.decodedLength;
        ImaDecodeStereo(st, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_ImaDecodeStereo)->Unit(benchmark::kMillisecond);

// One second of output from six playing buffers (four mono 22050 Hz side
// channels, two stereo 44100 Hz music channels); rt_fraction is the share
// of real time the mixing takes.
void BM_MixSixChannels(benchmark::State& state) {
    // The headless backend needs no device; AudioMix below pulls the mix directly.
    platform::SelectBackend(platform::Backend::Headless);
    platform::AudioHeadlessEnable(true);
    platform::AudioOpenDevice();
    std::vector<platform::AudioBufferId> ids;
    const uint32_t controls = platform::AUDIO_CTRL_VOLUME | platform::AUDIO_CTRL_PAN;
    for (int i = 0; i < 6; ++i) {
        const bool stereo = i >= 4;
        platform::AudioFormat f{static_cast<uint16_t>(stereo ? 2 : 1), 16, stereo ? 44100u : 22050u};
        platform::AudioBufferId id = 0;
        // 88200 bytes is 2 s of 16-bit mono at 22050 Hz. 176400 bytes is 1 s of 16-bit stereo at
        // 44100 Hz.
        platform::AudioCreateBuffer(f, stereo ? 176400 : 88200, controls, &id);
        void *p1, *p2;
        uint32_t n1, n2;
        platform::AudioLock(id, 0, stereo ? 176400 : 88200, &p1, &n1, &p2, &n2);
        auto* s = static_cast<int16_t*>(p1);
        // Only the first locked region is filled, with n1 / 2 samples. Each channel gets a sine of
        // a different frequency.
        for (uint32_t k = 0; k < n1 / 2; ++k) s[k] = static_cast<int16_t>(6000 * std::sin(k * 0.01 * (i + 1)));
        platform::AudioUnlock(id, p1, n1, p2, n2);
        // All channels play at the same volume, panned alternately to either side, and AudioPlay
        // is called with true for each.
        platform::AudioSetVolume(id, -600);
        platform::AudioSetPan(id, i % 2 ? 7750 : -7750);
        platform::AudioPlay(id, true);
        ids.push_back(id);
    }
    std::vector<int16_t> out(2 * 44100);
    for (auto _ : state) {
        // 44100 stereo frames is one second of output per iteration.
        platform::AudioMix(out.data(), 44100);
        benchmark::ClobberMemory();
    }
    // kIsRate combined with kInvert reports seconds per iteration. Since each iteration mixes one
    // second, that equals the share of real time: 2 ms per mix reads as 0.002.
    state.counters["rt_fraction"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    platform::AudioCloseDevice();
}
BENCHMARK(BM_MixSixChannels)->Unit(benchmark::kMillisecond);

}  // namespace
