# Installs the public headers: those the ROOTS include, directly or through each other, and no other, so private
# headers (detail/, internal/, the ones that wrap cairo, pango, curl or libav) stay in the source tree.
# A public header that includes a third-party header other than the standard library and nlohmann's JSON stops
# the install: a host could not compile it without that library's development files.
# Run at install time: include() with INCLUDE_ROOT (the folder holding velk/), ROOTS (paths below it) and DESTINATION.
set(velk_pending ${ROOTS})
set(velk_public)
while(velk_pending)
  list(POP_FRONT velk_pending header)
  list(FIND velk_public ${header} seen)
  if(NOT seen EQUAL -1)
    continue()
  endif()
  list(APPEND velk_public ${header})
  file(STRINGS ${INCLUDE_ROOT}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" included "${line}")
    if(included MATCHES "^velk/")
      list(APPEND velk_pending ${included})
    elseif(included MATCHES "/" AND NOT included MATCHES "^(nlohmann|sys)/")
      message(FATAL_ERROR "The public header ${header} includes <${included}>: a host would need that library's headers")
    endif()
  endforeach()
endwhile()

list(SORT velk_public)
foreach(header ${velk_public})
  get_filename_component(folder ${header} DIRECTORY)
  file(INSTALL ${INCLUDE_ROOT}/${header} DESTINATION ${DESTINATION}/${folder})
endforeach()
