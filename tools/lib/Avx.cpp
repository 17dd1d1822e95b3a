/*
 * Encodes AVX films and FLX animations, and lists AVX files back without decoding them. EncodeAvx
 * checks the film and works out where each frame's sound ends, counted in stereo IMA groups. It
 * encodes the whole padded sound in one call. It then writes the file header, the packed sound
 * header and the prefix, followed by one record per frame: a group header on each group's first
 * frame, an optional palette chunk, a picture chunk from EncodeFrameDelta and AppendPicture, and
 * that frame's slice of the sound. Records are gathered into length-prefixed blocks. ListAvx walks
 * the same layout, and EncodeFlx reuses the palette and picture chunks on their own.
 */
#include "tools/lib/Avx.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "sound/Packed.h"
#include "tools/lib/Bytes.h"
#include "tools/lib/Picture.h"
#include "tools/lib/Sound.h"

namespace nbtools {

namespace {

// The same 8 is both the bytes of one group in the IMA body and the sample frames it decodes to,
// so group counts convert to body bytes and to sample frames by one factor.
constexpr uint32_t GROUP_BYTES = 8;  // one stereo IMA group: 8 frames of sound
constexpr uint32_t PREFIX_BODY = AVX_PREFIX_GROUPS * GROUP_BYTES;
constexpr uint32_t SOUND_RATE = 44100;

void Put8(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)); }
// Back-patches a little-endian word over a placeholder once a length is known; the range must
// already exist.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// Returns false so bool functions can end with return Fail(...); EncodeAvx ignores the result and
// returns an empty vector instead.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Palette chunk: type 4, its length, 256 entries from offset 6.
void AppendPalette(std::vector<uint8_t>& out, const std::vector<uint16_t>& palette, bool rgb) {
    // The length written at at + 2 counts the 6-byte chunk header too: 6 + 512 = 518 for RGB565
    // words, 6 + 768 = 774 for triples.
    const size_t at = out.size();
    Put8(out, 4);
    Put8(out, 0);
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        // Reads 256 entries unchecked; EncodeAvx verifies that count, but EncodeFlx passes the
        // caller's palette as given.
        const uint16_t c = palette[i];
        if (rgb) {
            uint8_t r, g, b;
            Rgb888(c, r, g, b);
            Put8(out, r);
            Put8(out, g);
            Put8(out, b);
        } else {
            Put16(out, c);
        }
    }
    Set32(out, at + 2, uint32_t(out.size() - at));
}

// Picture chunk of a delta: packed at offset 6 (type 2), or plain with the
// delta's size field doubling as the chunk length (type 1), or empty (type 0).
void AppendPicture(std::vector<uint8_t>& out, const std::vector<uint8_t>& delta, bool pack) {
    const size_t at = out.size();
    // A delta of 8 bytes is only its size and first-offset words with no packets, meaning no pixel
    // changed; it becomes a bare 6-byte chunk.
    if (delta.size() <= 8) {
        Put8(out, 0);
        Put8(out, 0);
        Put32(out, 6);
        return;
    }
    if (pack) {
        Put8(out, 2);
        Put8(out, 0);
        Put32(out, 0);
        // PackRleBlock copies the delta's 8 header bytes unchanged and packs only the packets.
        const std::vector<uint8_t> packed = PackRleBlock(delta);
        out.insert(out.end(), packed.begin(), packed.end());
        Set32(out, at + 2, uint32_t(out.size() - at));
    } else {
        // The delta starts at offset 2 and its total equals the chunk length,
        // so it runs two bytes past the chunk: those bytes are the frame's
        // sound length, read as a last packet that writes nothing.
        Put8(out, 1);
        Put8(out, 0);
        out.insert(out.end(), delta.begin(), delta.end());
        Set32(out, at + 2, uint32_t(out.size() - at));
    }
}

}  // namespace

