/*
 * Reads whitespace-separated words and numbers from the shared text buffer, and offers small
 * in-place string helpers. Each reader call goes through NextWord, which moves the global textPos
 * through the first textLen bytes of the buffer it is given, so LoadTextMember (or a caller
 * setting textBuffer, textPos and textLen itself) must come first. ParseInteger and ParseReal
 * convert a word only within its bounds, so they never read past it. FindTextSection always
 * restarts from the beginning of textBuffer. The string helpers work on NUL-terminated strings and
 * do not touch the shared reader state.
 */
#include "engine/Text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/Fatal.h"
#include "engine/Files.h"

namespace {
// Backing store of textBuffer until something repoints it; ResetText points textBuffer back here.
char ownTextBuffer[TEXT_CAPACITY];

// Every byte from 0 to 32 separates words, so a NUL or any control byte inside the text also ends
// a word.
inline bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

inline unsigned char Upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Only ASCII a-z change; bytes of 128 and above stay as they are because the test is on the
    // unsigned value.
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

// Bounded by the global textLen rather than by the buffer, so the buffer must hold at least
// textLen bytes.
void SkipSeparators(const char* buffer) {
    while (textPos < textLen && IsSeparator(buffer[textPos])) ++textPos;
}

// The next word as [start, start + len), with textPos left at the word after
// it (or at textLen). False at the end of the text.
bool NextWord(const char* buffer, int32_t& start, int32_t& len) {
    // A negative textPos is taken as a restart from the beginning.
    if (textPos < 0) textPos = 0;
    SkipSeparators(buffer);
    if (textPos >= textLen) return false;
    start = textPos;
    while (textPos < textLen && !IsSeparator(buffer[textPos])) ++textPos;
    len = textPos - start;
    // Skipping the separators behind the word leaves textPos equal to textLen after the last word,
    // which is how FindTextSection tells a trailing match from a match with text behind it.
    SkipSeparators(buffer);
    return true;
}

[[noreturn]] void WordTooLong(size_t limit, const char* buffer, int32_t start, int32_t len) {
    // The message quotes at most the first 16 characters of the word.
    std::string word(buffer + start, buffer + start + (len < 16 ? len : 16));
    FatalError("Word longer than " + std::to_string(limit) + " characters in " +
               (textFileName[0] ? textFileName : "a text file") + ": " + word + "...");
}

// atoi on [p, end) kept to the low 16 bits of the value: optional sign, then
// leading digits; no digits gives 0. Wrapping arithmetic keeps the low bits
// exact for a word of any length.
uint16_t ParseInteger(const char* p, const char* end) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    uint16_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') v = static_cast<uint16_t>(v * 10u + unsigned(*p++ - '0'));
    return negative ? static_cast<uint16_t>(0u - v) : v;
}

// atof on [p, end) without locale: sign, then decimal, hexadecimal, inf or
// nan; anything unparsable gives 0.
double ParseReal(const char* p, const char* end) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // A second sign such as "--5" gives 0. Without this check, from_chars would accept the '-'
    // itself and the result would be negated twice.
    if (p < end && (*p == '+' || *p == '-')) return 0.0;
    double v = 0.0;
    std::from_chars_result r;
    // The "0x" prefix is skipped because from_chars in hex format does not accept it.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
    else
        r = std::from_chars(p, end, v, std::chars_format::general);
    // From_chars leaves v unchanged on this error, so the value is chosen here: "1e-400" gives 0.
    // "1e400", or a long digit string with no 'e' (e is then end), gives infinity.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives HUGE_VAL or 0.
        const char* e = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        v = (e + 1 < end && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        // No digits gives 0. A word with trailing junk such as "1.5x" is not an error and keeps
        // 1.5.
        v = 0.0;
    }
    return negative ? -v : v;
}
}  // namespace

char* textBuffer = ownTextBuffer;
int32_t textPos = 0;
int32_t textLen = 0;
char textFileName[260] = "";

void ResetText() {
    textBuffer = ownTextBuffer;
    textPos = 0;
    textLen = 0;
    textFileName[0] = 0;
}

int32_t LoadTextMember(int32_t pakSlot, const char* name, bool scrambled) {
    // The name is recorded before the size lookup, so every later fatal error names the file. A
    // name of 260 bytes or more is cut by snprintf.
    std::snprintf(textFileName, sizeof textFileName, "%s", name);
    // Cleared first, so a failed load leaves an empty text and later reads report the end.
    textPos = 0;
    textLen = 0;
    int32_t size = GetPakFileSize(pakSlot, name);
    if (size < 0) return size;
    // A file of exactly TEXT_CAPACITY bytes still fits.
    if (size > TEXT_CAPACITY)
        FatalError(std::string("Text file larger than ") + std::to_string(TEXT_CAPACITY) +
                   " bytes: " + name);
    // An empty member skips the load; textLen becomes 0, so the first read reports the end.
    if (size > 0) {
        int32_t r = LoadPakFile(pakSlot, name, textBuffer, static_cast<uint32_t>(size));
        if (r < 0) return r;
    }
    textLen = size;
    // Descrambled in place over exactly the loaded bytes, after textLen is set.
    if (scrambled) DescrambleText(textBuffer, textLen);
    return size;
}

