// SPDX-License-Identifier: MIT
// Lumora: pick 1 to 10 of 80 numbers, put in coins, press PLAY; 20 numbers are drawn and the
// catches pay from the table below.
//
// The board keeps its state in the picture: the colour inside a number's digits says whether it
// is free (15), picked (9), drawn (7) or hit (12), and every decision reads it back with
// getpixel. Texts are taken off the screen by drawing them again in the background red (4).

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "BOARD.H"
#include "CUTIL/MOUSE.H"
#include "KENO.H"
#include "KENODAT.H"
#include "graphics/alloc.h"
#include "graphics/conio.h"
#include "graphics/dos.h"
#include "graphics/graphics.h"
#include "formats/image_block.h"
#include "graphics/runtime.h"
#include "sound/BLASTER.H"

Mouse mouse;

int32_t money = 100;
int16_t bet = 0;
int16_t hm = 0;
int16_t hits = 0;
int32_t win = 0;
int16_t st = 0;
int16_t onoroff = 0;
int16_t regu = 1;
int16_t sbhere = 1;
int16_t pkd[20];
int16_t smo[10];
int16_t howmany = 0;
int16_t tp = 0;
int16_t oldhits = 0;
int16_t nona = 0, nonb = 0, nonc = 0, nond = 0, none = 0, nonf = 0;
int driver = 9, mode = 2;
int handle;
sbvoc_type ht, ms, ck, wn;

// Image buffers, one per block size of KENO.DAT; they live only while start-up reads the file.
// Kept to this file: a global named pow would stand in for the maths library's function in
// every shared library that calls it.
static unsigned char* mow;  // title
static unsigned char* wow;  // board strip
static unsigned char* tow;  // side panel
static unsigned char* pow;  // push button

// clang-format off
const int32_t paytable[11][11] = {
    //  0  1   2   3    4    5     6     7      8      9     10 hits
    {0, 0, 0,  0, 0,   0,   0,    0,    0,     0,     0},    // no picks
    {0, 3, 0,  0, 0,   0,   0,    0,    0,     0,     0},    // 1 pick
    {0, 0, 12, 0, 0,   0,   0,    0,    0,     0,     0},    // 2
    {0, 0, 1,  42, 0,  0,   0,    0,    0,     0,     0},    // 3
    {0, 0, 1,  4, 112, 0,   0,    0,    0,     0,     0},    // 4
    {0, 0, 0,  1, 25,  500, 0,    0,    0,     0,     0},    // 5
    {0, 0, 0,  1, 4,   88,  1480, 0,    0,     0,     0},    // 6
    {0, 0, 0,  0, 1,   20,  400,  7000, 0,     0,     0},    // 7
    {0, 0, 0,  0, 0,   9,   92,   1480, 18000, 0,     0},    // 8
    {0, 0, 0,  0, 0,   4,   44,   300,  4000,  20000, 0},    // 9
    {0, 0, 0,  0, 0,   2,   20,   132,  960,   3800,  25000}, // 10
};
// clang-format on

// The payoff chart's line width and title position for each pick count.
static const int chartwidth[11] = {0, 16, 17, 17, 17, 17, 17, 18, 18, 19, 19};
static const int charttitle[11] = {0, 485, 485, 485, 485, 485, 485, 490, 485, 495, 495};