// The output starts with its total size, patched at the end, and the offset of the first changed
// pixel (0 when none changed), followed by packets of {skip byte, count byte, count indices}.
std::vector<uint8_t> EncodeFrameDelta(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& next,
                                      uint16_t width) {
    // A size mismatch, including an empty previous, marks every pixel changed, so the frame is
    // stored whole from offset 0.
    const bool all = previous.size() != next.size();
    const size_t n = next.size();
    auto changed = [&](size_t i) { return all || previous[i] != next[i]; };
    std::vector<uint8_t> out;
    Put32(out, 0);
    size_t first = 0;
    while (first < n && !changed(first)) ++first;
    Put32(out, first == n ? 0 : uint32_t(first));
    // Skips stay below a row and fit a byte: width 320 gives 255, width 100 gives 99, and width 0
    // or 1 gives 1.
    const size_t maxSkip = std::max<size_t>(1, std::min<size_t>(255, width > 1 ? width - 1 : 1));
    size_t pos = first;
    while (pos < n) {
        size_t run = pos;
        while (run < n && !changed(run)) ++run;
        if (run == n) break;
        size_t skip = run - pos;
        // Packets with count 0 only skip. With maxSkip 255, a gap of 600 becomes two such packets
        // and a skip of 90 on the next data packet.
        while (skip > maxSkip) {  // long unchanged stretches: packets that only skip
            Put8(out, uint32_t(maxSkip));
            Put8(out, 0);
            skip -= maxSkip;
            pos += maxSkip;
        }
        pos += skip;
        // A run ends at the first stretch of three unchanged pixels (cheaper
        // to skip than to repeat) or after 255 pixels.
        size_t end = pos;
        // An unchanged pixel looks up to three ahead. Three unchanged pixels, or the image's end,
        // close the run; otherwise the one or two unchanged pixels are copied into it, so changed,
        // same, changed stays one packet.
        while (end < n && end - pos < 255) {
            if (changed(end)) {
                ++end;
                continue;
            }
            size_t same = end;
            while (same < n && same - end < 3 && !changed(same)) ++same;
            if (same - end >= 3 || same == n) break;
            // Clamping to pos + 255 keeps the count within its byte.
            end = std::min<size_t>(same, pos + 255);
        }
        Put8(out, uint32_t(skip));
        Put8(out, uint32_t(end - pos));
        out.insert(out.end(), next.begin() + pos, next.begin() + end);
        pos = end;
    }
    // The total includes the 8 header bytes.
    Set32(out, 0, uint32_t(out.size()));
    return out;
}

// 0xFF is the escape: runs of four or more equal bytes, and any 0xFF, become {0xFF, value, count},
// so 00 00 00 00 00 turns into FF 00 05 and a lone FF into FF FF 01, while shorter runs are
// copied.
std::vector<uint8_t> PackRleBlock(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(block.begin(), block.begin() + std::min<size_t>(8, block.size()));
    for (size_t i = 8; i < block.size();) {
        size_t j = i;
        while (j < block.size() && block[j] == block[i] && j - i < 255) ++j;
        const size_t run = j - i;
        if (run >= 4 || block[i] == 0xFF) {
            Put8(out, 0xFF);
            Put8(out, block[i]);
            Put8(out, uint32_t(run));
        } else {
            out.insert(out.end(), block.begin() + i, block.begin() + j);
        }
        i = j;
    }
    return out;
}

