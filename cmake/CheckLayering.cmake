# Which layer may include what (ARCHITECTURE.md, "Layers"), checked on the sources themselves:
# include paths alone cannot refuse <box2d/...> or <SDL2/...>, which sit in the compiler's own
# search path.
#   Scripts/, Scenes/, app/    no SDL or Box2D header
#   Scripts/                   nothing from Scenes/ or app/
#   Scenes/                    nothing from app/
#   platform/                  nothing from Scripts/, Scenes/ or app/; its headers no SDL or Box2D
#
#   cmake -DROOT=<tree> [-DSTAMP=<file written on success>] -P CheckLayering.cmake
# Fails with one line per offending include: the file, the line and what it may not include.
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT not set")
endif()

set(host "[<\"](SDL[^/]*\\.h|SDL2/|box2d/)")
set(faults "")

# check(<folder> <file globs> <what may not follow #include> <why>)
function(check folder globs forbidden why)
  set(patterns "")
  foreach(g ${globs})
    list(APPEND patterns "${ROOT}/${folder}/${g}")
  endforeach()
  file(GLOB_RECURSE files ${patterns})
  list(SORT files)
  foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*${forbidden}")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      string(STRIP "${line}" line)
      list(APPEND faults "${rel}: ${line}: ${why}")
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

set(sources "*.h;*.hpp;*.inl;*.cpp")
foreach(layer Scripts Scenes app)
  check(${layer} "${sources}" "${host}" "game code talks to platform/ only")
endforeach()
check(Scripts "${sources}" "\"(Scenes|app)/" "the game code sits below the scenes and the program")
check(Scenes "${sources}" "\"app/" "the scenes sit below the program")
check(platform "${sources}" "\"(Scripts|Scenes|app)/" "the platform knows nothing of the game")
check(platform "*.h;*.hpp;*.inl" "${host}" "the host libraries stay private to the platform")

if(faults)
  # One unwrapped line per fault (message() would wrap them).
  foreach(fault ${faults})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "Layering: ${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "Layering: ${count} include(s) refused")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()
