#ifndef NATALBOX_CONFIG_CONFIG_EDITOR_H_
#define NATALBOX_CONFIG_CONFIG_EDITOR_H_

#include "support/console.h"
#include "support/host/file_system.h"

void DrawBackground(Console& console);
// Runs the menu until Esc and saves the five settings.
void ConfigEditor(Console& console, FileSystem& fs);

#endif  // NATALBOX_CONFIG_CONFIG_EDITOR_H_