std::vector<uint8_t> EncodeAvx(const AvxFilm& film, std::string* error) {
    std::vector<uint8_t> none;
    // The group count goes into the file's first byte, hence at most 255.
    if (film.groups.empty() || film.groups.size() > 255) {
        Fail(error, "a film has 1 to 255 frame groups");
        return none;
    }
    for (const AvxGroup& g : film.groups) {
        if (g.width == 0 || g.width > 1024 || g.height == 0 || g.height > 480) {
            Fail(error, "frame size out of range (at most 1024 x 480)");
            return none;
        }
        if (g.framesPerSecond < 3 || g.framesPerSecond > 200) {
            Fail(error, "frames per second out of range (3 to 200)");
            return none;
        }
        if (g.frames.empty() || g.frames.size() > 65535) {
            Fail(error, "a frame group has 1 to 65535 frames");
            return none;
        }
        for (const AvxFrame& f : g.frames) {
            if (f.indices.size() != size_t(g.width) * g.height) {
                Fail(error, "a frame's pixels do not match its group's size");
                return none;
            }
            if (!f.palette.empty() && f.palette.size() != 256) {
                Fail(error, "a palette has 256 colours");
                return none;
            }
        }
    }

    // Sound pieces: frame k carries the groups up to the time of frame k + 1
    // (plus the 2.5 s of the prefix).
    std::vector<uint32_t> unitEnd;  // cumulative stereo groups after each frame
    {
        // Frame j of a group ends its sound at groupStart + j * 44100 / fps sample frames, divided
        // by 8. At 10 fps the first frame ends at 4410 / 8 = 551 groups, so 13781 + 551 = 14332,
        // and the second at 13781 + 1102.
        uint64_t groupStart = 0;  // sample frames at the start of the frame group
        for (const AvxGroup& g : film.groups) {
            for (size_t j = 1; j <= g.frames.size(); ++j)
                unitEnd.push_back(
                    uint32_t(AVX_PREFIX_GROUPS + (groupStart + j * SOUND_RATE / g.framesPerSecond) / GROUP_BYTES));
            // The whole group's length is computed in one division, so per-frame rounding does not
            // add up across groups.
            groupStart += g.frames.size() * SOUND_RATE / g.framesPerSecond;
        }
    }
    // Never empty: the checks above guarantee at least one group with at least one frame.
    const size_t totalUnits = unitEnd.back();
    std::vector<int16_t> pcm = film.sound;
    // Pads with silence, or cuts, to exactly the groups the records carry, in interleaved stereo
    // samples.
    pcm.resize(totalUnits * GROUP_BYTES * 2, 0);
    const ImaEncoded ima = EncodeImaStereo(pcm, uint32_t(totalUnits * GROUP_BYTES));

    std::vector<uint8_t> out;
    // File header: group count, two zero bytes, and 16, the byte ListAvx checks for.
    Put8(out, uint32_t(film.groups.size()));
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 16);
    // The encoder's header is kept, but its lengths now describe only the prefix. Each 8-byte
    // group decodes to 8 stereo 16-bit frames, or 32 bytes, hence the factor 4.
    PackedSoundHeader h = ima.header;
    h.codec = CODEC_IMA_STEREO;
    h.compressedLength = PREFIX_BODY;
    h.decodedLength = PREFIX_BODY * 4;
    h.loopPoint = PREFIX_BODY;
    // The header goes at offset 4, right after the four file header bytes, and is followed by the
    // prefix's IMA bytes.
    out.resize(out.size() + PACKED_HEADER_SIZE);
    WritePackedSoundHeader(h, out.data() + 4);
    out.insert(out.end(), ima.body.begin(), ima.body.begin() + PREFIX_BODY);

    std::vector<uint8_t> block;
    // A block is stored as a length that counts its own 4 bytes, followed by its records.
    auto flush = [&] {
        if (block.empty()) return;
        Put32(out, uint32_t(block.size() + 4));
        out.insert(out.end(), block.begin(), block.end());
        block.clear();
    };

    size_t frameIndex = 0;
    // Frame slices start after the prefix, which has already gone into the header.
    uint32_t unit = AVX_PREFIX_GROUPS;
    std::vector<uint8_t> previous;
    for (const AvxGroup& g : film.groups) {
        for (size_t j = 0; j < g.frames.size(); ++j, ++frameIndex) {
            const AvxFrame& f = g.frames[j];
            std::vector<uint8_t> record;
            Put32(record, 0);
            // The group header fills 20 bytes after the record length: a zero word, frame count,
            // width, height and fps, a zero word, the palette form (0 for RGB triples, 1 for
            // RGB565) and five zero bytes. ListAvx reads it at the same offsets.
            if (j == 0) {
                Put32(record, 0);
                Put16(record, uint32_t(g.frames.size()));
                Put16(record, g.width);
                Put16(record, g.height);
                Put16(record, g.framesPerSecond);
                Put16(record, 0);
                Put8(record, g.rgbPalette ? 0 : 1);
                for (int k = 0; k < 5; ++k) Put8(record, 0);
            }
            if (!f.palette.empty()) AppendPalette(record, f.palette, g.rgbPalette);
            // A group starts, or the palette changes: the whole frame again.
            const bool whole = j == 0 || !f.palette.empty();
            const std::vector<uint8_t> delta = EncodeFrameDelta(whole ? std::vector<uint8_t>() : previous,
                                                                f.indices, g.width);
            AppendPicture(record, delta, film.packDeltas);
            previous = f.indices;
            // In the 10 fps example, each frame carries about 551 groups, or 4408 bytes.
            const uint32_t units = unitEnd[frameIndex] - unit;
            // The sound length counts its own 4 bytes; ListAvx subtracts them.
            Put32(record, units * GROUP_BYTES + 4);
            record.insert(record.end(), ima.body.begin() + size_t(unit) * GROUP_BYTES,
                          ima.body.begin() + size_t(unitEnd[frameIndex]) * GROUP_BYTES);
            unit = unitEnd[frameIndex];
            Set32(record, 0, uint32_t(record.size()));
            // A record never spans two blocks, so any record too big for a block fails the whole
            // film.
            if (record.size() > film.blockBytes) {
                Fail(error, "a frame is larger than a block");
                return none;
            }
            // The block is flushed before it would grow past blockBytes; its stored length adds 4
            // more.
            if (block.size() + record.size() > film.blockBytes) flush();
            block.insert(block.end(), record.begin(), record.end());
        }
    }
    flush();
    return out;
}

