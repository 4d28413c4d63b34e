// SPDX-License-Identifier: MIT
// class Mouse over the int 33h mouse driver.
#include "CUTIL/MOUSE.H"

#include "host/host.h"

// The static state starts out zero (clickThreshold at 250) before any constructor runs.
constinit uint8_t Mouse::exists = 0;
constinit uint8_t Mouse::enabled = 0;
constinit uint8_t Mouse::visible = 0;
constinit uint8_t Mouse::buttons = 0;
constinit uint8_t Mouse::button = 0;
constinit int16_t Mouse::x = 0;
constinit int16_t Mouse::y = 0;
constinit int16_t Mouse::xcount = 0;
constinit int16_t Mouse::ycount = 0;
constinit uint8_t Mouse::hotx = 0;
constinit uint8_t Mouse::hoty = 0;
constinit int16_t Mouse::oldeventmask = 0;
constinit int16_t Mouse::oldeventseg = 0;
constinit int16_t Mouse::oldeventoff = 0;
constinit std::atomic<uint8_t> Mouse::HeadPtr{0};
constinit std::atomic<uint8_t> Mouse::TailPtr{0};
constinit uint8_t Mouse::event = 0;
constinit uint8_t Mouse::handlerInstalled = 0;
constinit uint16_t Mouse::clickThreshold = 250;

namespace {

// Condition bits of a press and a release, by button index.
constexpr uint8_t kPressBit[3] = {2, 8, 32};
constexpr uint8_t kReleaseBit[3] = {4, 16, 64};

host::Registers call(uint16_t service) {
    host::Registers r;
    r.ax = service;
    host::int33(r);
    return r;
}

host::Registers call(uint16_t service, uint16_t bx, uint16_t cx, uint16_t dx) {
    host::Registers r;
    r.ax = service;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    host::int33(r);
    return r;
}

// Service 20: a new handler (mask, far address) in, the previous one out.
host::Registers exchange_handler(uint16_t mask, uint32_t address) {
    host::Registers r;
    r.ax = 20;
    r.cx = mask;
    r.es = uint16_t(address >> 16);
    r.dx = uint16_t(address);
    host::int33(r);
    return r;
}

bool valid(int16_t mbutton) {
    return mbutton >= 0 && mbutton <= 2;
}

}  // namespace

Mouse::Mouse() {
    const host::Registers reset = call(0);
    const uint16_t found = reset.ax;
    buttons = uint8_t(reset.bx);
    visible = 0;
    if (found != 0) exists = 1;
    if (exists) {
        const host::Registers old = exchange_handler(0, 0);
        oldeventmask = int16_t(old.cx);
        oldeventseg = int16_t(old.es);
        oldeventoff = int16_t(old.dx);
        const host::Registers info = call(36);
        Info.majorvers = uint8_t(info.bx >> 8);
        Info.minorvers = uint8_t(info.bx);
        Info.type = uint8_t(info.cx >> 8);
        Info.irq = uint8_t(info.cx);
    }
}

// The reset also removes a handler installed through this class, so the queue stops here.
Mouse::~Mouse() {
    if (!exists) return;
    call(0);
    if (oldeventmask != 0)
        exchange_handler(uint16_t(oldeventmask),
                         uint32_t(uint16_t(oldeventseg)) << 16 | uint16_t(oldeventoff));
}

void Mouse::Enable() {
    if (!exists || enabled) return;
    if (eventMask != 0 && handlerInstalled == 0) {
        InstallHandler(eventMask, eventHandler);
    }
    enabled = 1;
}

void Mouse::Disable() {
    if (!exists || !enabled) return;
    if (handlerInstalled == 1) {
        ClearHandler();
        ClearClick(0);
        ClearClick(1);
        ClearClick(2);
    }
    Hide();
    enabled = 0;
}

// The driver counts shows and hides; the class keeps at most one hide outstanding, so any number
// of Shows are undone by one Hide.
void Mouse::Show() {
    if (!exists || !enabled) return;
    call(1);
    if (visible < 1) visible = 1;
}

void Mouse::Hide() {
    if (!exists || !enabled || visible < 1) return;
    call(2);
    visible = uint8_t(visible - 1);
}