int32_t ReadWord(const char* buffer, char* out, size_t outSize) {
    int32_t start = 0, len = 0;
    if (!NextWord(buffer, start, len)) return 0;
    // The word and its terminator must fit. Example: an 8-character word with outSize 8 needs 9
    // bytes and is fatal, with the reported limit 7.
    if (static_cast<size_t>(len) + 1 > outSize) WordTooLong(outSize ? outSize - 1 : 0, buffer, start, len);
    std::memcpy(out, buffer + start, static_cast<size_t>(len));
    out[len] = 0;
    return len;
}

bool ReadWordU16(const char* buffer, uint16_t& out) {
    int32_t start = 0, len = 0;
    if (!NextWord(buffer, start, len)) return false;
    out = ParseInteger(buffer + start, buffer + start + len);
    return true;
}

bool ReadWordU16(const char* buffer, int16_t& out) {
    uint16_t v = 0;
    if (!ReadWordU16(buffer, v)) return false;
    // The low 16 bits are reinterpreted, so "-1" (65535) becomes -1 and "40000" becomes -25536.
    out = static_cast<int16_t>(v);
    return true;
}

bool ReadWordFloat(const char* buffer, float& out) {
    int32_t start = 0, len = 0;
    if (!NextWord(buffer, start, len)) return false;
    const double v = ParseReal(buffer + start, buffer + start + len);
    // Clamped to an infinity because converting a double outside float's range is undefined. NaN
    // fails both tests and is cast as it is.
    if (v > FLT_MAX)
        out = std::numeric_limits<float>::infinity();
    else if (v < -FLT_MAX)
        out = -std::numeric_limits<float>::infinity();
    else
        out = static_cast<float>(v);
    return true;
}

int FindTextSection(const char* name) {
    const size_t nameLen = std::strlen(name);
    textPos = 0;
    int32_t start = 0, len = 0;
    while (NextWord(textBuffer, start, len)) {
        // A word of another length cannot match, so the characters are compared only when the
        // lengths agree.
        if (static_cast<size_t>(len) != nameLen) continue;
        int32_t i = 0;
        while (i < len && Upper(textBuffer[start + i]) == Upper(name[i])) ++i;
        // On a match, textPos already stands after the word and its separators.
        if (i == len) break;
    }
    // A miss also leaves textPos at textLen, so a miss and a match on the last word both give 0.
    return textPos < textLen ? 1 : 0;
}

void DescrambleText(char* buffer, int32_t length) {
    for (int32_t i = 0; i < length; ++i) {
        uint8_t s = static_cast<uint8_t>(buffer[i]);
        // Undoes the scramble described with SCRAMBLE_KEY: subtract the key modulo 256, then
        // invert every bit.
        buffer[i] = static_cast<char>(static_cast<uint8_t>(~static_cast<uint8_t>(s - SCRAMBLE_KEY)));
    }
}

void CutStringAtChar(char* s, char c, int drop) {
    // The search starts at s[1], so a c in the first position is never the cut. Example: "a.b.c"
    // with '.' gives "a" when dropping and "a." when not.
    if (s[0] == 0 || c == 0) return;
    char* p = std::strchr(s + 1, c);
    if (!p) return;
    if (drop)
        p[0] = 0;
    else
        p[1] = 0;
}

void UpperCaseInPlace(char* s) {
    for (; *s; ++s) *s = static_cast<char>(Upper(*s));
}

void ReplaceCharWithSpace(char* s, char c) {
    if (c == 0) return;
    for (; *s; ++s)
        if (*s == c) *s = ' ';
}

void ExtractBetween(char* dest, size_t destSize, const char* src, char open, char close) {
    if (destSize == 0) return;
    // An open of 0 gives an empty dest, since strchr would otherwise match the terminator.
    const char* p = open ? std::strchr(src, open) : nullptr;
    size_t n = 0;
    if (p) {
        // Stopping at n + 1 < destSize keeps room for the terminator. Example: "x(abcd)" with '('
        // and ')' into 3 bytes gives "ab".
        for (++p; *p && *p != close && n + 1 < destSize; ++p) dest[n++] = *p;
    }
    dest[n] = 0;
}

void StripFirstAndLast(char* s) {
    size_t len = std::strlen(s);
    if (len < 2) {
        s[0] = 0;
        return;
    }
    // Example: a 4-byte "\"ab\"" moves 2 bytes to the front and ends s at index 2, giving "ab".
    std::memmove(s, s + 1, len - 2);
    s[len - 2] = 0;
}

void ReplaceExtension(char* name, size_t nameSize, const char* ext) {
    if (nameSize == 0) return;
    const char* dot = std::strchr(name, '.');
    // The kept part includes the first dot. "MAP.TXT" with "DAT" keeps 4 bytes and gives
    // "MAP.DAT"; "A.B.C" gives "A.DAT"; "MAP" gives "MAPDAT".
    size_t keep = dot ? static_cast<size_t>(dot - name) + 1 : std::strlen(name);
    // Capped so the terminator still fits when name is longer than its buffer.
    if (keep > nameSize - 1) keep = nameSize - 1;
    while (*ext && keep + 1 < nameSize) name[keep++] = *ext++;
    name[keep] = 0;
}
