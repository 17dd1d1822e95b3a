// nbdata avx: AVX films from a folder of PNG frames (in name order) and an
// optional 44100 Hz WAV, and a listing of a film's structure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/Avx.h"
#include "tools/lib/Picture.h"
#include "tools/lib/Sound.h"
#include "tools/nbdata/Command.h"

namespace fs = std::filesystem;

namespace {

// Prints one error line, adding ": detail" only when detail is non-empty, and returns exit status
// 1.
int Fail(const std::string& what, const std::string& detail = "") {
    std::fprintf(stderr, "nbdata avx: %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

// argv[0] is the subcommand and argv[1] the action, so options and paths start at index 2. The
// first two bare arguments are the frame folder and the output file, in that order.
int Encode(int argc, char** argv) {
    std::string in, out, wavPath;
    nbtools::AvxFilm film;
    nbtools::AvxGroup proto;
    uint32_t groupFrames = 0;  // 0: one group
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given last gets an empty value, which atoi turns into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        // Options collect into proto and film first; proto's settings are copied into the built
        // groups later.
        if (a == "--fps") proto.framesPerSecond = uint16_t(std::atoi(next().c_str()));
        else if (a == "--sound") wavPath = next();
        else if (a == "--group") groupFrames = uint32_t(std::atoi(next().c_str()));
        else if (a == "--rgb") proto.rgbPalette = true;
        else if (a == "--plain") film.packDeltas = false;
        else if (in.empty()) in = a;
        else if (out.empty()) out = a;
        else return Fail("unexpected argument", a);
    }
    if (in.empty() || out.empty()) return Fail("encode needs a folder of frames and an output file");
    std::vector<std::string> names;
    std::error_code ec;
    // Lists the folder without recursing and keeps the files whose extension is .png in any letter
    // case.
    for (const auto& e : fs::directory_iterator(in, ec)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".png") names.push_back(e.path().string());
    }
    if (ec) return Fail("cannot list", in);
    if (names.empty()) return Fail("no PNG frames in", in);
    // Sorts in plain string order, so frame10.png comes before frame2.png and numbered frames need
    // zero padding.
    std::sort(names.begin(), names.end());
    std::vector<nbtools::RgbaImage> images(names.size());
    std::string error;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!nbtools::ReadPng(names[i], images[i], &error)) return Fail(error, names[i]);
        // Every frame is checked against the size of frame 0.
        if (images[i].width != images[0].width || images[i].height != images[0].height)
            return Fail("every frame must have the size of the first", names[i]);
    }
    // The film is built from the frames, fps and --group alone; the sound is attached afterwards.
    if (!nbtools::AvxFilmFromImages(images, proto.framesPerSecond, groupFrames, film, &error)) return Fail(error);
    // --rgb is not passed to the build step, so it is applied to every built group here.
    for (nbtools::AvxGroup& g : film.groups) g.rgbPalette = proto.rgbPalette;
    if (!wavPath.empty()) {
        std::vector<uint8_t> bytes;
        nbtools::WavData wav;
        if (!nbtools::ReadWholeFile(wavPath, bytes)) return Fail("cannot read", wavPath);
        if (!nbtools::ParseWav(bytes, wav, &error)) return Fail(error, wavPath);
        // Only 44100 Hz is accepted, and no resampling is done.
        if (wav.rate != 44100) return Fail("the sound must be 44100 Hz", wavPath);
        const std::vector<int16_t> s = wav.Samples16();
        // film.sound holds interleaved stereo: stereo input is taken as it is, and mono is doubled
        // so each sample feeds both channels.
        if (wav.channels == 2) {
            film.sound = s;
        } else if (wav.channels == 1) {
            for (int16_t v : s) {
                film.sound.push_back(v);
                film.sound.push_back(v);
            }
        } else {
            return Fail("the sound must be mono or stereo", wavPath);
        }
    }
    // An empty result means failure, with the reason in error.
    const std::vector<uint8_t> bytes = nbtools::EncodeAvx(film, &error);
    if (bytes.empty()) return Fail(error);
    if (!nbtools::WriteWholeFile(out, bytes)) return Fail("cannot write", out);
    return 0;
}

int List(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!nbtools::ReadWholeFile(path, bytes)) return Fail("cannot read", path);
    nbtools::AvxListing l;
    std::string error;
    // The listing is printed even when ListAvx fails, so whatever was read before the error is
    // shown ahead of the error line.
    const bool ok = nbtools::ListAvx(bytes, l, &error);
    std::printf("%s: %u frame groups, %u blocks, %u frames (%u packed, %u plain, %u empty), %u palettes, "
                "%llu bytes of sound after the prefix\n",
                path.c_str(), l.groupCount, l.blocks, l.frames, l.packedFrames, l.plainFrames, l.emptyFrames,
                l.palettes, static_cast<unsigned long long>(l.soundBytes));
    for (size_t i = 0; i < l.groups.size(); ++i)
        std::printf("  group %zu: %u frames, width %u, %u per second, palette %s\n", i + 1, l.groups[i].frames,
                    l.groups[i].width, l.groups[i].framesPerSecond, l.groups[i].paletteForm ? "RGB565" : "RGB");
    if (!ok) return Fail(error, path);
    return 0;
}

int Main(int argc, char** argv) {
    const std::string sub = argc > 1 ? argv[1] : "";
    if (sub == "encode") return Encode(argc, argv);
    // list takes exactly one file.
    if (sub == "list" && argc == 3) return List(argv[2]);
    return Fail("usage: nbdata avx encode FRAMES OUT.AVX [--fps N] [--group N] [--sound WAV] [--rgb] [--plain] | "
                "nbdata avx list FILE.AVX");
}

}  // namespace

NB_COMMAND("avx",
           "nbdata avx encode FRAMES_DIR OUT.AVX [--fps N] [--group N] [--sound WAV] [--rgb] [--plain]\n"
           "nbdata avx list FILE.AVX",
           Main);