// Moves the pointer; the stored position stays until it is read back.
void Mouse::Move(int16_t x, int16_t y) {
    if (!exists || !enabled) return;
    call(4, 0, uint16_t(x), uint16_t(y));
}

void Mouse::Position() {
    if (!exists || !enabled) return;
    const host::Registers r = call(3);
    button = uint8_t(r.bx);
    x = int16_t(r.cx);
    y = int16_t(r.dx);
}

void Mouse::Motion() {
    if (!exists || !enabled) return;
    const host::Registers r = call(11);
    xcount = int16_t(r.cx);
    ycount = int16_t(r.dx);
}

// With a handler installed, whether the event last taken was a press of the button; otherwise
// how many presses the driver counted since the last call, the position being the last one's.
int16_t Mouse::Pressed(int16_t mbutton) {
    if (!exists || !enabled) return 0;
    if (handlerInstalled == 1 && valid(mbutton)) return int16_t(event & kPressBit[mbutton]);
    const host::Registers r = call(5, uint16_t(mbutton), 0, 0);
    button = uint8_t(r.ax);
    if (r.bx != 0) {
        x = int16_t(r.cx);
        y = int16_t(r.dx);
    }
    return int16_t(r.bx);
}

int16_t Mouse::Released(int16_t mbutton) {
    if (!exists || !enabled) return 0;
    if (handlerInstalled == 1 && valid(mbutton)) return int16_t(event & kReleaseBit[mbutton]);
    const host::Registers r = call(6, uint16_t(mbutton), 0, 0);
    button = uint8_t(r.ax);
    if (r.bx != 0) {
        x = int16_t(r.cx);
        y = int16_t(r.dx);
    }
    return int16_t(r.bx);
}

// All four edges belong to the box.
int16_t Mouse::InBox(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!exists || !enabled) return 0;
    return left <= x && x <= right && top <= y && y <= bottom;
}

// Hides the pointer when its 16 x 16 image, hot spot at the stored position, overlaps the box.
void Mouse::Exclude(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!exists || !enabled) return;
    if (x >= int16_t(left + hotx - 15) && y >= int16_t(top + hoty - 15) &&
        x <= int16_t(right + hotx) && y <= int16_t(bottom + hoty))
        Hide();
    else
        Show();
}

// A button index other than 0, 1 or 2 has no counter: 0, and nothing changes.
int16_t Mouse::MultiClick(int16_t mbutton) {
    if (!exists || !enabled || !valid(mbutton)) return 0;
    return Click[mbutton].count;
}

int16_t Mouse::DoubleClick(int16_t mbutton) {
    if (!exists || !enabled || !valid(mbutton)) return 0;
    return Click[mbutton].count == 2;
}

void Mouse::ClearClick(int16_t mbutton) {
    if (!exists || !enabled || !valid(mbutton)) return;
    Click[mbutton].count = 0;
}

void Mouse::xLimit(int16_t min, int16_t max) {
    if (!exists) return;
    call(7, 0, uint16_t(min), uint16_t(max));
}

void Mouse::yLimit(int16_t min, int16_t max) {
    if (!exists) return;
    call(8, 0, uint16_t(min), uint16_t(max));
}

void Mouse::SetGraphicsCursor(const GraphicsCursor& cursor) {
    if (!exists) return;
    host::Registers r;
    r.ax = 9;
    r.bx = cursor.hotx;
    r.cx = cursor.hoty;
    r.far_data = const_cast<uint16_t*>(cursor.image);
    host::int33(r);
    hotx = cursor.hotx;
    hoty = cursor.hoty;
}

void Mouse::SetTextCursor(const TextCursor& cursor) {
    if (!exists) return;
    call(10, uint16_t(cursor.type), cursor.arg1, cursor.arg2);
    hotx = 0;
    hoty = 0;
}

void Mouse::MickToPix(int16_t horiz, int16_t vert) {
    if (!exists) return;
    call(15, 0, uint16_t(horiz), uint16_t(vert));
}

void Mouse::SetSpeedThreshold(uint16_t speed) {
    if (!exists) return;
    call(19, 0, 0, speed);
}

void Mouse::SetClickThreshold(uint16_t time) {
    clickThreshold = time;
}

