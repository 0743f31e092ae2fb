#ifndef NATALBOX_CONFIG_CONFIG_EDITOR_H_
#define NATALBOX_CONFIG_CONFIG_EDITOR_H_

#include "config/config_file.h"

void DrawBackground();
// Runs the menu until Esc, saves the five settings and ends the program.
[[noreturn]] void ConfigEditor(Config& config);

#endif  // NATALBOX_CONFIG_CONFIG_EDITOR_H_
