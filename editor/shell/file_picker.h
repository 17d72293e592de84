// The file picker: a modal list of the texture, map or object files of one folder, with a
// preview of the highlighted entry.
#pragma once

#include <string>
#include <vector>

#include "platform/arrays.h"
#include "platform/platform.h"

// A cause whose box has been shown for an entry of the listing.
struct PickerFault {
  std::string Entry;
  int Number = 0;
};

// Everything one PickFile call works with, kept between its frames.
struct PickerState {
  std::string Kind;           // accepted endings, three characters each, in group order
  std::string Title;
  std::string Folder;         // the folder listed, under the current directory
  std::string PreviewPrefix;  // "" for objects: no preview
  bool ListFailed = false;    // the folder could not be made, entered or listed
  Array1<std::string> FolderNames;
  Array1<std::string> PickList;
  int PickSelected = 0, PickFirst = 0, PickLast = 0;
  float ThumbStep = 0, ThumbY = 0, DragAnchorY = 0;
  int WheelSum = 0;
  bool MouseSeen = false, ButtonHeld = false;
  std::string FrameKey;
  std::string Result;
  // The preview of the highlighted entry, made once for it and made again only when the
  // highlight moves to another entry or its file changes.
  int PreviewIndex = -1;
  std::string PreviewPath;
  std::string PreviewHostPath;
  FileStamp PreviewStamp;
  Handle PreviewImage = 0;
  bool PreviewRefused = false;  // a map file with a wrong header: its line is printed again
  bool PreviewFresh = false;    // made in this frame
  // Every entry's causes of failing that its box has named, for as long as the listing
  // stands: the highlight passing again, or Enter, opens it again without another box.
  std::vector<PickerFault> Faults;
};

// The modal picker for `kind` ("JPGBMPGIFPNG", "MAP" or "OBJ"): the full path of the chosen
// file, or "" when it was left without one. Returns once the left button is up; the current
// directory is the one it started in.
std::string PickFile(const std::string& kind);

// The picker's pieces, for its own loop and for measuring one frame apart from it.
// Opening: the panel, the listing and the backdrop in page 1; false for a kind it does not know.
bool PickerOpen(PickerState& s, const std::string& kind);
// One frame, drawn and not presented: true when the picker is finished, its answer in Result.
bool PickerFrame(PickerState& s);
// Lets go of what the picker still holds.
void PickerClose(PickerState& s);

// The names of `folder` (under the current directory, made when missing) in listing order,
// followed by one empty entry; false when the folder could not be made, entered or read.
// Nothing is written into it. The current directory is the same afterwards in every case.
bool ListFolder(const std::string& folder, Array1<std::string>& names);
// The names whose last three characters (a to z made capitals) are one of the endings of
// `kind`, grouped in the order of the endings; one empty entry after fewer than two names.
void BuildPickList(const std::string& kind, const Array1<std::string>& names,
                   Array1<std::string>& list);
// An open of the listed entry `entry` begins: its boxes wait for EntryOpenEnd, which shows
// each naming the entry. Answers where the error log stands, for EntryOpenEnd.
size_t EntryOpenBegin(const std::string& entry);
// The open has ended: each cause it met is shown once for its entry while the listing stands,
// a cause shown for the entry before is not shown again.
void EntryOpenEnd(PickerState& s, const std::string& entry, size_t errors_before);
// Draws the highlighted entry's preview into the preview frame, making it first when needed.
void PreviewDraw(PickerState& s, int index);
void PreviewFree(PickerState& s);
