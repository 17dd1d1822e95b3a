// nbdata snd: the game's sound forms from and to WAV files. Encoding uses the
// writers of tools/lib; decoding goes through the game's own decoders, so the
// WAV is what the game would play.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sound/Packed.h"
#include "sound/SNDLIB/IMAADPCM.h"
#include "tools/lib/Sound.h"
#include "tools/nbdata/Command.h"

namespace {

// Returns the text after the last dot, with a-z upper-cased, so "out/a.psd" gives "PSD". It
// returns an empty string when there is no dot, or when a slash or backslash follows the dot, so
// "dir.v2/song" gives no extension.
std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return "";
    std::string e = path.substr(dot + 1);
    for (char& c : e)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return e;
}

// Prints to stderr and adds ": detail" only when a detail is given. It returns 1, so every error
// path can return its result as the exit status.
int Fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "nbdata snd: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

// The output extension picks the format, and the input WAV must already have that format's
// channels and rate. A negative loopFrame means no loop.
int Encode(const std::string& in, const std::string& out, int64_t loopFrame) {
    std::vector<uint8_t> file;
    if (!nbtools::ReadWholeFile(in, file)) return Fail("cannot read", in);
    nbtools::WavData wav;
    std::string error;
    if (!nbtools::ParseWav(file, wav, &error)) return Fail(error.c_str(), in);
    if (wav.bits != 16) return Fail("the input must have 16-bit samples", in);
    const std::string ext = Extension(out);
    const std::vector<int16_t> pcm = wav.Samples16();
    // This is the number of sample frames per channel, which the loop bounds are checked against.
    const size_t frames = pcm.size() / wav.channels;
    std::vector<uint8_t> result;
    if (ext == "PMS") {
        if (wav.channels != 2 || wav.rate != 44100) return Fail("a .PMS needs stereo 44100 Hz input", in);
        // For .PMS, the loop frame is passed as a frame number, and "no loop" becomes frame 0.
        result = nbtools::MakePms(pcm, loopFrame < 0 ? 0 : static_cast<uint32_t>(loopFrame));
    } else if (ext == "S16" || ext == "PSD" || ext == "S22") {
        if (wav.channels != 1 || wav.rate != 22050) return Fail("a .S16, .PSD or .S22 needs mono 22050 Hz input", in);
        uint32_t loopStart = 0, loopLength = 0;
        // The mono formats take loop bounds in bytes, at two bytes per 16-bit sample. For example,
        // 1000 frames with loopFrame 250 give loopStart 500 and loopLength 1500, so the loop runs
        // to the end. A loop frame at or past the end leaves both at 0.
        if (loopFrame >= 0 && static_cast<size_t>(loopFrame) < frames) {
            loopStart = static_cast<uint32_t>(2 * loopFrame);
            loopLength = static_cast<uint32_t>(2 * frames) - loopStart;
        }
        // .S16 is written by MakeS16, while .PSD and .S22 both go through MakePackedSound.
        result = ext == "S16" ? nbtools::MakeS16(pcm, loopStart, loopLength)
                              : nbtools::MakePackedSound(pcm, loopStart, loopLength);
    } else {
        return Fail("the output must end in .S16, .PSD, .S22 or .PMS", out);
    }
    if (!nbtools::WriteWholeFile(out, result)) return Fail("cannot write", out);
    return 0;
}

