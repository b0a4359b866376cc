# Puts the Windows self-extractor STUB beside the native qvsfx-make (BESIDE), replacing
# an older copy; says so when the Windows build has not made it yet.
if(EXISTS "${STUB}")
  file(COPY_FILE "${STUB}" "${BESIDE}" ONLY_IF_DIFFERENT)
else()
  message(STATUS "no ${STUB} yet: this qvsfx-make has no default stub until the win32 preset is built "
                 "(scripts/build.sh win32) and this tree is built again")
endif()
