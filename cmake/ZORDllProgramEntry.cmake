# zordll_program_entry(TARGET ENTRY BARE_SOURCE MAIN_SOURCE): the entry point of one of the
# project's Windows programs. Where the toolchain runs no C runtime start-up code
# (ZORDLL_BARE_RUNTIME), BARE_SOURCE defines the function ENTRY, which the program is linked
# to start at; elsewhere MAIN_SOURCE defines main.
function(zordll_program_entry target entry bare_source main_source)
  if(ZORDLL_BARE_RUNTIME)
    target_sources(${target} PRIVATE ${bare_source})
    target_link_libraries(${target} PRIVATE ZORBareRuntime)
    target_link_options(${target} PRIVATE LINKER:/entry:${entry})
  else()
    target_sources(${target} PRIVATE ${main_source})
  endif()
endfunction()
