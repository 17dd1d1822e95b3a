/*
 * Helpers for the scene loaders. They read words from the shared text buffer at textPos, convert
 * and copy words with cutting, and load archive members into heap copies. Each picture loader goes
 * through LoadMemberCopy and then checks the copy against the width and height held in its first
 * two little-endian 16-bit words. Absent or unreadable members give null, while data that
 * contradicts its header is a fatal error.
 */
#include "scene/LoaderSupport.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "engine/Fatal.h"
#include "engine/Files.h"
#include "engine/Pixels.h"
#include "engine/Text.h"

namespace {

// Little-endian: the low byte comes first.
uint16_t Rd16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return uint16_t(b[0] | (b[1] << 8));
}

[[noreturn]] void BadPicture(const char* name) {
    FatalError(std::string("Bad picture file ") + name);
}

}  // namespace

bool LoadSceneText(int32_t pakSlot, const char* name) {
    // Asking whether the member exists first lets an absent member reset the text position and
    // length and return false.
    if (PakFileExists(pakSlot, name) != 1) {
        textPos = textLen = 0;
        return false;
    }
    return LoadTextMember(pakSlot, name, true) >= 0;
}

int32_t ReadWordCut(char* out, size_t outSize) {
    while (textPos < textLen && static_cast<unsigned char>(textBuffer[textPos]) <= 32) ++textPos;
    if (textPos >= textLen) return 0;
    const int32_t start = textPos;
    while (textPos < textLen && static_cast<unsigned char>(textBuffer[textPos]) > 32) ++textPos;
    const int32_t len = textPos - start;
    while (textPos < textLen && static_cast<unsigned char>(textBuffer[textPos]) <= 32) ++textPos;
    if (outSize > 0) {
        // For example, a 20-character word with outSize 14 copies 13 characters plus the NUL and
        // still returns 20.
        const size_t n = std::min(static_cast<size_t>(len), outSize - 1);
        std::memcpy(out, textBuffer + start, n);
        out[n] = 0;
    }
    return len;
}

int16_t WordToI16(const char* w) {
    bool negative = false;
    if (*w == '+' || *w == '-') negative = *w++ == '-';
    int64_t v = 0;
    while (*w >= '0' && *w <= '9' && v < (int64_t(1) << 40)) v = v * 10 + (*w++ - '0');
    return static_cast<int16_t>(static_cast<uint16_t>(negative ? -v : v));
}

void CopyCut(char* dest, size_t destSize, const char* src) {
    if (destSize == 0) return;
    const size_t n = std::min(std::strlen(src), destSize - 1);
    std::memcpy(dest, src, n);
    dest[n] = 0;
}

bool AtTextEnd() {
    // A negative textPos counts as 0, and textPos itself is not moved.
    int32_t p = textPos < 0 ? 0 : textPos;
    while (p < textLen && static_cast<unsigned char>(textBuffer[p]) <= 32) ++p;
    return p >= textLen;
}

void TableOverflow(const char* what, const char* file) {
    // A null or empty file name reads as "a scene file".
    FatalError(std::string("Too many ") + what + " in " + (file && file[0] ? file : "a scene file"));
}

void* LoadMemberCopy(int32_t pakSlot, const char* name, uint32_t& bytes, uint32_t minHeader) {
    bytes = 0;
    // A negative size means the member cannot be opened.
    const int32_t size = GetPakFileSize(pakSlot, name);
    if (size < 0) return nullptr;
    if (static_cast<uint32_t>(size) < minHeader) BadPicture(name);
    // For example, a size of 7 gives room 8 and a size of 8 gives room 10. calloc zeroes the tail,
    // so at least one zero byte follows the data.
    const size_t room = (static_cast<size_t>(size) & ~size_t(1)) + 2;
    void* p = std::calloc(room, 1);
    if (!p)
        FatalError(std::string("Memory allocation error (") + name + ")\nRemove residends or exit from Windows");
    // A member of size 0 is not read; it gives a zeroed buffer with bytes 0.
    if (size > 0 && LoadPakFile(pakSlot, name, p, static_cast<uint32_t>(size)) < 0) {
        std::free(p);
        return nullptr;
    }
    bytes = static_cast<uint32_t>(size);
    return p;
}

uint32_t PictureBytesOf(const void* picture, uint32_t bytes) {
    if (!picture || bytes < 4) return 0;
    // 65535 x 65535 needs more than 32 bits: such a size never fits a member.
    return static_cast<uint32_t>(std::min<size_t>(
        PictureBytes(Rd16(picture), Rd16(static_cast<const uint8_t*>(picture) + 2)), UINT32_MAX));
}

uint32_t UnpackedPbmBytes(const void* packed, uint32_t bytes) {
    if (!packed || bytes < PBM_HEADER_BYTES) return 0;
    return static_cast<uint32_t>(
        PbmPictureBytes(Rd16(packed), Rd16(static_cast<const uint8_t*>(packed) + 2)));
}

void* LoadPictureMember(int32_t pakSlot, const char* name, uint32_t& bytes) {
    void* p = LoadMemberCopy(pakSlot, name, bytes, 4);
    // A member shorter than the size its own header implies is fatal. Extra bytes are allowed.
    if (p && bytes < PictureBytesOf(p, bytes)) {
        std::free(p);
        BadPicture(name);
    }
    return p;
}

void* LoadPackedPbmMember(int32_t pakSlot, const char* name, uint32_t& bytes, uint32_t minHeader) {
    void* p = LoadMemberCopy(pakSlot, name, bytes, minHeader);
    // The stream check runs only when the full header is present, so with a smaller minHeader a
    // short member passes unchecked.
    if (p && bytes >= PBM_HEADER_BYTES && !PackedPbmFits(p, bytes)) {
        std::free(p);
        BadPicture(name);
    }
    return p;
}

void* LoadUnpackedPbm(int32_t pakSlot, const char* name, uint32_t& bytes) {
    uint32_t packedBytes = 0;
    void* packed = LoadPackedPbmMember(pakSlot, name, packedBytes, PBM_HEADER_BYTES);
    bytes = 0;
    if (!packed) return nullptr;
    // The header is present, because LoadPackedPbmMember was asked for at least PBM_HEADER_BYTES.
    const uint32_t need = UnpackedPbmBytes(packed, packedBytes);
    void* out = std::malloc(need);
    if (!out) {
        std::free(packed);
        FatalError(std::string("Memory allocation error (") + name + ")\nRemove residends or exit from Windows");
    }
    UnpackRlePbm(static_cast<const uint8_t*>(packed), packedBytes, static_cast<uint8_t*>(out), need);
    // The packed copy is freed here, and the caller owns out.
    std::free(packed);
    bytes = need;
    return out;
}
