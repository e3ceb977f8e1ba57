# Client code for Wayland protocols, generated from the protocols' XML at build time.
# wayland_protocol_sources(TARGET XML...) adds each protocol's header (named after the XML
# file, with "-client-protocol.h") and its interface tables to TARGET, and puts the
# generated folder on its include path.

find_program(WAYLAND_SCANNER wayland-scanner)

function(wayland_protocol_sources target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${out_dir})
  foreach(xml IN LISTS ARGN)
    get_filename_component(base ${xml} NAME_WE)
    set(header ${out_dir}/${base}-client-protocol.h)
    set(code ${out_dir}/${base}-protocol.c)
    add_custom_command(OUTPUT ${header}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${code}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml} VERBATIM)
    target_sources(${target} PRIVATE ${header} ${code})
  endforeach()
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
