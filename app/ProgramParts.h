// The program's composition: what the core's hooks run in this program. main and
// the tests of the whole program install them before the application starts.
#pragma once

// The readers, writers and engines of each job code.
void InstallJobTables();
// The filer's main dialog as the application's main window.
void InstallMainWindow();
// Both.
void InstallProgramParts();