bool AvxFilmFromImages(const std::vector<RgbaImage>& images, uint16_t framesPerSecond, uint32_t groupFrames,
                       AvxFilm& film, std::string* error) {
    if (images.empty()) return Fail(error, "no frames");
    const uint32_t w = images[0].width, h = images[0].height;
    if (w == 0 || h == 0 || w > 1024 || h > 480) return Fail(error, "frames are 1 x 1 to 1024 x 480");
    std::map<uint16_t, int> seen;
    for (const RgbaImage& im : images) {
        if (im.width != w || im.height != h || im.rgba.size() != size_t(w) * h * 4)
            return Fail(error, "every frame must have the size of the first");
        // Scanning stops once 256 colours are seen, which already rules out an exact palette.
        for (size_t i = 0; i < im.rgba.size() && seen.size() <= 255; i += 4)
            if (im.rgba[i + 3] >= 128) seen[Rgb565(im.rgba[i], im.rgba[i + 1], im.rgba[i + 2])] = 1;
    }
    // Index 0 is reserved for transparent pixels and is never chosen by nearest.
    std::vector<uint16_t> palette(1, 0);
    const bool exact = seen.size() <= 255;
    if (exact) {
        // The map iterates in ascending RGB565 order, so the exact palette is sorted by value.
        for (const auto& [c, n] : seen) palette.push_back(c);
    } else {
        // 6 x 7 x 6 = 252 colours follow index 0, so 253 entries are used and the rest stay zero.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(Rgb565(uint8_t(r * 255 / 5), uint8_t(g * 255 / 6), uint8_t(b * 255 / 5)));
    }
    const size_t used = palette.size();
    palette.resize(256, 0);
    std::unordered_map<uint32_t, uint8_t> cache;
    // Squared 8-bit RGB distance over the used entries from 1 up; ties keep the lower index, and
    // results are cached per 24-bit colour.
    auto nearest = [&](uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        size_t best = 1;
        long bestD = -1;
        for (size_t i = 1; i < used; ++i) {
            uint8_t pr, pg, pb;
            Rgb888(palette[i], pr, pg, pb);
            const long d = long(pr - r) * (pr - r) + long(pg - g) * (pg - g) + long(pb - b) * (pb - b);
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = i;
            }
        }
        cache.emplace(key, uint8_t(best));
        return uint8_t(best);
    };
    film.groups.clear();
    if (groupFrames == 0) groupFrames = uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A new group starts every groupFrames images, so 25 images with groupFrames 10 give
        // groups of 10, 10 and 5.
        if (i % groupFrames == 0) {
            AvxGroup g;
            g.width = uint16_t(w);
            g.height = uint16_t(h);
            g.framesPerSecond = framesPerSecond;
            film.groups.push_back(std::move(g));
        }
        AvxFrame f;
        f.indices.resize(size_t(w) * h);
        const std::vector<uint8_t>& px = images[i].rgba;
        for (size_t k = 0; k < f.indices.size(); ++k)
            f.indices[k] = px[4 * k + 3] < 128 ? 0 : nearest(px[4 * k], px[4 * k + 1], px[4 * k + 2]);
        // Only the film's first frame carries the palette; later groups start whole but keep it.
        if (i == 0) f.palette = palette;
        film.groups.back().frames.push_back(std::move(f));
    }
    return true;
}

