#pragma once

// Process entry of fv: single-instance rule, application set-up, main window, message loop.
int runFolivo(int argc, char* argv[]);
