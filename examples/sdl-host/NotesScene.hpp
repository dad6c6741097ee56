#pragma once
#include <SDL.h>

// The host's own screen, drawn by SDL's renderer and not by the agent's toolkit: a header bar and a list of note
// rows in the host's colours. The colours are fixed so a test can find them in the agent's captures.
class NotesScene {
public:
    static constexpr SDL_Color kHeader{0xC0, 0x30, 0x8A, 0xFF};   // magenta bar
    static constexpr SDL_Color kRowA{0xFF, 0xF4, 0xD6, 0xFF};     // cream rows
    static constexpr SDL_Color kRowB{0x2E, 0x9C, 0x8F, 0xFF};     // teal rows
    static constexpr SDL_Color kPaper{0xFA, 0xFA, 0xF7, 0xFF};

    // Draws the scene over the renderer's whole target of `width` x `height` pixels.
    static void draw(SDL_Renderer* renderer, int width, int height);
};
