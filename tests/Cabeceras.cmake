# Writes the header that each unit of a test executable includes first: every header the tests
# of the group include, in their order (a header beside a test goes by its full path). Run at
# build time whenever a test of the group changes:
#   cmake -DGRUPO=sales -DSALIDA=<file> -DFUENTES=<a.cpp;b.cpp> -P Cabeceras.cmake
# The file is written only when its text changes, so the units are compiled again only then.
set(cabeceras "#pragma once\n// Written by tests/Cabeceras.cmake: the headers the tests of ${GRUPO} include.\n")
foreach(src ${FUENTES})
  get_filename_component(dir ${src} DIRECTORY)
  file(STRINGS ${src} includes REGEX "^#include [<\"]")
  foreach(linea ${includes})
    if(linea MATCHES "\\.moc\"")
      continue()
    endif()
    if(linea MATCHES "^#include \"([^\"]+)\"")
      set(junto ${dir}/${CMAKE_MATCH_1})
      if(EXISTS ${junto})
        set(linea "#include \"${junto}\"")
      endif()
    endif()
    string(APPEND cabeceras "${linea}\n")
  endforeach()
endforeach()
file(CONFIGURE OUTPUT ${SALIDA} CONTENT "${cabeceras}")
