#pragma once

// Readies the process for the file layer; call once at start, before any
// file is written. It ignores SIGXFSZ, so that a write past the file-size
// limit (ulimit -f) fails with EFBIG and is reported like a full disk,
// instead of ending the program with every unsaved translation.
void PrepareProcess();