static const char* const digit[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// ---- Sounds -------------------------------------------------------------------------------------

static void tone(unsigned hz, unsigned ms_) {
    sound(hz);
    delay(ms_);
    nosound();
}

// ---- Marking a number ---------------------------------------------------------------------------

// Sounds a marking cue: the voice when the card is in use, else the speaker tone.
static void cue(sbvoc_type voice, unsigned hz, unsigned length) {
    if (sbhere == 0)
        tone(hz, length);
    else
        play_cue(voice);
}

static void boardfull() {
    sound(300);
    delay(50);
    sound(200);
    delay(50);
    sound(100);
    delay(50);
    nosound();
}

// A change of a cell's colour: its first fill point and, for numbers 10 to 80 (`both`), the
// second one.
static void fillcell(int colour, int jo, int ko, bool both, int lo, int mo) {
    setfillstyle(1, colour);
    floodfill(jo, ko, 0);
    if (both) floodfill(lo, mo, 0);
}

// Both forms of changeone: the cell's state is read at its first fill point.
static void changecell(int jo, int ko, bool both, int lo, int mo) {
    mouse.Hide();
    unsigned c = getpixel(jo, ko);
    if (c == 15 && onoroff == 0 && hm == 10)  // board full
        boardfull();
    if (c == 15 && onoroff == 0 && hm < 10) {  // pick
        fillcell(9, jo, ko, both, lo, mo);
        hm++;
        cue(ht, 500, 50);
        delay(250);
    }
    if (c == 15 && onoroff == 1) {  // miss
        fillcell(7, jo, ko, both, lo, mo);
        cue(ms, 100, 25);
        delay(250);
    }
    if (c == 9 && onoroff == 0) {  // unpick
        fillcell(15, jo, ko, both, lo, mo);
        hm--;
        cue(ms, 100, 50);
        delay(250);
    }
    if (c == 9 && onoroff == 1) {  // hit
        fillcell(12, jo, ko, both, lo, mo);
        cue(ht, 500, 25);
        delay(250);
        hits++;
    }
    mouse.Show();
}

void changeone(int jo, int ko) {
    changecell(jo, ko, false, 0, 0);
}

void changeone(int jo, int ko, int lo, int mo) {
    changecell(jo, ko, true, lo, mo);
}

// Marks number n (1 to 80) at its fill points.
static void mark(int n) {
    const boardcell& b = board[n - 1];
    if (n < 10)
        changeone(b.jo, b.ko);
    else
        changeone(b.jo, b.ko, b.lo, b.mo);
}

// ---- The board as a whole -----------------------------------------------------------------------

void scan() {
    tp = 0;
    mouse.Hide();
    for (int n = 1; n <= 80; n++)
        if (getpixel(board[n - 1].jo, board[n - 1].ko) == 9) tp++;
    chart(regu, 4);
    chart(tp, 15);
    regu = tp;
    mouse.Show();
}

void clear() {
    mouse.Hide();
    setfillstyle(1, 15);
    for (int n = 1; n <= 80; n++) {
        floodfill(board[n - 1].jo, board[n - 1].ko, 0);
        if (n >= 10) floodfill(board[n - 1].lo, board[n - 1].mo, 0);
    }
    tp = 0;
    hm = 0;
    chart(regu, 4);
    mouse.Show();
}

void redo() {
    mouse.Disable();
    for (int i = 0; i < 10; i++)
        if (smo[i] >= 1 && smo[i] <= 80) mark(smo[i]);
    mouse.Enable();
    mouse.Show();
    hm = howmany;
}

// ---- Pay table and payoff chart -----------------------------------------------------------------

void figurewin() {
    if (hm < 0 || hm > 10 || hits < 0 || hits > 10) return;
    int32_t m = paytable[hm][hits];
    if (m != 0) win = int32_t(bet) * m;
}

void chart(int vcx, int der) {
    setcolor(der);
    if (vcx < 1 || vcx > 10) return;
    outtextxy(charttitle[vcx], 105, "P A Y O F F S");
    int y = 115;
    char text[32];
    for (int h = 1; h <= vcx; h++) {
        int32_t m = paytable[vcx][h];
        if (m == 0) continue;
        std::snprintf(text, sizeof text, "%d of %d=", h, vcx);
        outtextxy(470, y, text);
        y += 10;
        for (int c = 1; c <= 5; c++) {
            char amount[16];
            int length = std::snprintf(amount, sizeof amount, "$%ld.00", long(c) * m);
            int blanks = chartwidth[vcx] - 9 - length;
            std::snprintf(text, sizeof text, "%d %s%*s%s", c, c == 1 ? "coin  -" : "coins -",
                          blanks > 0 ? blanks : 0, "", amount);
            outtextxy(470, y, text);
            y += 10;
        }
    }
}

// ---- Readouts -----------------------------------------------------------------------------------

void showcoins(int kij) {
    mouse.Hide();
    setcolor(kij);
    outtextxy(8, 362, "COINS IN:");
    outtextxy(83, 362, digit[bet]);
    mouse.Show();
}

// The hit count at (420, 375): one digit, and "10" over two places once all ten picks are hit.
static void drawhits(int count) {
    if (count == 10) {
        outtextxy(420, 375, "1");
        outtextxy(428, 375, "0");
    } else if (count >= 0 && count <= 9) {
        outtextxy(420, 375, digit[count]);
    }
}

void showhitsnot() {
    mouse.Hide();
    setcolor(4);
    drawhits(oldhits);
    mouse.Show();
}

void showhits() {
    mouse.Hide();
    showhitsnot();
    setcolor(15);
    drawhits(hits);
    oldhits = hits;
    mouse.Show();
}

void showmoney() {
    uint32_t m = money < 0 ? 0u - uint32_t(money) : uint32_t(money);
    int16_t mona = int16_t(m / 100000);
    int16_t monb = int16_t(m / 10000 % 10);
    int16_t monc = int16_t(m / 1000 % 10);
    int16_t mond = int16_t(m / 100 % 10);
    int16_t mone = int16_t(m / 10 % 10);
    int16_t monf = int16_t(m % 10);
    if (money >= 0) setcolor(15);
    if (money < 0) {
        setcolor(0);
        outtextxy(75, 375, "-");
    }
    outtextxy(8, 375, "CREDITS: ");
    if (money >= 0 && mona >= 0 && mona <= 9) {
        outtextxy(75, 375, digit[mona]);
        nona = mona;
    }
    outtextxy(85, 375, digit[monb]);
    nonb = monb;
    outtextxy(95, 375, digit[monc]);
    nonc = monc;
    outtextxy(105, 375, digit[mond]);
    nond = mond;
    outtextxy(115, 375, digit[mone]);
    none = mone;
    outtextxy(125, 375, digit[monf]);
    nonf = monf;
}

void showmoneynot() {
    mouse.Hide();
    setcolor(4);
    if (money < 0) outtextxy(75, 375, "-");
    outtextxy(75, 375, digit[nona]);
    outtextxy(85, 375, digit[nonb]);
    outtextxy(95, 375, digit[nonc]);
    outtextxy(105, 375, digit[nond]);
    outtextxy(115, 375, digit[none]);
    outtextxy(125, 375, digit[nonf]);
    mouse.Show();
}

// ---- Win readout and button animation ----------------------------------------------------------

void showwin(int tru) {
    int pona = int(win / 100000);
    int ponb = int(win / 10000 % 10);
    int ponc = int(win / 1000 % 10);
    int pond = int(win / 100 % 10);
    int pone = int(win / 10 % 10);
    int ponf = int(win % 10);
    if (tru == 0) setcolor(15);
    if (tru == 1) setcolor(4);
    outtextxy(185, 375, "WIN:");
    outtextxy(225, 375, digit[pona]);
    outtextxy(235, 375, digit[ponb]);
    outtextxy(245, 375, digit[ponc]);
    outtextxy(255, 375, digit[pond]);
    outtextxy(265, 375, digit[pone]);
    outtextxy(275, 375, digit[ponf]);
    if (tru == 0 && sbhere == 0) {
        // Five beeps; the gaps hold a tone too high to hear rather than silence.
        for (int beep = 0; beep < 4; beep++) {
            sound(1000);
            delay(100);
            sound(32000);
            delay(20);
        }
        sound(1000);
        delay(100);
        nosound();
    }
    if (tru == 0 && sbhere == 1) play_cue_spin(wn);
}

void buttonpush(int x1, int y1) {
    mouse.Hide();
    if (sbhere == 0) tone(1000, 10);
    setcolor(0);
    line(x1 + 2, y1 + 3, x1 + 2, y1 + 36);
    line(x1 + 3, y1 + 2, x1 + 36, y1 + 2);
    setcolor(15);
    line(x1 + 37, y1 + 3, x1 + 37, y1 + 36);
    line(x1 + 3, y1 + 37, x1 + 37, y1 + 37);
    if (sbhere == 0) {
        delay(250);
        tone(500, 10);
    }
    if (sbhere == 1) play_cue(ck);
    delay(250);
    setcolor(15);
    line(x1 + 2, y1 + 3, x1 + 2, y1 + 36);
    line(x1 + 3, y1 + 2, x1 + 36, y1 + 2);
    setcolor(8);
    line(x1 + 37, y1 + 3, x1 + 37, y1 + 36);
    line(x1 + 3, y1 + 37, x1 + 37, y1 + 37);
    mouse.Show();
}

// ---- Playing a game -----------------------------------------------------------------------------

void randomize() {
    dos::srand(unsigned(dos::time(nullptr)) & 0xFFFFu);
}

int random(int n) {
    return int(int32_t(dos::rand()) * n / 32768);
}

void draw() {
    for (int i = 0; i < 20; i++) {
        bool again;
        do {
            pkd[i] = int16_t(random(80) + 1);
            again = false;
            for (int j = 0; j < i; j++)
                if (pkd[j] == pkd[i]) again = true;
        } while (again);
    }
}

void scanpick() {
    howmany = 0;
    for (int i = 0; i < 10; i++) smo[i] = 0;
    mouse.Hide();
    for (int n = 1; n <= 80; n++)
        if (getpixel(board[n - 1].jo, board[n - 1].ko) == 9 && howmany < 10) {
            smo[howmany] = int16_t(n);
            howmany++;
        }
    mouse.Show();
}

void play() {
    mouse.Disable();
    scanpick();
    delay(250);
    setcolor(15);
    outtextxy(375, 375, "HITS:");
    for (int i = 0; i < 20; i++) pkd[i] = 0;
    randomize();
    onoroff = 1;
    draw();
    for (int i = 0; i < 20; i++) {
        mark(pkd[i]);
        showhits();
        figurewin();
    }
    if (win > 0) showwin(0);
    if (win > 0) {
        showmoneynot();
        money += win;
        showmoney();
    }
    delay(3000);
    showwin(1);
    clear();
    setcolor(4);
    outtextxy(375, 375, "HITS:");
    showhitsnot();
    onoroff = 0;
    mouse.Enable();
    mouse.Show();
    mouse.Move(240, 390);
}

// ---- Push buttons and the prompt line -----------------------------------------------------------

static const char selectprompt[] = "Select 1 to 10 numbers, then insert coins.";
static const char playprompt[] = "Click on \"PLAY\" to start the game.";

static void prompt(int colour, int x, const char* text) {
    setcolor(colour);
    outtextxy(x, 347, text);
}

static void playbutton() {
    st = 1;
    buttonpush(8, 430);
    mouse.Hide();
    prompt(4, 75, playprompt);
    mouse.Show();
}

// The prompt change of the coin and max-bet buttons.
static void coinprompt() {
    mouse.Hide();
    prompt(4, 60, selectprompt);
    prompt(15, 75, playprompt);
    mouse.Show();
}

static void coinbutton() {
    coinprompt();
    showcoins(4);
    money -= 1;
    bet++;
    showmoneynot();
    showmoney();
    showcoins(15);
    buttonpush(108, 430);
}

static void maxbetbutton() {
    coinprompt();
    showcoins(4);
    money -= int32_t(5 - bet);
    bet = 5;
    showmoneynot();
    showmoney();
    showcoins(15);
    buttonpush(208, 430);
}

static void erasebutton() {
    buttonpush(308, 430);
    clear();
    redo();
    chart(regu, 4);
    chart(hm, 15);
    regu = hm;
}

// Runs the game once PLAY has been accepted, then readies the next one.
static void gamestep() {
    if (st == 0) return;
    play();
    st = 0;
    hm = 0;
    showcoins(4);
    bet = 0;
    hits = 0;
    win = 0;
    mouse.Hide();
    prompt(15, 60, selectprompt);
    mouse.Show();
    showcoins(15);
}

// ---- Start-up and shut-down ---------------------------------------------------------------------

static void shutdown() {
    closegraph();
    textmode(-1);
    if (sbhere == 1) uninstall_drv();
    std::exit(0);
}

// Ends start-up over KENO.DAT: back to text mode, one line on the error stream, status 4.
[[gnu::format(printf, 2, 3)]] static void datfail(int ingraphics, const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): the analyser loses va_start here
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (ingraphics) {
        closegraph();
        textmode(-1);
    }
    if (sbhere == 1) uninstall_drv();
    std::fflush(stdout);
    std::fputs(message, stderr);
    std::exit(4);
}

