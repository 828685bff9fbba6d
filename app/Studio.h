// `vokrec studio`: the studio window over a folder and a prompt script.
#pragma once

// The process exit code: 0 when the window was closed, 2 on bad arguments,
// 3 without a capture device that records the format, or when the folder is
// in use by another recording session.
int RunStudio(int argc, char** argv);
