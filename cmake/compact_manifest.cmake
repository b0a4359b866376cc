# Writes the manifest IN to OUT without its comments and without the line breaks and
# indentation between its elements: what Windows reads of it, in about 500 bytes fewer.
# An XML comment cannot contain "--", so each one ends at the first "-->" after it.
file(READ "${IN}" text)
string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" text "${text}")
string(REGEX REPLACE "\n[ \t]*" "" text "${text}")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
