# Installs the build into a fresh prefix and checks what a host gets: only public headers, a library that exports
# the public interface only and holds no path of the build machine, and hosts that build against it with
# find_package(VelkAgent) and with pkg-config, run their own event loop against the installed local feedback
# server, and keep a header of their own named ui/Window.hpp; and every C++ block of the README's host section
# builds and links against it.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DPYTHON=... -P HostPackageTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The host's own C++ standard (23) survives the package's usage requirements, which only ask for 20.
function(expect_later_standard text)
  string(REGEX MATCH "C\\+\\+ standard: ([0-9]+)" standard "${text}")
  if(NOT CMAKE_MATCH_1 OR CMAKE_MATCH_1 LESS_EQUAL 202002)
    message(FATAL_ERROR "The host was compiled as ${CMAKE_MATCH_1}, not C++23:\n${text}")
  endif()
endfunction()

function(expect_in text)
  foreach(expected ${ARGN})
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "Expected \"${expected}\" in:\n${text}")
    endif()
  endforeach()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Headers: public ones only.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header ${headers})
  if(NOT header MATCHES "^velk/" OR header MATCHES "/(detail|internal)/")
    message(FATAL_ERROR "Installed a header a host must not see: ${header}")
  endif()
endforeach()
list(LENGTH headers header_count)

# The library: the public interface only, and nothing of the build machine.
set(library ${prefix}/lib/libVelkAgent.so)
run(nm -D -C --defined-only ${library})
string(REGEX MATCHALL "\n[0-9a-f]+ [A-Za-z] [^\n]*" symbols "\n${output}")
list(LENGTH symbols symbol_count)
foreach(symbol ${symbols})
  if(symbol MATCHES "::(detail|internal|testing)::")
    message(FATAL_ERROR "libVelkAgent.so exports a private symbol:${symbol}")
  endif()
endforeach()
file(STRINGS ${library} build_paths REGEX "${SOURCE_DIR}|${BUILD_DIR}")
if(build_paths)
  message(FATAL_ERROR "libVelkAgent.so holds a path of the build machine: ${build_paths}")
endif()
message(STATUS "Installed ${header_count} public headers; libVelkAgent.so exports ${symbol_count} symbols")

# Installed headers and exported symbols agree: a class an installed header defines, whose members are built into
# the library (its own .cpp), exports them, or a host that uses it fails to link.
set(unexported)
foreach(header ${headers})
  if(NOT header MATCHES "^velk/([a-z]+)/(.*/)?([A-Za-z0-9]+)\\.hpp$")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  set(class ${CMAKE_MATCH_3})
  if(folder MATCHES "^(base|net|gfx|ui|media)$")
    set(source ${SOURCE_DIR}/platform/${folder}/${CMAKE_MATCH_2}${class}.cpp)
    set(scope "velk::${folder}::${class}::")
  else()
    set(source ${SOURCE_DIR}/${folder}/${CMAKE_MATCH_2}${class}.cpp)
    set(scope "velk::${class}::")
  endif()
  file(STRINGS ${prefix}/include/${header} definition REGEX "^(class|struct) (VELK_EXPORT )?${class}( final)?( :[^;]*)? {")
  if(NOT definition OR NOT EXISTS ${source} OR header MATCHES "/testing/")
    continue()
  endif()
  # A member, or the class's own type information for one whose members are all inline or pure.
  string(FIND "${output}" "${scope}" at)
  string(REGEX REPLACE "::$" "\n" typeinfo "for ${scope}")
  string(FIND "${output}" "${typeinfo}" typeinfo_at)
  if(at EQUAL -1 AND typeinfo_at EQUAL -1)
    list(APPEND unexported ${header})
  endif()
endforeach()
if(unexported)
  list(JOIN unexported "\n  " unexported)
  message(FATAL_ERROR "Installed classes whose members libVelkAgent.so does not export (VELK_EXPORT):\n  ${unexported}")
endif()

# Media encoding and decoding: a module beside the library, loaded on first use, so the library itself needs no libav.
if(NOT EXISTS ${prefix}/lib/libVelkAgentMedia.so)
  message(FATAL_ERROR "The media module libVelkAgentMedia.so is not installed beside the library")
endif()
run(readelf -d ${library})
if(output MATCHES "NEEDED[^\n]*libav")
  message(FATAL_ERROR "libVelkAgent.so loads libav at start-up:\n${output}")
endif()

# A host built with find_package, with its own event loop, against the installed server and against none.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host-package -B ${WORK_DIR}/host -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host)
run(sh ${CMAKE_CURRENT_LIST_DIR}/WithDevServer.sh ${prefix} ${WORK_DIR} ${WORK_DIR}/host/velk-host)
expect_in("${output}" "Framework resources: ${prefix}/share/velk/resources" "Application id: velk-host"
          "Players play through the host's sound output: yes" "Start-up completion: true"
          "The tap reached the floating button" "Redrawn on request: yes"
          "Frames while the form slid in: several" "Typed: Grüße, 日本pasted" "Resized: 600x700; the edited field follows the width: yes"
          "Survived absurd sizes: back at 390x844"
          "Console lines routed: yes" "Own screen under the agent's views: yes"
          "Picked through the host's dialog: velk-host" "In the background while minimised: yes")
expect_later_standard("${output}")
string(REGEX MATCH "kept whole: ([0-9]+) of ([0-9]+) fields[^\n]*" whole "${output}")
if(NOT CMAKE_MATCH_1 OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "A megabyte typed or pasted was not kept whole in every field:\n${output}")
endif()
message(STATUS "The host's megabyte: ${whole}")
string(REGEX MATCH "Redrawn on request: [^\n]*" redrawn "${output}")
message(STATUS "The host with its own loop: ${redrawn}")
run(sh ${CMAKE_CURRENT_LIST_DIR}/WithDevServer.sh ${prefix} ${WORK_DIR} ${WORK_DIR}/host/velk-host-test)
expect_in("${output}" "the driver found and tapped the floating button")
# Nothing listens on port 9 of the loopback: the start-up completes with false.
run(${WORK_DIR}/host/velk-host http://127.0.0.1:9)
expect_in("${output}" "Start-up completion: false")

# The same host built without CMake, through pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs VelkAgent)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
if(flags MATCHES "-std=")
  message(FATAL_ERROR "The .pc file sets the host's language standard: ${flags}")
endif()
run(c++ -std=c++23 -O1 -I${SOURCE_DIR}/examples/host-package ${SOURCE_DIR}/examples/host-package/main.cpp ${flags}
    -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/velk-host-pc)
run(${WORK_DIR}/velk-host-pc http://127.0.0.1:9)
expect_in("${output}" "Application id: velk-host-pc" "Players play through the host's sound output: yes"
          "Start-up completion: false")
expect_later_standard("${output}")

# What the README shows a host, with SDL2 and GTK 3.
run(${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/ReadmeSnippets.py ${SOURCE_DIR}/README.md ${prefix} ${WORK_DIR}/readme)
message(STATUS "${output}")

message(STATUS "The installed package builds hosts (CMake and pkg-config) that start, redraw and take taps")
file(REMOVE_RECURSE ${WORK_DIR})
