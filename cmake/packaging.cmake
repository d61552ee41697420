# What `cmake --install` puts under the prefix, and the Debian package that `cpack -G DEB` makes
# of the same files:
#   bin/quilmar, bin/quilmar-preview (and bin/quilmar-prep when it is built)
#   share/man/man1/*.1
#   share/quilmar/pascal/        the Graph and Crt units, recording/ the ones for tests
#   share/doc/quilmar/           README.md, LICENSE, copyright, changelog (NEWS), examples/
# The package gzips the pages and the changelog, as Debian wants them; the install keeps them plain.
include(GNUInstallDirs)

set(quilmar_units_dir ${CMAKE_INSTALL_DATADIR}/quilmar/pascal)

install(TARGETS quilmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quilmar-prep)
  install(TARGETS quilmar-prep RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# tools/preview finds the units at ../pascal and the programs at ../build from its own folder;
# the installed copy is told the way from bin/ to share/quilmar/pascal, and that the programs
# are beside it.
set(preview_source ${PROJECT_SOURCE_DIR}/tools/preview)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${preview_source})
file(READ ${preview_source} preview_text)
file(RELATIVE_PATH units_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/quilmar/pascal)
foreach(way IN ITEMS "units_from_here=../pascal|units_from_here=${units_from_bin}"
                     "programs_from_here=../build|programs_from_here=.")
  string(REPLACE "|" ";" way "${way}")
  list(GET way 0 checkout_line)
  list(GET way 1 installed_line)
  string(FIND "${preview_text}" "\n${checkout_line}\n" line_at)
  if(line_at EQUAL -1)
    message(FATAL_ERROR "tools/preview no longer has the line ${checkout_line}")
  endif()
  string(REPLACE "\n${checkout_line}\n" "\n${installed_line}\n" preview_text "${preview_text}")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/quilmar-preview "${preview_text}")
install(PROGRAMS ${PROJECT_BINARY_DIR}/quilmar-preview DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every page in man/, so that a program's page is installed as soon as it is written.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Sources only: units compiled inside a checkout leave .ppu and .o files beside them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/pascal/ DESTINATION ${quilmar_units_dir}
        FILES_MATCHING PATTERN "*.pas" PATTERN "*.inc")

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# NEWS is written as a Debian changelog, so that Debian's tools read it; its newest entry is the
# version being built.
set(news ${PROJECT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
file(STRINGS ${news} newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^quilmar \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "NEWS begins with \"${newest_entry}\", not with an entry for quilmar "
                      "${PROJECT_VERSION}")
endif()
install(FILES ${news} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
install(FILES ${PROJECT_SOURCE_DIR}/docs/house.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.DXF")

# The Debian package: quilmar_VERSION_ARCH.deb, installed under /usr.
# The project has no mail host of its own yet: the default is a well-formed role address under the
# reserved .invalid domain; a build that is published sets its real contact here.
set(default_maintainer "The quilmar maintainers <maintainers@quilmar.invalid>")
set(QUILMAR_PACKAGE_MAINTAINER "${default_maintainer}"
    CACHE STRING "The Maintainer field of the Debian package: Name <address>")
# Build folders configured before kept the earlier default, which had no address.
if(QUILMAR_PACKAGE_MAINTAINER STREQUAL "The quilmar authors")
  set_property(CACHE QUILMAR_PACKAGE_MAINTAINER PROPERTY VALUE "${default_maintainer}")
endif()
if(NOT QUILMAR_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "QUILMAR_PACKAGE_MAINTAINER is \"${QUILMAR_PACKAGE_MAINTAINER}\", "
                      "not Name <address>")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilmar)
set(CPACK_PACKAGE_VENDOR "The quilmar authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts DXF drawings into Pascal programs that redraw them")
set(CPACK_PACKAGE_DESCRIPTION [[
quilmar reads a two-dimensional drawing in ASCII DXF and writes the source of
a Pascal program that redraws it through a Graph unit. Its console, file and
number behaviour is that of a DOS-era tool, byte for byte.
The package holds Graph and Crt units for Free Pascal on Linux, which draw in
an X11 window, and quilmar-preview, which saves what a generated program
draws as a PNG picture without a screen.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What compiling a generated program (Free Pascal, the X libraries it links) and previewing it
# (a virtual display, the X tools, ImageMagick) need.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "fp-compiler, fp-units-gfx, libx11-dev, libxext-dev, libxi-dev, libxrandr-dev, "
    "libxxf86dga-dev, libxxf86vm-dev, xvfb, imagemagick, xdotool, x11-utils, x11-apps")
string(JOIN "" CPACK_DEBIAN_PACKAGE_SUGGESTS ${CPACK_DEBIAN_PACKAGE_SUGGESTS})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress-package-docs.cmake)
include(CPack)
