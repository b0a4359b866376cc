/* Added to the linker's default script for qvsfx.exe: the unwind tables that the
   run-time's prebuilt objects bring are dropped. Nothing in the program unwinds (no
   exceptions, and without the start-up object nothing registers the tables). */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
