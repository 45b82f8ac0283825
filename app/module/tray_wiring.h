#pragma once

// The window and the tray together: the tray icon follows the user's option and the desktop's
// tray, and its menu shows, hides and quits the program.

struct QbViewController;

namespace qb {

// Brings the window forward; closing it ends the program again.
void showWindow(QbViewController& view);

// The tray icon exists while the user wants it and the desktop has a tray, from now on.
void followTrayOption(QbViewController& view);

} // namespace qb
