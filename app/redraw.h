#pragma once
// the one place that decides when the window draws. a frame is wanted when something it
// shows changed since the last frame: an input (key, mouse, resize), the model's
// revision, the stylus marker by more than kVisibleMoveMm, the buttons or the arm's state,
// an operator message told since, or the moment the last frame named (a message expires,
// a capture ring fades). the window loop asks for the frame and sleeps no longer than
// until the next one falls due; the frame notes what it showed.
#include <chrono>
#include <cstdint>

#include "app/ui_state.h"

// an input may have changed anything on show
void noteInput(UiState& ui);
// whether a frame is due; armNews: the arm's samples or the link's state changed what
// the window shows
bool frameWanted(const UiState& ui, bool armNews, std::chrono::steady_clock::time_point now);
// what the frame just drawn showed; redrawBy: when the next is due although nothing
// changes (time_point::max() for never)
void noteFrameDrawn(UiState& ui, std::uint64_t newestMessage,
                    std::chrono::steady_clock::time_point redrawBy);
// how long the loop may sleep before a frame falls due: 0 to longestMs
int msUntilFrameDue(const UiState& ui, std::chrono::steady_clock::time_point now, int longestMs);
