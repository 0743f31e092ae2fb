#ifndef NATALBOX_CONFIG_CONFIG_EDITOR_H_
#define NATALBOX_CONFIG_CONFIG_EDITOR_H_

#include "host/file_system.h"
#include "support/console.h"

void DrawBackground(Console& console);
// Runs the menu until Esc and saves the five settings.
void ConfigEditor(Console& console, FileSystem& fs);

#endif  // NATALBOX_CONFIG_CONFIG_EDITOR_H_
