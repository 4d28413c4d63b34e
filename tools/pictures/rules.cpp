// SPDX-License-Identifier: MIT
#include "tools/pictures/rules.h"

#include "BOARD.H"

namespace pictures {
namespace {

// White is what a digit must be at its fill point and throughout its inside; the border colour is
// the only one that stops a fill.
constexpr int kWhite = 15, kBorder = 0;

// Counts from 1 to agree with the picture file names: index 0 gives "block 1 (title picture)",
// which is 01-title.png.
std::string block_name(int index) {
    return "block " + std::to_string(index + 1) + " (" + kBlockTable[index].what + ")";
}

std::string point(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Copies a picture to the screen, cutting off what passes the right or bottom edge. Nothing checks
// the other two edges, so `left` and `top` must not be negative. A later picture covers an earlier
// one, in `owner` as well as on the screen.
void put(std::vector<uint8_t>& screen, std::vector<int8_t>* owner, const image_block::Picture& p,
         int left, int top, int index) {
    for (int y = 0; y < p.height; ++y) {
        int sy = top + y;
        if (sy >= kScreenHeight) break;
        for (int x = 0; x < p.width; ++x) {
            int sx = left + x;
            if (sx >= kScreenWidth) break;
            screen[sy * kScreenWidth + sx] = p.pixels[static_cast<size_t>(y) * p.width + x];
            if (owner) (*owner)[sy * kScreenWidth + sx] = static_cast<int8_t>(index);
        }
    }
}

// One area of the playing screen as the game's floodfill sees it: the pixels reached from a seed
// through side-by-side neighbours that are not the border colour, inside the screen.
struct Area {
    int number = 0;            // the number whose fill point found it first
    bool tens = false;         // ... and which of its fill points
    bool escapes = false;      // reaches outside that number's click box
    int out_x = 0, out_y = 0;  // the first such pixel
    int stray = -1;            // a colour other than white inside, or -1
    int stray_x = 0, stray_y = 0;
};

// Splits the screen into areas on demand. label_ gives each pixel's index in areas_, or -1 while
// no fill has reached it, so a pixel is flooded at most once however many seeds are tried. The
// screen is held by reference: it must outlive the map and not change meanwhile.
class AreaMap {
public:
    explicit AreaMap(const std::vector<uint8_t>& screen)
        : screen_(screen), label_(screen.size(), -1) {}

    // The area holding (x, y), flooding it first if no earlier seed reached it.
    const Area& at(int x, int y, int number, bool tens, const boardcell& box) {
        // The seed's own colour is not tested here; check_board asks only about white ones. When
        // the area is already known, number, tens and box go unused and the first finder's record
        // comes back. The reference returned may dangle after the next call, because areas_ can
        // grow.
        int start = y * kScreenWidth + x;
        if (label_[start] >= 0) return areas_[label_[start]];
        int id = static_cast<int>(areas_.size());
        areas_.push_back(Area{number, tens});
        Area& area = areas_.back();
        stack_.clear();
        stack_.push_back(start);
        label_[start] = id;
        while (!stack_.empty()) {
            int at = stack_.back();
            stack_.pop_back();
            int px = at % kScreenWidth, py = at / kScreenWidth;
            // The box edges count as inside. Only the first pixel found outside is kept, in the
            // order of the fill, so it need not be the nearest. The fill goes on past the box, so
            // that every pixel joined to this area gets its label.
            if (!area.escapes &&
                (px < box.left || px > box.right || py < box.top || py > box.bottom)) {
                area.escapes = true;
                area.out_x = px;
                area.out_y = py;
            }
            // Other colours do not stop the fill, so they turn up as part of the area; the first
            // one met is noted.
            if (area.stray < 0 && screen_[at] != kWhite) {
                area.stray = screen_[at];
                area.stray_x = px;
                area.stray_y = py;
            }
            // Without the column tests, at - 1 from column 0 would land on the last column of the
            // row above.
            if (px > 0) visit(at - 1, id);
            if (px < kScreenWidth - 1) visit(at + 1, id);
            if (py > 0) visit(at - kScreenWidth, id);
            if (py < kScreenHeight - 1) visit(at + kScreenWidth, id);
        }
        return area;
    }

private:
    void visit(int at, int id) {
        if (label_[at] < 0 && screen_[at] != kBorder) {
            // Labelled when pushed, not when popped, so that a pixel with several filled
            // neighbours enters the stack only once.
            label_[at] = id;
            stack_.push_back(at);
        }
    }

    const std::vector<uint8_t>& screen_;
    std::vector<int> label_;
    std::vector<Area> areas_;
    std::vector<int> stack_;
};

// The board strip that draws number n.
int strip_of(int number) {
    // Block 0 is the title, so strips start at 1: number 20 gives 1 + 19 / 20 = 1, and 21 gives 2.
    return 1 + (number - 1) / 20;
}

// Floods from each digit's fill point on the composed screen, so digits that run together across
// the edge of two strips are found as well. Numbers go in rising order, which makes the lowest one
// the finder of a shared area.
void check_board(const Blocks& blocks, const std::vector<uint8_t>& screen,
                 std::vector<std::string>& faults) {
    AreaMap areas(screen);
    for (int n = 1; n <= 80; ++n) {
        if (!blocks.shaped[strip_of(n)]) continue;  // already reported
        const boardcell& cell = board[n - 1];
        for (int digit = 0; digit < (n >= 10 ? 2 : 1); ++digit) {
            // A one-digit number uses only the first fill point (jo, ko), and its `tens` is false.
            // From 10 up, the first point is the tens digit and (lo, mo) the units.
            bool tens = n >= 10 && digit == 0;
            int x = digit == 0 ? cell.jo : cell.lo, y = digit == 0 ? cell.ko : cell.mo;
            std::string who = "number " + std::to_string(n);
            if (n >= 10) who += tens ? ", tens digit" : ", units digit";
            who += ": fill point " + point(x, y);
            int colour = screen[y * kScreenWidth + x];
            // A seed that is not white is reported and skipped, since it may lie on the border
            // itself, where there is no inside to examine.
            if (colour != kWhite) {
                faults.push_back(who + " is not white (colour " + std::to_string(colour) + ")");
                continue;
            }
            const Area& area = areas.at(x, y, n, tens, cell);
            // True when this very fill point flooded the area, so its escape and stray colour are
            // reported once. If 7 and 8 are joined, 7 carries those lines and 8 only says that it
            // is joined to number 7.
            if (area.number == n && area.tens == tens) {
                if (area.escapes)
                    faults.push_back(who + ": the fill runs out of the click box " +
                                     point(cell.left, cell.top) + "-" +
                                     point(cell.right, cell.bottom) + " to " +
                                     point(area.out_x, area.out_y) +
                                     "; close the digit's outline with black (colour 0)");
                if (area.stray >= 0)
                    faults.push_back(who + ": the digit's inside holds colour " +
                                     std::to_string(area.stray) + " at " +
                                     point(area.stray_x, area.stray_y) +
                                     "; inside its black outline a digit must be all white");
            } else if (area.number == n) {
                faults.push_back(who +
                                 ": the tens and units digits share one inside; "
                                 "part them with black (colour 0)");
            } else {
                faults.push_back(who + ": its inside is joined to that of number " +
                                 std::to_string(area.number) +
                                 "; close every digit's outline with black (colour 0)");
            }
        }
    }
}

// Reports at most one line per text area, for the first pixel that is not red, going row by row.
void check_text_areas(const std::vector<uint8_t>& screen, const std::vector<int8_t>& owner,
                      std::vector<std::string>& faults) {
    for (const TextArea& area : kTextAreas) {
        bool found = false;
        for (int y = area.top; y <= area.bottom && !found; ++y)
            for (int x = area.left; x <= area.right && !found; ++x) {
                int at = y * kScreenWidth + x;
                if (screen[at] == kBackground) continue;
                found = true;
                // A pixel that is not red was set by put, so its owner is a real block index here,
                // not the -1 of the background.
                faults.push_back(area.what + std::string(" ") + point(area.left, area.top) + "-" +
                                 point(area.right, area.bottom) +
                                 " must stay red: " + block_name(owner[at]) + " puts colour " +
                                 std::to_string(screen[at]) + " at " + point(x, y));
            }
    }
}

}  // namespace

// A fault starts with the size, so that callers can put it after the block's name or path and " is
// ".
std::string shape_fault(int index, int width, int height) {
    // Rows take whole bytes, 8 pixels to each, so a range of widths fits one byte count: 433 and
    // 440 both give 55. A title 472 wide takes 59 bytes a row, and 59 x 120 = 7080.
    int bytes = (width + 7) / 8;
    std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    switch (kBlockTable[index].kind) {
    case Kind::title:
        if (bytes * height == 7080 && width <= kTitleMaxWidth && height <= kTitleMaxHeight)
            return "";
        return size + "; the title picture must have (W + 7) / 8 x H = 7080 with W at most " +
               "475 and H at most 360 (e.g. 472 x 120) to fit on the screen from (165, 120)";
    case Kind::strip:
        if (bytes == kStripBytes && height == kStripHeight) return "";
        return size + "; a board strip must be 84 rows high and 433 to 440 pixels wide";
    case Kind::panel:
        if (bytes == kPanelBytes && height == kPanelHeight) return "";
        return size +
               "; the side panel must be 97 rows high (y = 4 to 100, above the payoff "
               "chart) and 177 to 184 pixels wide";
    case Kind::button:
        if (width == kButtonSide && height == kButtonSide) return "";
        return size + "; a button must be 40 x 40 pixels";
    }
    return "";
}

// Block positions come from the table, not from the headers, so one bad block does not shift those
// after it. Each block adds at most one fault, and a block left out keeps its default picture with
// both flags false.
Blocks read_blocks(const uint8_t* data, size_t size, std::vector<std::string>& faults) {
    Blocks blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const Block& b = kBlockTable[i];
        // Ensures that the whole block lies within the data before any of it, header included, is
        // read.
        if (size < b.offset + b.size) {
            faults.push_back(block_name(i) + " is cut short: it takes bytes " +
                             std::to_string(b.offset) + " to " +
                             std::to_string(b.offset + b.size - 1) + " of the file");
            continue;
        }
        const uint8_t* at = data + b.offset;
        if (!image_block::header_matches(at, b.size) ||
            !image_block::decode(at, b.size, blocks.picture[i])) {
            // The header holds width and height less one, low byte first: bytes 215 and 1 make 215
            // + 256 = 471, so the width is 472.
            int w = (at[0] | at[1] << 8) + 1, h = (at[2] | at[3] << 8) + 1;
            faults.push_back(block_name(i) + ": its header gives " + std::to_string(w) + " x " +
                             std::to_string(h) + " pixels, which take " +
                             std::to_string(image_block::size_for(w, h)) + " bytes, not the " +
                             std::to_string(b.size) + " the game reads");
            continue;
        }
        // Set before the shape is judged: a present block can be unpacked, but only a shaped one
        // is drawn on a screen.
        blocks.present[i] = true;
        std::string fault = shape_fault(i, blocks.picture[i].width, blocks.picture[i].height);
        if (fault.empty())
            blocks.shaped[i] = true;
        else
            faults.push_back(block_name(i) + " is " + fault);
    }
    return blocks;
}

// Without a well-shaped title the screen is all red.
std::vector<uint8_t> title_screen(const Blocks& blocks) {
    std::vector<uint8_t> screen(kScreenWidth * kScreenHeight, kBackground);
    if (blocks.shaped[0])
        put(screen, nullptr, blocks.picture[0], kBlockTable[0].x, kBlockTable[0].y, 0);
    return screen;
}

std::vector<uint8_t> playing_screen(const Blocks& blocks, std::vector<int8_t>* owner) {
    std::vector<uint8_t> screen(kScreenWidth * kScreenHeight, kBackground);
    if (owner) owner->assign(screen.size(), -1);
    // Starts at 1 because block 0, the title, belongs to the other screen.
    for (int i = 1; i < kBlocks; ++i)
        if (blocks.shaped[i])
            put(screen, owner, blocks.picture[i], kBlockTable[i].x, kBlockTable[i].y, i);
    return screen;
}

// A wrong file size does not end the check; the blocks that can be read are still examined.
// Misshapen blocks are not drawn, so they leave red behind and cause no further faults in the text
// areas, and check_board passes over their numbers. Faults come out in the order size, blocks,
// board, text areas.
std::vector<std::string> check(const uint8_t* data, size_t size) {
    std::vector<std::string> faults;
    if (size != kFileSize)
        faults.push_back("the file is " + std::to_string(size) + " bytes; it must be exactly " +
                         std::to_string(kFileSize) + ", the 11 picture blocks one after another");
    Blocks blocks = read_blocks(data, size, faults);
    std::vector<int8_t> owner;
    std::vector<uint8_t> screen = playing_screen(blocks, &owner);
    check_board(blocks, screen, faults);
    check_text_areas(screen, owner, faults);
    return faults;
}

}  // namespace pictures
