#pragma once
// Process-wide state the scenes share. Everything runs on the game thread, so nothing is locked.

extern int Level_No;                    // site number of the last activity opened (1..6), 1 at start
extern int music;                       // 1 while the background music is on
extern bool isIphone5;                  // the window is one of the tall-phone classes
extern int I5_Width;                    // 44 on the tall-phone classes, else 0
extern bool isMainScreen;               // the title screen shows
extern bool isMultiLanguagePopupOpen;   // the language popup is open
extern int CurrentLanguageIndex;        // 0..10 once the title settled it, 13 at start
extern float ScalePixels;               // last ScaleMyView value plus one, 100 at start

// Puts every value above back to its start value (tests run many launches in one process).
void resetGlobals();
