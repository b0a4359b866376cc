#pragma once
// The program's fixed notice texts: the main dialog's idle line and the two texts of
// the About box. Each is unscrambled in place the first time it is asked for; a "|" in
// it is shown as a line break.
const char* idle_line_text();
const char* about_line_text();
const char* about_body_text();
