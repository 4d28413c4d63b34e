// SPDX-License-Identifier: MIT
// The graphics library the game was written against, in its one 640 x 480, 16-colour mode:
// the operations the game calls, with the library's names and argument orders. Pixels live in
// the host's video memory; nothing here presents or waits.
#pragma once

enum graphics_drivers {
    DETECT,
    CGA,
    MCGA,
    EGA,
    EGA64,
    EGAMONO,
    IBM8514,
    HERCMONO,
    ATT400,
    VGA,
    PC3270
};
enum graphics_modes { VGALO = 0, VGAMED = 1, VGAHI = 2 };
enum graphics_errors { grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grInvalidDriver = -4 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum text_modes { LASTMODE = -1, BW80 = 2, C80 = 3 };

constexpr int MAXCOLORS = 15;
struct palettetype {
    unsigned char size;
    signed char colors[MAXCOLORS + 1];
};

// The EGA/VGA driver linked into the program, so that no driver file is needed.
void EGAVGA_driver();
int registerbgidriver(void (*driver)());

// Opens 640 x 480 x 16 with every pixel 0 and the default palette. On failure graphresult()
// reports grNotDetected and the host has said why on the error stream.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();
void closegraph();
void textmode(int newmode);

void getpalette(palettetype* palette);
void setpalette(int colornum, int color);
void setallpalette(const palettetype* palette);

void cleardevice();
void setcolor(int color);
int getcolor();
// Default 8 x 8 font, top-left corner at (x, y); sets only the glyphs' own pixels.
void outtextxy(int x, int y, const char* text);
void setfillstyle(int pattern, int color);
// Fills the area around (x, y) bounded by `border`, whatever colours it holds (pixels already of
// the fill colour included), in the colour setfillstyle gave (solid for every pattern but
// EMPTY_FILL, which fills with the background colour 0). The area is 4-connected: it spreads to
// left, right, upper and lower neighbours only, so an outline closed by diagonal steps holds it,
// and any outline that must stop it has to be closed at least that way. With no border pixel on
// the screen the whole screen is filled; a seed on a border pixel or off the screen does nothing.
void floodfill(int x, int y, int border);
unsigned getpixel(int x, int y);
void putpixel(int x, int y, int color);
// Solid, one pixel wide, both end points drawn.
void line(int x1, int y1, int x2, int y2);

// Image blocks: W-1 and H-1 as 16-bit little-endian words, then per pixel row four plane rows of
// (W+7)/8 bytes (plane 3 first), then 2 reserved bytes. imagesize gives that block's size, in
// full (blocks may pass 64 KB), or 0 for an empty rectangle or one wider or higher than 65536.
unsigned imagesize(int left, int top, int right, int bottom);
// Off-screen pixels read as 0. `bitmap` must hold imagesize bytes.
void getimage(int left, int top, int right, int bottom, void* bitmap);
// Draws the block with its top-left corner at (left, top), only its part on the screen, with
// exactly W pixels a row. The block must hold the imagesize bytes its header gives: the header is
// trusted, so check a block from outside (image_block::header_matches) before drawing it.
void putimage(int left, int top, const void* bitmap, int op);
