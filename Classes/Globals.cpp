/*
 * Defines the shared scene state and restores its start values; a variable added here needs a line
 * in the reset too.
 */
#include "Globals.h"

int Level_No = 1;
int music = 1;
bool isIphone5 = false;
int I5_Width = 0;
bool isMainScreen = false;
bool isMultiLanguagePopupOpen = false;
int CurrentLanguageIndex = 13;
float ScalePixels = 100.0f;

void resetGlobals() {
  Level_No = 1;
  music = 1;
  isIphone5 = false;
  I5_Width = 0;
  isMainScreen = false;
  isMultiLanguagePopupOpen = false;
  CurrentLanguageIndex = 13;
  ScalePixels = 100.0f;
}
