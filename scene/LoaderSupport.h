// Shared pieces of the scene file loaders: the word readers they need beyond
// engine/Text.h, the limit checks, and the loading of picture members.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Loads a scrambled member of the archive into the text buffer (see
// LoadTextMember). False when the member is absent (the archive is asked
// without the error handler) or cannot be read.
bool LoadSceneText(int32_t pakSlot, const char* name);

// Next word cut to fit out (outSize bytes, NUL-terminated); a longer word is
// cut, never refused. Returns the word's full length, 0 at the end of the text.
int32_t ReadWordCut(char* out, size_t outSize);
template <size_t N>
inline int32_t ReadWordCut(char (&out)[N]) {
    return ReadWordCut(out, N);
}

// A word already read, converted as the number reader does (atoi, low 16
// bits).
int16_t WordToI16(const char* word);

// src copied into dest (destSize bytes), cut to fit.
void CopyCut(char* dest, size_t destSize, const char* src);
template <size_t N>
inline void CopyCut(char (&dest)[N], const char* src) {
    CopyCut(dest, N, src);
}

// True when the text has no further word.
bool AtTextEnd();

// Fatal data error for a table that would overflow: "Too many <what> in <file>".
[[noreturn]] void TableOverflow(const char* what, const char* file);

// A heap copy of a member as stored: its size rounded down to even plus two
// bytes (zeroed tail). Null with bytes 0 when the member cannot be opened or
// read (the archive layer has asked its handler). A failed allocation is a
// fatal error. minHeader: the header bytes the picture form needs; a shorter
// member is a fatal data error. bytes receives the member's own size.
void* LoadMemberCopy(int32_t pakSlot, const char* name, uint32_t& bytes, uint32_t minHeader = 0);

// A 16-bit Picture member as stored; one shorter than its width x height
// says is a fatal data error.
void* LoadPictureMember(int32_t pakSlot, const char* name, uint32_t& bytes);

// A run-length packed palette picture member as stored (at least minHeader
// bytes). One whose header asks for more than the largest picture, or than
// its stream can produce, is a fatal data error.
void* LoadPackedPbmMember(int32_t pakSlot, const char* name, uint32_t& bytes, uint32_t minHeader);

// A run-length packed palette picture member, unpacked into a new heap buffer
// of exactly its unpacked size (bytes). A member too short for its header, or
// whose header the stream cannot fill, is a fatal data error; a stream that
// ends early leaves the rest cleared.
void* LoadUnpackedPbm(int32_t pakSlot, const char* name, uint32_t& bytes);

// Size in bytes that a packed palette picture (the first bytes of a member
// copy) unpacks to; 0 when its header is short.
uint32_t UnpackedPbmBytes(const void* packed, uint32_t bytes);
// Size in bytes of the 16-bit Picture of a picture's width and height.
uint32_t PictureBytesOf(const void* picture, uint32_t bytes);
