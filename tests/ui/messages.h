/*
 * Holds texts that tests compare character for character, so spelling and spacing must stay
 * exactly as the window shows them; being inline, the constants can be included by several test
 * files without clashing when linked.
 */
#pragma once

#include <QString>

// The File commands' messages and questions, as the window tests expect them.
inline const QString kSaved = "file saved successfully";
inline const QString kSaveFailed = "failed to save file";
inline const QString kSaveAsFailed = "Failure on saving";
inline const QString kOverwrite = "File already exists overwrite?";
inline const QString kCannotOverwrite =
    "cann't overwrite file ,check if it's readonly or unreachable";
inline const QString kUnsaved = "There are translations that have not been saved. Save them?";
inline const QString kUnstored = "This translation was changed but not stored. Store it?";
inline const QString kChanged = "The file has changed on disk since it was opened. Overwrite it?";
