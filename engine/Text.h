// The shared text reader of the data files: one buffer, one read position,
// whitespace-separated words and numbers; the descrambler of scrambled text
// files; and the small string routines the data readers use on their words.
//
// A reader loads its file with LoadTextMember (or fills textBuffer, textPos,
// textLen and textFileName itself), then takes words until the format is done
// or textPos reaches textLen. Readers run one after another on the main thread.
#pragma once
#include <cstddef>
#include <cstdint>

// Room of the shared text buffer: no text file may be larger.
constexpr int32_t TEXT_CAPACITY = 200000;

// The byte K of the scrambled files: a plain byte p is stored as (~p + K)
// modulo 256, and DescrambleText computes ~(s - K). The scrambler of the tools
// uses the same constant.
constexpr uint8_t SCRAMBLE_KEY = 0x1D;

// The shared buffer (TEXT_CAPACITY bytes). It points at a buffer of this
// module until the session start-up points it at its work-pool area.
extern char* textBuffer;
extern int32_t textPos;
extern int32_t textLen;
// Name of the file in the buffer, for fatal data errors ("" when unknown).
extern char textFileName[260];

// Points textBuffer back at this module's own buffer, clears the position,
// length and file name.
void ResetText();

// The reader contract in one call: size the member with GetPakFileSize, refuse
// a member larger than TEXT_CAPACITY (fatal data error naming it), load it
// whole into textBuffer, textPos := 0, textLen := size, descramble when
// scrambled, remember the name. Returns the size, or the archive layer's
// negative code (its handler has been asked already; textPos and textLen are
// then 0).
int32_t LoadTextMember(int32_t pakSlot, const char* name, bool scrambled);

// Next word of the text into out (outSize bytes, NUL-terminated) and the
// separators (bytes 0..32) behind it skipped. Returns the word's length; 0 at
// the end of the text, with out untouched. A word that does not fit is a fatal
// data error naming the text file.
int32_t ReadWord(const char* buffer, char* out, size_t outSize);
template <size_t N>
inline int32_t ReadWord(const char* buffer, char (&out)[N]) {
    return ReadWord(buffer, out, N);
}

// Next word, of any length, converted like atoi (optional sign, leading
// digits, 0 without digits) and kept to the low 16 bits of its value. At the
// end of the text out is untouched and the result is false.
bool ReadWordU16(const char* buffer, uint16_t& out);
bool ReadWordU16(const char* buffer, int16_t& out);

// Next word, of any length, converted like atof (without locale) to a 32-bit
// float.
bool ReadWordFloat(const char* buffer, float& out);

// Moves textPos just behind the first word of textBuffer equal to name,
// ignoring ASCII case. 1 when found with text behind it; 0 otherwise (the last
// word of the text counts as not found) with textPos = textLen.
int FindTextSection(const char* name);

// Turns length scrambled bytes back into plain text, in place.
void DescrambleText(char* buffer, int32_t length);

// Cuts s at the first c from its second character on: drop nonzero ends s
// before c, drop zero just after c. Without such a c, s is unchanged.
void CutStringAtChar(char* s, char c, int drop);

// ASCII a-z to A-Z; bytes above 127 are left alone.
void UpperCaseInPlace(char* s);

// Every c in s becomes a space.
void ReplaceCharWithSpace(char* s, char c);

// dest := the characters of src after its first open character, up to the
// next close character or the end of src; empty without an open character.
// dest holds destSize bytes; a longer result is cut to fit.
void ExtractBetween(char* dest, size_t destSize, const char* src, char open, char close);
template <size_t N>
inline void ExtractBetween(char (&dest)[N], const char* src, char open, char close) {
    ExtractBetween(dest, N, src, open, close);
}

// Removes the first and the last character; fewer than two leaves s empty.
void StripFirstAndLast(char* s);

// Keeps name up to and including its first '.', then appends ext (given
// without the dot); a name without a dot gets ext appended directly. name
// holds nameSize bytes; a longer result is cut to fit.
void ReplaceExtension(char* name, size_t nameSize, const char* ext);
template <size_t N>
inline void ReplaceExtension(char (&name)[N], const char* ext) {
    ReplaceExtension(name, N, ext);
}
