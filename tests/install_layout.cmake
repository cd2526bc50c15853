# Installs the build into an empty folder and checks that a Linux desktop finds the
# program there: the binary, its desktop entry (valid, starting the binary, naming the
# icon, opening scenario files), the scenario files' type and icon, its metainfo, its
# manual page and the icon at each of the theme's sizes; that its modules lie together in
# its library folder; and that it finds the chart's and the workbook's there.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P install_layout.cmake
cmake_minimum_required(VERSION 3.22)

set(id example.pianorate.PianoRate)
set(scenario_icon application-x-pianorate-scenario)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(entry "${PREFIX}/share/applications/${id}.desktop")
set(paths "${PREFIX}/bin/pianorate" "${entry}" "${PREFIX}/share/metainfo/${id}.metainfo.xml"
          "${PREFIX}/share/man/man1/pianorate.1.gz"
          "${PREFIX}/share/icons/hicolor/scalable/apps/${id}.svg"
          "${PREFIX}/share/mime/packages/${id}.xml"
          "${PREFIX}/share/icons/hicolor/scalable/mimetypes/${scenario_icon}.svg")
foreach(size 16 32 48 64 128 256)
    list(APPEND paths "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${id}.png"
                      "${PREFIX}/share/icons/hicolor/${size}x${size}/mimetypes/${scenario_icon}.png")
endforeach()
foreach(path ${paths})
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

# The program's modules lie together in its own library folder, where it loads them.
file(GLOB_RECURSE window_module "${PREFIX}/*/pianorate-window.so")
if(NOT window_module)
    message(FATAL_ERROR "not installed: pianorate-window.so")
endif()
get_filename_component(module_dir "${window_module}" DIRECTORY)
foreach(module pianorate-simulation.so pianorate-chart.so pianorate-workbook.so)
    if(NOT EXISTS "${module_dir}/${module}")
        message(FATAL_ERROR "${module} is not beside ${window_module}")
    endif()
endforeach()

# The installed program finds the chart's module and the workbook's there.
foreach(output "--grafico;${PREFIX}/grafico.png" "--formato;xlsx;--output;${PREFIX}/piano.xlsx")
    list(GET output -1 file)
    execute_process(COMMAND "${PREFIX}/bin/pianorate" --importo 1000 --tasso 12 --anni 1
                            --frequenza mensile ${output}
                    RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed OR NOT EXISTS "${file}")
        message(FATAL_ERROR "the installed program did not write ${file}: ${why}")
    endif()
endforeach()

file(STRINGS "${entry}" lines)
# The desktop opens a scenario file with the program, by its type.
foreach(expected "Exec=pianorate %f" "Icon=${id}" "Type=Application"
                 "MimeType=application/x-pianorate-scenario;")
    if(NOT expected IN_LIST lines)
        message(FATAL_ERROR "${entry} lacks ${expected}")
    endif()
endforeach()

find_program(validate desktop-file-validate)
if(validate)
    execute_process(COMMAND "${validate}" "${entry}" RESULT_VARIABLE invalid)
    if(invalid)
        message(FATAL_ERROR "${entry} is not a valid desktop entry")
    endif()
endif()
find_program(update_mime update-mime-database)
if(update_mime)
    # The desktop's database of types, made from the installed file, knows *.pianorate.
    execute_process(COMMAND "${update_mime}" "${PREFIX}/share/mime" RESULT_VARIABLE failed
                    OUTPUT_QUIET ERROR_VARIABLE why)
    file(STRINGS "${PREFIX}/share/mime/globs2" globs REGEX "pianorate")
    if(failed OR NOT globs MATCHES "application/x-pianorate-scenario:\\*\\.pianorate")
        message(FATAL_ERROR "the scenario files' type is not known by *.pianorate: ${why}")
    endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
