// Pieces every box of the document dialog shares.
#pragma once

#include <string>

#include "platform/platform.h"

// The box at (398, 343)-(624, 424) in `fill`, outlined twice in white.
void DialogBoxDraw(Color fill);

// One button of a question box: where its faces go and the open rectangle that it answers to.
struct QuestionButton {
  int FaceX = 0, FaceY = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int Entry = 0;               // the ToolButtons entry whose faces it shows
  bool FinishesPass = false;   // the pass goes on (and is shown) after it is chosen
};

// Runs a finished box (the screen as it stands) until one of its buttons is clicked: 1 for
// `first`, 2 for `second` (when `buttons` is 2). Returns once the left button is up.
int QuestionLoop(const QuestionButton& first, const QuestionButton& second, int buttons);

// The "Save MAP as:" entry over the box drawn by the caller's mode, up to a saved map: true
// once the map is saved (or there was nothing to save), false when it was left through No.
// A save that fails keeps the entry open with the typed name.
bool NameEntry(const std::string& title);

// SaveMap, and when there was no loaded texture to save, the "Map is empty!" notice over the
// screen as it stands: true once the map is saved.
bool SaveMapOrNotice(std::string& name);

// What the typed name may hold: printable characters that keep the file inside the map folder.
bool NameCharacterAllowed(int code);
// A name that may be saved: not empty and not made only of dots.
bool NameAcceptable(const std::string& name);
// The file name to save under: `base` + ".MAP", or, while any entry of that name stands in
// the map folder in any letter case (a map, a link, a folder), `base` followed by " 1", " 2",
// ... before ".MAP".
std::string MapFileNameFor(const std::string& base);
// The name entry's turning cursor at `now` (seconds since midnight): a new character for
// the time since `start`, and a new start once a turn is over. A turn that runs past
// midnight goes on turning.
void CursorTurn(std::string& cursor, float& start, float now);
