# Warnings are errors in our own code only; Qt and system headers are included as SYSTEM.
function(lumidex_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
        -Wno-old-style-cast -Winvalid-pch)
    if(LUMIDEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
