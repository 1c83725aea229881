// The program's resources: dialog templates, menus, accelerators, strings and the
// pictures of res/norvanta.qrc.
#pragma once

// Makes every resource of res/ known to the window layer. The program's main calls
// it, and so does every test program that shows a window of the program, before the
// first window is made; later calls do nothing.
void RegisterResources();
