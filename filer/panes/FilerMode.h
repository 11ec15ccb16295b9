// The filer's mode: the one-pane filer (the folder tree beside the file list)
// or the two-pane filer. Only the start and the panes' toggle change it.
#pragma once

enum FilerMode : short { kOnePane = 1, kTwoPanes = 2 };
