// The figures of the demo (the hero and the persons): a small jointed body
// seen from any horizontal angle, drawn hard-edged into palette pictures.
#pragma once
#include "tools/demo/Canvas.h"

namespace demo {

struct FigureStyle {
    Rgb coat, trousers, shoes, skin, hair, hat, band, belt;
    bool cap = false;        // a peaked cap instead of the hat
    bool moustache = true;
    double hatWidth = 21;    // brim radius
};
FigureStyle HeroStyle();
FigureStyle GuardStyle();

enum class Arms { Swing, Punch, Reach, Head, Wave };

struct Pose {
    double angle = 0;    // degrees: 0 faces the viewer, 90 faces left, 180 away
    double phase = -1;   // walk cycle 0..1; below 0 standing
    double bend = 0;     // 0..1 crouch
    Arms arms = Arms::Swing;
    double amount = 0;   // 0..1 how far the arm gesture has come
};

// How far a gesture of `frames` frames has come at frame i: out and back,
// from the standing pose at the first frame to the standing pose at the last.
double GestureAmount(int i, int frames);

// Draws the figure with its feet point at (cx, feetY); the figure is about
// 260 pixels tall.
void DrawFigure(Canvas& c, double cx, double feetY, const Pose& pose, const FigureStyle& style);

// A head-and-shoulders portrait (128 x 128) for the talk panels, with its
// eyes (0 open, 1 half, 2 shut) and mouth (0 shut .. 4 wide open); the eye
// and mouth pictures are cut out of portraits drawn with the other shapes.
struct PortraitLayout {
    int eyeCx = 64, eyeCy = 56;     // between the eyes
    int mouthCx = 63, mouthCy = 83;
};
void DrawPortrait(Canvas& c, const FigureStyle& style, const PortraitLayout& layout, int eyes, int mouth);

// A part of an image (w x h at x, y).
nbtools::RgbaImage Crop(const nbtools::RgbaImage& image, int x, int y, int w, int h);

}  // namespace demo