// The input extension picks the game decoder, and the output is always a WAV whose channels and
// rate are fixed per format.
int Decode(const std::string& in, const std::string& out) {
    std::vector<uint8_t> file;
    if (!nbtools::ReadWholeFile(in, file)) return Fail("cannot read", in);
    const std::string ext = Extension(in);
    nbtools::WavData wav;
    if (ext == "S16") {
        SampleRecord r;
        if (!ParseSampleRecord(file.data(), file.size(), r)) return Fail("too short for a sample record", in);
        wav.channels = 1;
        wav.rate = 22050;
        // Only the first r.length entries of the parsed record body are kept.
        wav.pcm.assign(r.body.begin(), r.body.begin() + r.length);
    } else if (ext == "PMS") {
        if (file.size() < PACKED_HEADER_SIZE) return Fail("too short for a packed header", in);
        const PackedSoundHeader h = ReadPackedSoundHeader(file.data());
        // .PMS must use the IMA stereo codec, and its header is checked against the bytes that
        // follow it.
        if (h.codec != CODEC_IMA_STEREO || !ValidatePackedSoundHeader(h, file.size() - PACKED_HEADER_SIZE))
            return Fail("not a valid IMA stereo stream", in);
        ImaDecoderState st;
        st.header = h;
        st.source = file.data() + PACKED_HEADER_SIZE;
        st.sourceSize = h.compressedLength;
        // The output is sized from the header's decodedLength, and the decoder writes straight
        // into it through st.destination.
        wav.pcm.assign(h.decodedLength, 0);
        st.destination = wav.pcm.data();
        st.outputCount = h.decodedLength;
        ImaDecodeStereo(st, false);
        wav.channels = 2;
        wav.rate = 44100;
    } else if (ext == "PSD" || ext == "S22") {
        if (file.size() < PACKED_HEADER_SIZE + SAMPLE_HEADER_SIZE) return Fail("too short for its headers", in);
        const PackedSoundHeader h = ReadPackedSoundHeader(file.data());
        // Non-IMA packed files carry a sample header after the packed header, so it is left out of
        // the body size the header must describe. IMA stereo files have none.
        const size_t body = file.size() - PACKED_HEADER_SIZE - (h.codec == CODEC_IMA_STEREO ? 0 : SAMPLE_HEADER_SIZE);
        if (!ValidatePackedSoundHeader(h, body)) return Fail("the packed header does not describe the body", in);
        // UnpackedSize sizes the buffer, and n is the count that UnpackSound actually wrote.
        std::vector<uint8_t> dst(UnpackedSize(file.data(), file.size()));
        const size_t n = UnpackSound(file.data(), file.size(), dst.data(), dst.size());
        if (h.codec == CODEC_IMA_STEREO) {
            wav.channels = 2;
            wav.rate = 44100;
            wav.pcm.assign(dst.begin(), dst.begin() + n);
        } else {
            SampleRecord r;
            // For these codecs, dst starts with a sample header, and the parse covers that header
            // plus the n unpacked bytes.
            ParseSampleRecord(dst.data(), SAMPLE_HEADER_SIZE + n, r);
            wav.channels = 1;
            wav.rate = 22050;
            if (h.codec == CODEC_GSM_8) {
                wav.bits = 8;
                // GSM_8 yields 8-bit samples. The length is read little-endian from dst's first
                // four bytes and capped at n. For example, a stored 5000 with n 4000 copies 4000
                // bytes after the header.
                const uint32_t len = std::min<uint32_t>(
                    dst[0] | dst[1] << 8 | dst[2] << 16 | uint32_t(dst[3]) << 24, static_cast<uint32_t>(n));
                wav.pcm.assign(dst.begin() + SAMPLE_HEADER_SIZE, dst.begin() + SAMPLE_HEADER_SIZE + len);
            } else {
                wav.pcm.assign(r.body.begin(), r.body.begin() + r.length);
            }
        }
    } else {
        return Fail("the input must end in .S16, .PSD, .S22 or .PMS", in);
    }
    // MakeWav builds the file from the channels, rate, bits and pcm set above.
    if (!nbtools::WriteWholeFile(out, nbtools::MakeWav(wav))) return Fail("cannot write", out);
    return 0;
}

int SndMain(int argc, char** argv) {
    // encode takes exactly 4 arguments, or 6 when argv[4] is --loop. Any other count, such as 5,
    // reaches the usage error.
    if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) {
        int64_t loop = -1;
        if (argc == 6 && std::strcmp(argv[4], "--loop") == 0) {
            char* end = nullptr;
            loop = std::strtoll(argv[5], &end, 10);
            // strtoll must consume the whole argument and give a value of at least 0, so "12x" and
            // "-3" are both rejected.
            if (!end || *end || loop < 0) return Fail("--loop takes a frame number", argv[5]);
        } else if (argc != 4) {
            return Fail("usage: nbdata snd encode IN.wav OUT [--loop FRAME]");
        }
        return Encode(argv[2], argv[3], loop);
    }
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return Decode(argv[2], argv[3]);
    return Fail("usage: nbdata snd encode IN.wav OUT.{S16,PSD,S22,PMS} [--loop FRAME] | decode IN OUT.wav");
}

}  // namespace

// Binds the name snd and this help text to SndMain.
NB_COMMAND("snd",
           "nbdata snd encode IN.wav OUT.{S16,PSD,S22,PMS} [--loop FRAME]  (mono 22050 Hz; .PMS stereo 44100 Hz)\n"
           "nbdata snd decode IN.{S16,PSD,S22,PMS} OUT.wav",
           SndMain);
