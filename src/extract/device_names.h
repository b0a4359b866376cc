#pragma once
// Names that Windows takes for devices rather than files.

// True when some "/"-separated component of name is a device name as Windows reads it:
// NUL, AUX, CON, PRN, COM1 to COM9, LPT1 to LPT9 (also with the superscript digits 1, 2
// and 3, U+00B9, U+00B2 and U+00B3, which Windows counts too), CONIN$ and CONOUT$, in any
// case, whatever follows the first "." (any extension), and with the blanks before it
// ignored, because Windows strips trailing dots and blanks from a name. A file created
// under such a name opens the device instead ("nul.txt" writes nowhere, "sub/COM1.log"
// writes to the serial port) while the run reports the member as extracted.
bool names_windows_device(const char* name);