static const char reinstall[] = "reinstall the game or rebuild its data";

static unsigned char* datbuffer(unsigned size, int ingraphics) {
    auto* buffer = static_cast<unsigned char*>(farmalloc(size));
    if (buffer == nullptr)
        datfail(ingraphics,
                "lumora: not enough memory to read KENO.DAT (%u bytes wanted); close "
                "other programs and try again\n",
                size);
    return buffer;
}

void readblock(unsigned char* buffer, unsigned size, int block) {
    unsigned got = 0;
    while (got < size) {
        ssize_t n = read(handle, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            datfail(1, "lumora: KENO.DAT cannot be read (block %d of 11: %s); %s\n", block,
                    std::strerror(errno), reinstall);
        if (n == 0)
            datfail(1, "lumora: KENO.DAT is too short (block %d of 11 has %u of %u bytes); %s\n",
                    block, got, size, reinstall);
        got += unsigned(n);
    }
    if (!image_block::header_matches(buffer, size)) {
        unsigned w = (buffer[0] | buffer[1] << 8) + 1u;
        unsigned h = (buffer[2] | buffer[3] << 8) + 1u;
        datfail(1,
                "lumora: KENO.DAT is damaged (block %d of 11 is %u bytes but its header says %u "
                "x %u pixels); %s\n",
                block, size, w, h, reinstall);
    }
}

static void blackout() {
    for (int i = 1; i <= 15; i++) setpalette(i, 0);
}

static void redscreen() {
    setfillstyle(1, 4);
    floodfill(1, 1, 15);
}

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--paytable") == 0) {
            printpaytable();
            return 0;
        }

    // Sound: the card's voice driver and the four voices, or the PC speaker.
    if (load_drv() != 0) {
        std::fputs("\nSound Blaster not detected.", stdout);
        sbhere = 0;
    }
    if (sbhere == 1) {
        if (init_drv() != 0) {
            std::fputs(
                "\nError locating CT-VOICE.DRV.\nPlease place a copy in \"Lumora\"'s "
                "directory.",
                stdout);
            uninstall_drv();
            std::exit(1);
        }
        set_status(&voice_stat);
        if (load_snd("KNODATA4.DAT", &wn) != 0 || load_snd("KNODATA2.DAT", &ht) != 0 ||
            load_snd("KNODATA3.DAT", &ms) != 0 || load_snd("KNODATA1.DAT", &ck) != 0) {
            std::fputs("\nError loading sound file.", stdout);
            uninstall_drv();
            std::exit(1);
        }
    }

    mow = datbuffer(titlesize, 0);

    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        // The graphics layer has said why on the error stream.
        if (sbhere == 1) uninstall_drv();
        std::exit(5);
    }
    palettetype palette;
    getpalette(&palette);

    // Title screen, built in the dark.
    blackout();
    handle = dos::open("KENO.DAT", O_RDONLY);
    if (handle < 0)
        datfail(1, "lumora: cannot open KENO.DAT (%s); %s\n", std::strerror(errno), reinstall);
    readblock(mow, titlesize, 1);
    redscreen();
    putimage(kenodat[titleblock].x, kenodat[titleblock].y, mow, 0);
    setallpalette(&palette);
    farfree(mow);
    mow = nullptr;
    wow = datbuffer(stripsize, 1);
    tow = datbuffer(panelsize, 1);
    pow = datbuffer(buttonsize, 1);
    getch();

    // Playing screen: board strips, side panel, and the buttons, which the file holds in the
    // order PLAY, quit, coin, max bet, erase.
    cleardevice();
    blackout();
    redscreen();
    for (int i = 0; i < 4; i++) {
        readblock(wow, stripsize, 2 + i);
        putimage(kenodat[stripblock + i].x, kenodat[stripblock + i].y, wow, 0);
    }
    readblock(tow, panelsize, 6);
    putimage(kenodat[panelblock].x, kenodat[panelblock].y, tow, 0);
    for (int i = 0; i < 5; i++) {
        readblock(pow, buttonsize, 7 + i);
        putimage(kenodat[playblock + i].x, kenodat[playblock + i].y, pow, 0);
    }
    close(handle);
    farfree(wow);
    farfree(tow);
    farfree(pow);
    wow = tow = pow = nullptr;
    setallpalette(&palette);

    showmoneynot();
    showmoney();

    if (mouse.Exists() == 0) {
        closegraph();
        textmode(-1);
        std::fputs("Mouse Required for Lumora\n", stdout);
        if (sbhere == 1) uninstall_drv();
        std::fflush(stdout);
        dos::abort();
    }
    mouse.yLimit(0, 479);

    prompt(15, 60, selectprompt);
    showcoins(15);
    mouse.Enable();
    mouse.Move(240, 390);
    mouse.Show();

    // The main input loop: keys are thrown away; a press is offered to every target in turn.
    for (;;) {
        if (kbhit()) getch();
        if (mouse.Pressed(0) != 0) {
            if (kbhit()) getch();
            for (int n = 1; n <= 80; n++) {
                const boardcell& b = board[n - 1];
                if (mouse.InBox(b.left, b.top, b.right, b.bottom)) {
                    mark(n);
                    scan();
                }
            }
            if (mouse.InBox(8, 430, 47, 469) && hm >= 1 && bet >= 1) playbutton();
            if (mouse.InBox(408, 430, 447, 469)) {
                buttonpush(408, 430);
                shutdown();
            }
            if (mouse.InBox(108, 430, 147, 469) && bet < 5 && hm > 0) coinbutton();
            if (mouse.InBox(208, 430, 247, 469) && bet < 5 && hm > 0) maxbetbutton();
            if (mouse.InBox(308, 430, 347, 469)) erasebutton();
            if (kbhit()) getch();
        }
        gamestep();
    }
}
