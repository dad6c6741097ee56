/*
 * Paints the host's notes screen with filled rectangles sized from the target's pixel size: a
 * paper background, a header bar, then alternating row bands that each carry a shorter bar.
 */
#include "NotesScene.hpp"

#include <algorithm>

namespace {

void fill(SDL_Renderer* renderer, SDL_Color color, SDL_Rect rect) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer, &rect);
}

}  // namespace

void NotesScene::draw(SDL_Renderer* renderer, int width, int height) {
    fill(renderer, kPaper, {0, 0, width, height});
    // The header is at least 48 pixels tall, otherwise a ninth of the height; a height of 844
    // gives 93.
    const int header = std::max(48, height / 9);
    fill(renderer, kHeader, {0, 0, width, header});
    // The note rows: alternating bands with a darker "title" bar in each, like a list of notes.
    const int row = std::max(40, height / 12);
    const int margin = std::max(8, width / 24);
    int index = 0;
    // Rows are spaced by their height plus half the margin, and a row that would cross the bottom
    // edge is not drawn.
    for (int y = header + margin; y + row <= height; y += row + margin / 2, ++index) {
        const SDL_Color band = index % 2 == 0 ? kRowA : kRowB;
        fill(renderer, band, {margin, y, width - 2 * margin, row});
        // The inner bar's width cycles through 3/6, 4/6 and 5/6 of the inner width as the index
        // rises.
        fill(renderer, kHeader, {margin * 2, y + row / 3, (width - 4 * margin) * (3 + index % 3) / 6, row / 6});
    }
}
