// SPDX-License-Identifier: MIT
// class Mouse: the mouse driver (int 33h) for the program. One mouse per machine, so most of the
// state is static. Polling: Pressed/Released/Position ask the driver; InBox tests the position
// last stored. Events: InstallHandler(mask, MouseHandler) has the driver queue its events here,
// and GetEvent takes them one by one (Pressed/Released then describe the event taken).
//
// Guards: with no mouse nothing reaches the driver after the constructor's reset; while disabled,
// Show, Hide, Move, Position, Pressed, Released, Motion, InBox and Exclude do nothing, so drawing
// code may Hide and Show unconditionally. An operation whose guard fails returns 0.
#pragma once

#include <atomic>
#include <cstdint>

// One queued driver event.
struct MouseEvent {
    uint8_t event;   // condition bits of the driver call
    uint8_t button;  // button bits; a press adds the keyboard bits (see Save)
    uint16_t x;
    uint16_t y;
    uint16_t xcount;  // motion counts in mickeys
    uint16_t ycount;
    int32_t time;  // milliseconds since midnight for a press, else 0
};

// The run of quick presses of one button.
struct MouseClick {
    uint8_t count;
    int32_t time;  // time of the last press of the button taken from the queue
};

// What the driver says about itself (service 36), passed through unchanged.
struct MouseInfo {
    uint8_t type;
    uint8_t majorvers;
    uint8_t minorvers;
    uint8_t irq;
};

// A graphics pointer: hot spot and 16 screen-mask words followed by 16 cursor-mask words.
struct GraphicsCursor {
    uint8_t hotx;
    uint8_t hoty;
    const uint16_t* image;
};

// A text pointer, handed to the driver unchanged.
struct TextCursor {
    int16_t type;
    uint16_t arg1;
    uint16_t arg2;
};

class Mouse {
    static uint8_t exists;  // a driver reported a mouse at construction; never cleared
    static uint8_t enabled;
    static uint8_t visible;  // 0 or 1
    static uint8_t buttons;  // button count reported at reset
    static uint8_t button;   // bit 0 left, 1 right, 2 centre (+ keyboard bits from the queue)
    static int16_t x;
    static int16_t y;
    static int16_t xcount;
    static int16_t ycount;
    static uint8_t hotx;
    static uint8_t hoty;
    static int16_t oldeventmask;  // the handler installed before construction
    static int16_t oldeventseg;
    static int16_t oldeventoff;
    MouseEvent Buffer[8] = {};
    // The queue is filled by the driver's event handler and emptied by the program: one writer
    // for each index, the slot written before the index that hands it over.
    static std::atomic<uint8_t> HeadPtr;
    static std::atomic<uint8_t> TailPtr;
    uint8_t eventMask = 0;  // kept across Disable, so Enable can install the handler again
    void (*eventHandler)() = nullptr;
    static uint8_t event;  // condition bits of the event last taken
    static uint8_t handlerInstalled;
    MouseClick Click[3] = {};
    static uint16_t clickThreshold;
    MouseInfo Info = {};

public:
    Mouse();
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    uint8_t Exists() { return exists; }
    uint8_t Visible() { return visible; }
    uint8_t Buttons() { return buttons; }
    uint8_t Button() { return button; }
    int16_t xPos() { return x; }
    int16_t yPos() { return y; }
    int16_t xCount() { return xcount; }
    int16_t yCount() { return ycount; }
    uint8_t LB_Dn() { return button & 1; }
    uint8_t RB_Dn() { return button & 2; }
    uint8_t CB_Dn() { return button & 4; }

    void Enable();
    void Disable();
    void Show();
    void Hide();
    void Move(int16_t x, int16_t y);
    void Position();
    void Motion();
    int16_t Pressed(int16_t mbutton);
    int16_t Released(int16_t mbutton);
    int16_t InBox(int16_t left, int16_t top, int16_t right, int16_t bottom);
    void Exclude(int16_t left, int16_t top, int16_t right, int16_t bottom);
    int16_t MultiClick(int16_t mbutton);
    int16_t DoubleClick(int16_t mbutton);
    void ClearClick(int16_t mbutton);
    void xLimit(int16_t min, int16_t max);
    void yLimit(int16_t min, int16_t max);
    void SetGraphicsCursor(const GraphicsCursor& cursor);
    void SetTextCursor(const TextCursor& cursor);
    void MickToPix(int16_t horiz, int16_t vert);
    void SetSpeedThreshold(uint16_t speed);
    void SetClickThreshold(uint16_t time);
    void InstallHandler(uint16_t mask, void (*handler)());
    void ClearHandler();
    void Save(int16_t event, int16_t button, int16_t x, int16_t y, int16_t xcount, int16_t ycount);
    void GetEvent();
    void ClearEvent();
    void ClearBuffer();
};

// The program's one mouse, defined by the program; MouseHandler feeds it.
extern Mouse mouse;

// The event handler to pass to InstallHandler: stores the driver's event in `mouse`'s queue.
void MouseHandler();
