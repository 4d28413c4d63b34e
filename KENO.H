// SPDX-License-Identifier: MIT
// The keno game: its state and its routines. KENO.CPP holds them all; this header lets the
// game's unit tests and the tools that print the pay table reach them.
#pragma once

#include <cstdint>

#include "sound/BLASTER.H"

// ---- Game state ---------------------------------------------------------------------------------

extern int32_t money;    // credits; one coin costs one; may fall below 0
extern int16_t bet;      // coins in for the coming game, 0 to 5
extern int16_t hm;       // numbers picked, 0 to 10
extern int16_t hits;     // hits of the game being drawn
extern int32_t win;      // credits won by the game being drawn
extern int16_t st;       // 1 from an accepted PLAY press until the game has been played
extern int16_t onoroff;  // board mode: 0 picking, 1 drawing
extern int16_t regu;     // the pick count whose payoff chart is on screen
extern int16_t sbhere;   // 1: cues go to the voice driver; 0: PC-speaker tones
extern int16_t pkd[20];  // the numbers drawn in this game, in draw order
extern int16_t smo[10];  // the picks recorded when the last game began, ascending
extern int16_t howmany;  // slots of smo in use
extern int16_t tp;       // picks counted by the last scan
extern int16_t oldhits;  // the hit count the hit readout shows
extern int16_t nona, nonb, nonc, nond, none, nonf;  // credit digits last drawn, places 1 to 6
extern int driver, mode;                            // handed to initgraph
extern int handle;                                  // KENO.DAT while start-up reads it
extern sbvoc_type ht, ms, ck, wn;  // voices: hit/pick, miss/unpick, button click, win

// Credits won per coin: paytable[picks][hits]; 0 pays nothing.
extern const int32_t paytable[11][11];

// ---- Routines -----------------------------------------------------------------------------------

void changeone(int jo, int ko);                  // numbers 1 to 9
void changeone(int jo, int ko, int lo, int mo);  // numbers 10 to 80
void scan();
void clear();
void redo();
void figurewin();
void chart(int vcx, int der);
void showcoins(int kij);
void showhits();
void showhitsnot();
void showmoney();
void showmoneynot();
void showwin(int tru);
void buttonpush(int x1, int y1);
void play();
void draw();  // fills pkd with 20 distinct numbers from the generator
void scanpick();
void randomize();
int random(int n);

// Reads the next image block of KENO.DAT from `handle` into `buffer`: exactly `size` bytes and a
// header that agrees with them, or the program ends with the fault on the error stream.
void readblock(unsigned char* buffer, unsigned size, int block);

// The pay table with the chance of every paying catch and the return per coin (lumora --paytable).
void printpaytable();