std::vector<uint8_t> EncodeFlx(uint16_t width, uint16_t height, const std::vector<uint16_t>& palette,
                               const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> out;
    Put32(out, 0);
    Put16(out, uint32_t(frames.size()));
    Put16(out, width);
    Put16(out, height);
    while (out.size() < 20) Put8(out, 0);
    std::vector<uint8_t> previous;
    for (size_t i = 0; i < frames.size(); ++i) {
        // FLX has one palette chunk before the first frame, always-packed pictures, and no
        // records, sound or blocks.
        if (i == 0) AppendPalette(out, palette, false);
        const std::vector<uint8_t> delta = EncodeFrameDelta(previous, frames[i], width);
        AppendPicture(out, delta, true);
        previous = frames[i];
    }
    return out;
}

bool ListAvx(const std::vector<uint8_t>& f, AvxListing& out, std::string* error) {
    out = AvxListing{};
    // The header and prefix are skipped unread; each length below is checked against the bytes
    // left before it is used.
    if (f.size() < 4 + 110272) return Fail(error, "shorter than the header and the sound prefix");
    if (f[3] != 16) return Fail(error, "not an AVX film (byte 3 is not 16)");
    out.groupCount = f[0];
    size_t pos = 4 + 110272;
    uint32_t framesLeft = 0;
    while (pos < f.size()) {
        if (f.size() - pos < 4) return Fail(error, "a block length breaks off");
        const uint32_t len = Get32(&f[pos]);
        if (len < 4 || len > f.size() - pos) return Fail(error, "a block runs past the end of the file");
        ++out.blocks;
        const size_t end = pos + len;
        size_t r = pos + 4;
        while (r < end) {
            if (end - r < 4) return Fail(error, "a frame record length breaks off");
            const uint32_t rec = Get32(&f[r]);
            if (rec < 4 || rec > end - r) return Fail(error, "a frame record runs past its block");
            const size_t recEnd = r + rec;
            size_t c = r + 4;
            // With no frames left in the current group, the record must start with a group header.
            if (framesLeft == 0) {
                if (recEnd - c < 20) return Fail(error, "a frame group header breaks off");
                AvxListing::Group g;
                g.frames = Get16(&f[c + 4]);
                g.width = Get16(&f[c + 6]);
                g.framesPerSecond = Get16(&f[c + 10]);
                g.paletteForm = f[c + 14];
                out.groups.push_back(g);
                framesLeft = g.frames;
                c += 20;
            }
            for (;;) {
                if (recEnd - c < 6) return Fail(error, "a chunk header breaks off");
                const uint8_t type = f[c];
                const uint32_t clen = Get32(&f[c + 2]);
                if (clen < 6 || clen > recEnd - c) return Fail(error, "a chunk runs past its frame record");
                c += clen;
                if (type == 4) ++out.palettes;
                // Palette and other chunks are skipped until a picture chunk (type 0, 1 or 2),
                // which always ends the frame's chunks.
                if (type <= 2) {
                    (type == 2 ? out.packedFrames : type == 1 ? out.plainFrames : out.emptyFrames) += 1;
                    break;
                }
            }
            if (recEnd - c < 4) return Fail(error, "a frame's sound length breaks off");
            const uint32_t s = Get32(&f[c]);
            if (s < 4 || s > recEnd - c) return Fail(error, "a frame's sound runs past its record");
            out.soundBytes += s - 4;
            ++out.frames;
            // When this reaches zero, the next record is read as a new group's first frame.
            if (framesLeft > 0) --framesLeft;
            r = recEnd;
        }
        pos = end;
    }
    return true;
}

}  // namespace nbtools
