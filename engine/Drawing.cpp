#include "engine/Drawing.h"

namespace {

constexpr AlphaTables MakeAlphaTables() {
    AlphaTables t{};
    for (int a = 0; a < ALPHA_LEVELS; ++a) {
        auto entry = [a](int d) {
            // d * a / 32 to the nearest, halves to even.
            const int n = d * a;
            int q = n >= 0 ? n / 32 : -((-n) / 32);
            const int r = n - q * 32;
            if (r > 16 || (r == 16 && (q & 1))) ++q;
            if (r < -16 || (r == -16 && (q & 1))) --q;
            return q;
        };
        for (int d = -31; d <= 31; ++d) {
            t.blue[a][d + 31] = int8_t(entry(d));
            t.red[a][d + 31] = uint16_t(entry(d) * 2048);
        }
        for (int d = -63; d <= 63; ++d) t.green[a][d + 63] = uint16_t(entry(d) * 32);
    }
    return t;
}

}  // namespace

const AlphaTables alphaTables = MakeAlphaTables();

void DrawPbmScaledShadow(int16_t, int16_t, uint16_t, int16_t, int16_t, const PbmPicture*, uint16_t*) {}
void ShrinkPicture(int16_t, int16_t, uint16_t, int16_t, const Picture*, uint16_t*) {}
void ShrinkPbm(int16_t, int16_t, uint16_t, int16_t, const PbmPicture*, uint16_t*) {}
void TintByPbmAlpha(uint16_t, const PbmPicture*, uint16_t*) {}
void DrawPbmTranslucent(int16_t, const PbmPicture*, uint16_t*) {}
void DrawPictureTranslucent(int16_t, const Picture*, uint16_t*) {}
void TintRect(uint16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t*) {}
void ShadeByPbmMask(const PbmPicture*, int16_t, int16_t, int16_t, uint16_t, uint16_t*) {}
void DecodeFilmDelta(const uint8_t*, size_t, uint16_t*, size_t, const uint16_t*) {}
void DecodeFilmDeltaWindowed(uint16_t, uint16_t, const uint8_t*, size_t, int16_t, int16_t, uint16_t, uint16_t*,
                             const uint16_t*) {}
void DecodeFilmDeltaWindowedOverBackground(uint16_t, uint16_t, const uint8_t*, size_t, int16_t, int16_t, uint16_t,
                                           uint16_t*, const uint16_t*, const uint16_t*) {}
void DecodeByteDelta(const uint8_t*, size_t, uint8_t*, size_t) {}
void ExpandPaletteRun(const uint8_t*, uint16_t*, const uint16_t*, uint32_t) {}
void Convert565To555(const uint16_t*, uint16_t*, uint32_t) {}