// ---- The event queue ----------------------------------------------------------------------------
//
// The driver's handler (MouseHandler, through Save) is the only writer of HeadPtr and of the free
// slot; GetEvent is the only writer of TailPtr. A slot is complete before the index that hands it
// over moves on (release), and is read only after that index was seen (acquire). One slot always
// stays free, so the two sides never work on the same slot. The driver calls the handler only from
// inside its own services and input delivery, never while InstallHandler, ClearHandler or
// ClearBuffer set both indices.

void Mouse::InstallHandler(uint16_t mask, void (*handler)()) {
    if (!exists) return;
    exchange_handler(mask, host::far_proc(handler));
    handlerInstalled = 1;
    HeadPtr.store(0, std::memory_order_release);
    TailPtr.store(0, std::memory_order_release);
    eventMask = uint8_t(mask);
    eventHandler = handler;
}

void Mouse::ClearHandler() {
    if (!exists) return;
    exchange_handler(0, 0);
    handlerInstalled = 0;
    HeadPtr.store(0, std::memory_order_release);
    TailPtr.store(0, std::memory_order_release);
}

void Mouse::Save(int16_t event, int16_t button, int16_t x, int16_t y, int16_t xcount,
                 int16_t ycount) {
    const uint8_t head = HeadPtr.load(std::memory_order_relaxed);
    const uint8_t next = uint8_t((head + 1) % 8);
    if (next == TailPtr.load(std::memory_order_acquire)) return;  // full: the newest is dropped

    int32_t time = 0;
    if (event & (2 | 8 | 32)) {
        const host::TimeOfDay t = host::time_of_day();
        time = int32_t(t.hours) * 3600000 + int32_t(t.minutes) * 60000 + int32_t(t.seconds) * 1000 +
               int32_t(t.hundredths) * 10;
        const uint8_t keymask = host::shift_flags();
        button = int16_t(button + keymask * 16);
        if (keymask & 3) button = int16_t(button + 8);
    }

    MouseEvent& slot = Buffer[head];
    slot.event = uint8_t(event);
    slot.button = uint8_t(button);
    slot.x = uint16_t(x);
    slot.y = uint16_t(y);
    slot.xcount = uint16_t(xcount);
    slot.ycount = uint16_t(ycount);
    slot.time = time;
    HeadPtr.store(next, std::memory_order_release);
}

void Mouse::GetEvent() {
    if (!exists || !enabled) return;
    const uint8_t tail = TailPtr.load(std::memory_order_relaxed);
    if (tail == HeadPtr.load(std::memory_order_acquire)) {
        event = 0;
        xcount = 0;
        ycount = 0;
        return;
    }
    const MouseEvent slot = Buffer[tail];
    TailPtr.store(uint8_t((tail + 1) % 8), std::memory_order_release);

    event = slot.event;
    button = slot.button;
    x = int16_t(slot.x);
    y = int16_t(slot.y);
    xcount = int16_t(slot.xcount);
    ycount = int16_t(slot.ycount);
    if (slot.time != 0) {
        // A press: one more in the button's run when it came within the threshold of the last
        // one (a negative difference, across midnight, counts as within).
        const int b = (event & 2) ? 0 : (event & 8) ? 1 : 2;
        MouseClick& c = Click[b];
        const int32_t since = int32_t(uint32_t(slot.time) - uint32_t(c.time));
        if (since < int32_t(clickThreshold))
            c.count = uint8_t(c.count + 1);
        else
            c.count = 1;
        c.time = slot.time;
    }
}

void Mouse::ClearEvent() {
    event = 0;
    button = 0;
    x = 0;
    y = 0;
    xcount = 0;
    ycount = 0;
}

void Mouse::ClearBuffer() {
    HeadPtr.store(0, std::memory_order_release);
    TailPtr.store(0, std::memory_order_release);
}

// Called by the driver with its registers as the driver set them; feeds the program's `mouse`.
void MouseHandler() {
    const host::Registers& r = host::handler_registers();
    mouse.Save(int16_t(r.ax), int16_t(r.bx), int16_t(r.cx), int16_t(r.dx), int16_t(r.di),
               int16_t(r.si));
}
